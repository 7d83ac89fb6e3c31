<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="es" sourcelanguage="en">
<context>
    <name>LabelText</name>
    <message>
        <source>Enter your text here: </source>
        <comment>1</comment>
        <translation>Escriba aquí su texto: </translation>
    </message>
    <message>
        <source>Text Property</source>
        <comment>2</comment>
        <translation>Propiedades del texto</translation>
    </message>
    <message>
        <source>Font</source>
        <comment>3</comment>
        <translation>Fuente</translation>
    </message>
    <message>
        <source>Bold</source>
        <comment>4</comment>
        <translation>Negrita</translation>
    </message>
    <message>
        <source>Italic</source>
        <comment>5</comment>
        <translation>Cursiva</translation>
    </message>
    <message>
        <source>Underline</source>
        <comment>6</comment>
        <translation>Subrayado</translation>
    </message>
    <message>
        <source>Inverse the text</source>
        <comment>7</comment>
        <translation>Invertir el texto</translation>
    </message>
    <message>
        <source>Font size</source>
        <comment>8</comment>
        <translation>Tamaño de fuente</translation>
    </message>
    <message>
        <source>Layout Options</source>
        <comment>9</comment>
        <translation>Opciones de diseño</translation>
    </message>
    <message>
        <source>Stretch Text into a complete circle</source>
        <comment>10</comment>
        <translation>Estirar el texto en un círculo completo</translation>
    </message>
    <message>
        <source>Repeat</source>
        <comment>11</comment>
        <translation>Repetir</translation>
    </message>
    <message>
        <source>Please enter the number of repetition desired</source>
        <comment>12</comment>
        <translation>Introduzca el número de repeticiones deseado</translation>
    </message>
    <message>
        <source>Finalize disc</source>
        <comment>13</comment>
        <translation>Finalizar disco</translation>
    </message>
    <message>
        <source>Warning : Once a disc is finalized, you may not add data to this disc</source>
        <comment>14</comment>
        <translation>Advertencia: una vez finalizado un disco, no podrá añadirle más datos</translation>
    </message>
    <message>
        <source>Zoom</source>
        <comment>15</comment>
        <translation>Ampliación</translation>
    </message>
    <message>
        <source>Label Height</source>
        <comment>16</comment>
        <translation>Altura de la etiqueta</translation>
    </message>
    <message>
        <source>Use the slide to adjust the label height you wish to create</source>
        <comment>17</comment>
        <translation>Use el control deslizante para ajustar la altura de la etiqueta que desea crear</translation>
    </message>
    <message>
        <source>Preview</source>
        <comment>18</comment>
        <translation>Vista previa</translation>
    </message>
    <message>
        <source>Use this slide to zoom in or out</source>
        <comment>19</comment>
        <translation>Use este control deslizante para acercar o alejar</translation>
    </message>
    <message>
        <source>The optimized scale for current screen resolution</source>
        <comment>20</comment>
        <translation>La escala óptima para la resolución de pantalla actual</translation>
    </message>
    <message>
        <source>Disc status</source>
        <comment>21</comment>
        <translation>Estado del disco</translation>
    </message>
    <message>
        <source>Disc Capacity: </source>
        <comment>22</comment>
        <translation>Capacidad del disco: </translation>
    </message>
    <message>
        <source>Spaces Used (Data): </source>
        <comment>23</comment>
        <translation>Espacio usado (datos): </translation>
    </message>
    <message>
        <source>Glyphring Image Size (estimate): </source>
        <comment>24</comment>
        <translation>Tamaño de la imagen Glyphring (estimado): </translation>
    </message>
    <message>
        <source>Free Space Left (estimate): </source>
        <comment>25</comment>
        <translation>Espacio libre restante (estimado): </translation>
    </message>
    <message>
        <source>&amp;Cancel</source>
        <comment>26</comment>
        <translation>&amp;Cancelar</translation>
    </message>
    <message>
        <source>Exit from Glyphring Editor</source>
        <comment>27</comment>
        <translation>Salir del editor de Glyphring</translation>
    </message>
    <message>
        <source>&amp;Burn</source>
        <comment>28</comment>
        <translation>&amp;Grabar</translation>
    </message>
    <message>
        <source>Start Label burning</source>
        <comment>29</comment>
        <translation>Iniciar la grabación de la etiqueta</translation>
    </message>
    <message>
        <source>Due to the CD-R dye material can only genarate limited contrast, Glyphring image may not be as clear as media!</source>
        <comment>30</comment>
        <translation>¡Como el tinte de los CD-R solo puede generar un contraste limitado, es posible que la imagen Glyphring no sea tan nítida como en otros soportes!</translation>
    </message>
    <message>
        <source>Glyphring images can NOT be copied from disc to disc. To copy datas from a disc with Glyphring images, please extract data to your hard disc drive</source>
        <comment>31</comment>
        <translation>Las imágenes Glyphring NO se pueden copiar de un disco a otro. Para copiar datos de un disco con imágenes Glyphring, extraiga primero los datos a su disco duro</translation>
    </message>
    <message>
        <source>Reading file system...</source>
        <comment>32</comment>
        <translation>Leyendo el sistema de archivos...</translation>
    </message>
    <message>
        <source>Closing previous session...</source>
        <comment>33</comment>
        <translation>Cerrando la sesión anterior...</translation>
    </message>
    <message>
        <source>Closing track/session ...</source>
        <comment>35</comment>
        <translation>Cerrando pista/sesión ...</translation>
    </message>
    <message>
        <source>Burning ...</source>
        <comment>36</comment>
        <translation>Grabando ...</translation>
    </message>
    <message>
        <source>Burning was cancelled</source>
        <comment>37</comment>
        <translation>Se canceló la grabación</translation>
    </message>
    <message>
        <source>Please enter text for your label</source>
        <comment>47</comment>
        <translation>Escriba el texto de su etiqueta</translation>
    </message>
    <message>
        <source>Label Size</source>
        <comment>48</comment>
        <translation>Tamaño de la etiqueta</translation>
    </message>
    <message>
        <source>Please create Glyphring image first.</source>
        <comment>49</comment>
        <translation>Cree primero una imagen Glyphring.</translation>
    </message>
    <message>
        <source>Preparing image for printing ...</source>
        <comment>50</comment>
        <translation>Preparando la imagen para imprimir ...</translation>
    </message>
    <message>
        <source>Eject Disc</source>
        <comment>51</comment>
        <translation>Expulsar disco</translation>
    </message>
    <message>
        <source>Error: Unable to set write parameter.</source>
        <comment>52</comment>
        <translation>Error: no se pueden establecer los parámetros de escritura.</translation>
    </message>
    <message>
        <source>Error: Device not ready.</source>
        <comment>53</comment>
        <translation>Error: el dispositivo no está listo.</translation>
    </message>
    <message>
        <source>Error: Glyphring can NOT be the first session on the disc. Please write your data before creating labels.</source>
        <comment>54</comment>
        <translation>Error: Glyphring NO puede ser la primera sesión del disco. Escriba sus datos antes de crear etiquetas.</translation>
    </message>
    <message>
        <source>Error: Read error.</source>
        <comment>55</comment>
        <translation>Error: error de lectura.</translation>
    </message>
    <message>
        <source>Error: Unable to write.</source>
        <comment>56</comment>
        <translation>Error: no se puede escribir.</translation>
    </message>
    <message>
        <source>Error: Write failure.</source>
        <comment>57</comment>
        <translation>Error: fallo de escritura.</translation>
    </message>
    <message>
        <source>Do you want to quit editing?</source>
        <comment>61</comment>
        <translation>¿Desea dejar de editar?</translation>
    </message>
    <message>
        <source>Drive is not ready</source>
        <comment>62</comment>
        <translation>La unidad no está lista</translation>
    </message>
    <message>
        <source>Warning: No media detected, label setting will be reset.</source>
        <comment>63</comment>
        <translation>Advertencia: no se detectó ningún soporte; se restablecerá la configuración de la etiqueta.</translation>
    </message>
    <message>
        <source>NOTE: Original target disc is no longer present, reset preview ?</source>
        <comment>64</comment>
        <translation>NOTA: el disco de destino original ya no está presente. ¿Restablecer la vista previa?</translation>
    </message>
    <message>
        <source>Error: There is not enough free size to create Glyphring image.</source>
        <comment>65</comment>
        <translation>Error: no hay suficiente espacio libre para crear la imagen Glyphring.</translation>
    </message>
    <message>
        <source>Error: Target disc was finalized! Can not create Glyphring image.</source>
        <comment>66</comment>
        <translation>Error: ¡el disco de destino está finalizado! No se puede crear la imagen Glyphring.</translation>
    </message>
    <message>
        <source>Current media is not supported by Glyphring. Please reset your design.</source>
        <comment>67</comment>
        <translation>Glyphring no admite el soporte actual. Restablezca su diseño.</translation>
    </message>
    <message>
        <source>Do you want to cancel the burning ?</source>
        <comment>68</comment>
        <translation>¿Desea cancelar la grabación?</translation>
    </message>
    <message>
        <source>Label Design View</source>
        <comment>69</comment>
        <translation>Vista de diseño de la etiqueta</translation>
    </message>
    <message>
        <source>&amp;OK</source>
        <comment>70</comment>
        <translation>&amp;Aceptar</translation>
    </message>
    <message>
        <source>Informed</source>
        <comment>71</comment>
        <translation>Entendido</translation>
    </message>
    <message>
        <source>Insert Image</source>
        <comment>72</comment>
        <translation>Insertar imagen</translation>
    </message>
    <message>
        <source>The full path of inserted image</source>
        <comment>73</comment>
        <translation>La ruta completa de la imagen insertada</translation>
    </message>
    <message>
        <source>NOTE: Glyphring will close the disc,  and it cannot be modified or edited afterward</source>
        <comment>74</comment>
        <translation>NOTA: Glyphring cerrará el disco y después no se podrá modificar ni editar</translation>
    </message>
</context>
</TS>
