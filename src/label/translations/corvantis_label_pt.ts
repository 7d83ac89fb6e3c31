<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="pt" sourcelanguage="en">
<context>
    <name>LabelText</name>
    <message>
        <source>Enter your text here: </source>
        <comment>1</comment>
        <translation>Digite seu texto aqui: </translation>
    </message>
    <message>
        <source>Text Property</source>
        <comment>2</comment>
        <translation>Propriedades do texto</translation>
    </message>
    <message>
        <source>Font</source>
        <comment>3</comment>
        <translation>Fonte</translation>
    </message>
    <message>
        <source>Bold</source>
        <comment>4</comment>
        <translation>Negrito</translation>
    </message>
    <message>
        <source>Italic</source>
        <comment>5</comment>
        <translation>Itálico</translation>
    </message>
    <message>
        <source>Underline</source>
        <comment>6</comment>
        <translation>Sublinhado</translation>
    </message>
    <message>
        <source>Inverse the text</source>
        <comment>7</comment>
        <translation>Inverter o texto</translation>
    </message>
    <message>
        <source>Font size</source>
        <comment>8</comment>
        <translation>Tamanho da fonte</translation>
    </message>
    <message>
        <source>Layout Options</source>
        <comment>9</comment>
        <translation>Opções de layout</translation>
    </message>
    <message>
        <source>Stretch Text into a complete circle</source>
        <comment>10</comment>
        <translation>Esticar o texto em um círculo completo</translation>
    </message>
    <message>
        <source>Repeat</source>
        <comment>11</comment>
        <translation>Repetir</translation>
    </message>
    <message>
        <source>Please enter the number of repetition desired</source>
        <comment>12</comment>
        <translation>Digite o número de repetições desejado</translation>
    </message>
    <message>
        <source>Finalize disc</source>
        <comment>13</comment>
        <translation>Finalizar disco</translation>
    </message>
    <message>
        <source>Warning : Once a disc is finalized, you may not add data to this disc</source>
        <comment>14</comment>
        <translation>Aviso: depois que um disco é finalizado, não é mais possível adicionar dados a ele</translation>
    </message>
    <message>
        <source>Zoom</source>
        <comment>15</comment>
        <translation>Ampliação</translation>
    </message>
    <message>
        <source>Label Height</source>
        <comment>16</comment>
        <translation>Altura da etiqueta</translation>
    </message>
    <message>
        <source>Use the slide to adjust the label height you wish to create</source>
        <comment>17</comment>
        <translation>Use o controle deslizante para ajustar a altura da etiqueta que deseja criar</translation>
    </message>
    <message>
        <source>Preview</source>
        <comment>18</comment>
        <translation>Visualização</translation>
    </message>
    <message>
        <source>Use this slide to zoom in or out</source>
        <comment>19</comment>
        <translation>Use este controle deslizante para ampliar ou reduzir</translation>
    </message>
    <message>
        <source>The optimized scale for current screen resolution</source>
        <comment>20</comment>
        <translation>A escala ideal para a resolução de tela atual</translation>
    </message>
    <message>
        <source>Disc status</source>
        <comment>21</comment>
        <translation>Estado do disco</translation>
    </message>
    <message>
        <source>Disc Capacity: </source>
        <comment>22</comment>
        <translation>Capacidade do disco: </translation>
    </message>
    <message>
        <source>Spaces Used (Data): </source>
        <comment>23</comment>
        <translation>Espaço usado (dados): </translation>
    </message>
    <message>
        <source>Glyphring Image Size (estimate): </source>
        <comment>24</comment>
        <translation>Tamanho da imagem Glyphring (estimativa): </translation>
    </message>
    <message>
        <source>Free Space Left (estimate): </source>
        <comment>25</comment>
        <translation>Espaço livre restante (estimativa): </translation>
    </message>
    <message>
        <source>&amp;Cancel</source>
        <comment>26</comment>
        <translation>&amp;Cancelar</translation>
    </message>
    <message>
        <source>Exit from Glyphring Editor</source>
        <comment>27</comment>
        <translation>Sair do editor Glyphring</translation>
    </message>
    <message>
        <source>&amp;Burn</source>
        <comment>28</comment>
        <translation>&amp;Gravar</translation>
    </message>
    <message>
        <source>Start Label burning</source>
        <comment>29</comment>
        <translation>Iniciar a gravação da etiqueta</translation>
    </message>
    <message>
        <source>Due to the CD-R dye material can only genarate limited contrast, Glyphring image may not be as clear as media!</source>
        <comment>30</comment>
        <translation>Como o corante do CD-R só consegue gerar um contraste limitado, a imagem Glyphring pode não ficar tão nítida quanto em outras mídias!</translation>
    </message>
    <message>
        <source>Glyphring images can NOT be copied from disc to disc. To copy datas from a disc with Glyphring images, please extract data to your hard disc drive</source>
        <comment>31</comment>
        <translation>As imagens Glyphring NÃO podem ser copiadas de um disco para outro. Para copiar dados de um disco com imagens Glyphring, extraia primeiro os dados para o disco rígido</translation>
    </message>
    <message>
        <source>Reading file system...</source>
        <comment>32</comment>
        <translation>Lendo o sistema de arquivos...</translation>
    </message>
    <message>
        <source>Closing previous session...</source>
        <comment>33</comment>
        <translation>Fechando a sessão anterior...</translation>
    </message>
    <message>
        <source>Closing track/session ...</source>
        <comment>35</comment>
        <translation>Fechando faixa/sessão ...</translation>
    </message>
    <message>
        <source>Burning ...</source>
        <comment>36</comment>
        <translation>Gravando ...</translation>
    </message>
    <message>
        <source>Burning was cancelled</source>
        <comment>37</comment>
        <translation>A gravação foi cancelada</translation>
    </message>
    <message>
        <source>Please enter text for your label</source>
        <comment>47</comment>
        <translation>Digite o texto da sua etiqueta</translation>
    </message>
    <message>
        <source>Label Size</source>
        <comment>48</comment>
        <translation>Tamanho da etiqueta</translation>
    </message>
    <message>
        <source>Please create Glyphring image first.</source>
        <comment>49</comment>
        <translation>Crie primeiro uma imagem Glyphring.</translation>
    </message>
    <message>
        <source>Preparing image for printing ...</source>
        <comment>50</comment>
        <translation>Preparando a imagem para impressão ...</translation>
    </message>
    <message>
        <source>Eject Disc</source>
        <comment>51</comment>
        <translation>Ejetar disco</translation>
    </message>
    <message>
        <source>Error: Unable to set write parameter.</source>
        <comment>52</comment>
        <translation>Erro: não foi possível definir os parâmetros de gravação.</translation>
    </message>
    <message>
        <source>Error: Device not ready.</source>
        <comment>53</comment>
        <translation>Erro: o dispositivo não está pronto.</translation>
    </message>
    <message>
        <source>Error: Glyphring can NOT be the first session on the disc. Please write your data before creating labels.</source>
        <comment>54</comment>
        <translation>Erro: o Glyphring NÃO pode ser a primeira sessão do disco. Grave seus dados antes de criar etiquetas.</translation>
    </message>
    <message>
        <source>Error: Read error.</source>
        <comment>55</comment>
        <translation>Erro: erro de leitura.</translation>
    </message>
    <message>
        <source>Error: Unable to write.</source>
        <comment>56</comment>
        <translation>Erro: não é possível gravar.</translation>
    </message>
    <message>
        <source>Error: Write failure.</source>
        <comment>57</comment>
        <translation>Erro: falha na gravação.</translation>
    </message>
    <message>
        <source>Do you want to quit editing?</source>
        <comment>61</comment>
        <translation>Deseja sair da edição?</translation>
    </message>
    <message>
        <source>Drive is not ready</source>
        <comment>62</comment>
        <translation>A unidade não está pronta</translation>
    </message>
    <message>
        <source>Warning: No media detected, label setting will be reset.</source>
        <comment>63</comment>
        <translation>Aviso: nenhuma mídia detectada, as configurações da etiqueta serão redefinidas.</translation>
    </message>
    <message>
        <source>NOTE: Original target disc is no longer present, reset preview ?</source>
        <comment>64</comment>
        <translation>OBSERVAÇÃO: o disco de destino original não está mais presente. Redefinir a visualização?</translation>
    </message>
    <message>
        <source>Error: There is not enough free size to create Glyphring image.</source>
        <comment>65</comment>
        <translation>Erro: não há espaço livre suficiente para criar a imagem Glyphring.</translation>
    </message>
    <message>
        <source>Error: Target disc was finalized! Can not create Glyphring image.</source>
        <comment>66</comment>
        <translation>Erro: o disco de destino foi finalizado! Não é possível criar a imagem Glyphring.</translation>
    </message>
    <message>
        <source>Current media is not supported by Glyphring. Please reset your design.</source>
        <comment>67</comment>
        <translation>A mídia atual não é compatível com o Glyphring. Redefina seu projeto.</translation>
    </message>
    <message>
        <source>Do you want to cancel the burning ?</source>
        <comment>68</comment>
        <translation>Deseja cancelar a gravação?</translation>
    </message>
    <message>
        <source>Label Design View</source>
        <comment>69</comment>
        <translation>Visualização do projeto da etiqueta</translation>
    </message>
    <message>
        <source>&amp;OK</source>
        <comment>70</comment>
        <translation>&amp;OK</translation>
    </message>
    <message>
        <source>Informed</source>
        <comment>71</comment>
        <translation>Estou ciente</translation>
    </message>
    <message>
        <source>Insert Image</source>
        <comment>72</comment>
        <translation>Inserir imagem</translation>
    </message>
    <message>
        <source>The full path of inserted image</source>
        <comment>73</comment>
        <translation>O caminho completo da imagem inserida</translation>
    </message>
    <message>
        <source>NOTE: Glyphring will close the disc,  and it cannot be modified or edited afterward</source>
        <comment>74</comment>
        <translation>OBSERVAÇÃO: o Glyphring fechará o disco, e ele não poderá ser modificado nem editado depois</translation>
    </message>
</context>
</TS>
