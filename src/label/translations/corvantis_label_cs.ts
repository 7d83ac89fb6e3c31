<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="cs" sourcelanguage="en">
<context>
    <name>LabelText</name>
    <message>
        <source>Enter your text here: </source>
        <comment>1</comment>
        <translation>Sem zadejte svůj text: </translation>
    </message>
    <message>
        <source>Text Property</source>
        <comment>2</comment>
        <translation>Vlastnosti textu</translation>
    </message>
    <message>
        <source>Font</source>
        <comment>3</comment>
        <translation>Písmo</translation>
    </message>
    <message>
        <source>Bold</source>
        <comment>4</comment>
        <translation>Tučné</translation>
    </message>
    <message>
        <source>Italic</source>
        <comment>5</comment>
        <translation>Kurzíva</translation>
    </message>
    <message>
        <source>Underline</source>
        <comment>6</comment>
        <translation>Podtržené</translation>
    </message>
    <message>
        <source>Inverse the text</source>
        <comment>7</comment>
        <translation>Invertovat text</translation>
    </message>
    <message>
        <source>Font size</source>
        <comment>8</comment>
        <translation>Velikost písma</translation>
    </message>
    <message>
        <source>Layout Options</source>
        <comment>9</comment>
        <translation>Možnosti rozvržení</translation>
    </message>
    <message>
        <source>Stretch Text into a complete circle</source>
        <comment>10</comment>
        <translation>Roztáhnout text do celého kruhu</translation>
    </message>
    <message>
        <source>Repeat</source>
        <comment>11</comment>
        <translation>Opakovat</translation>
    </message>
    <message>
        <source>Please enter the number of repetition desired</source>
        <comment>12</comment>
        <translation>Zadejte požadovaný počet opakování</translation>
    </message>
    <message>
        <source>Finalize disc</source>
        <comment>13</comment>
        <translation>Uzavřít disk</translation>
    </message>
    <message>
        <source>Warning : Once a disc is finalized, you may not add data to this disc</source>
        <comment>14</comment>
        <translation>Upozornění: Po uzavření disku na něj již nelze přidávat data</translation>
    </message>
    <message>
        <source>Zoom</source>
        <comment>15</comment>
        <translation>Zvětšení</translation>
    </message>
    <message>
        <source>Label Height</source>
        <comment>16</comment>
        <translation>Výška štítku</translation>
    </message>
    <message>
        <source>Use the slide to adjust the label height you wish to create</source>
        <comment>17</comment>
        <translation>Posuvníkem nastavte výšku štítku, který chcete vytvořit</translation>
    </message>
    <message>
        <source>Preview</source>
        <comment>18</comment>
        <translation>Náhled</translation>
    </message>
    <message>
        <source>Use this slide to zoom in or out</source>
        <comment>19</comment>
        <translation>Tímto posuvníkem zvětšíte nebo zmenšíte zobrazení</translation>
    </message>
    <message>
        <source>The optimized scale for current screen resolution</source>
        <comment>20</comment>
        <translation>Optimální měřítko pro aktuální rozlišení obrazovky</translation>
    </message>
    <message>
        <source>Disc status</source>
        <comment>21</comment>
        <translation>Stav disku</translation>
    </message>
    <message>
        <source>Disc Capacity: </source>
        <comment>22</comment>
        <translation>Kapacita disku: </translation>
    </message>
    <message>
        <source>Spaces Used (Data): </source>
        <comment>23</comment>
        <translation>Využité místo (data): </translation>
    </message>
    <message>
        <source>Glyphring Image Size (estimate): </source>
        <comment>24</comment>
        <translation>Velikost obrázku Glyphring (odhad): </translation>
    </message>
    <message>
        <source>Free Space Left (estimate): </source>
        <comment>25</comment>
        <translation>Zbývající volné místo (odhad): </translation>
    </message>
    <message>
        <source>&amp;Cancel</source>
        <comment>26</comment>
        <translation>&amp;Zrušit</translation>
    </message>
    <message>
        <source>Exit from Glyphring Editor</source>
        <comment>27</comment>
        <translation>Ukončit editor Glyphring</translation>
    </message>
    <message>
        <source>&amp;Burn</source>
        <comment>28</comment>
        <translation>&amp;Vypálit</translation>
    </message>
    <message>
        <source>Start Label burning</source>
        <comment>29</comment>
        <translation>Spustit vypalování štítku</translation>
    </message>
    <message>
        <source>Due to the CD-R dye material can only genarate limited contrast, Glyphring image may not be as clear as media!</source>
        <comment>30</comment>
        <translation>Barvivo disků CD-R dokáže vytvořit jen omezený kontrast, proto nemusí být obrázek Glyphring tak zřetelný jako na jiných médiích!</translation>
    </message>
    <message>
        <source>Glyphring images can NOT be copied from disc to disc. To copy datas from a disc with Glyphring images, please extract data to your hard disc drive</source>
        <comment>31</comment>
        <translation>Obrázky Glyphring NELZE kopírovat z disku na disk. Chcete-li kopírovat data z disku s obrázky Glyphring, nejprve je extrahujte na pevný disk</translation>
    </message>
    <message>
        <source>Reading file system...</source>
        <comment>32</comment>
        <translation>Čtení systému souborů...</translation>
    </message>
    <message>
        <source>Closing previous session...</source>
        <comment>33</comment>
        <translation>Uzavírání předchozí relace...</translation>
    </message>
    <message>
        <source>Closing track/session ...</source>
        <comment>35</comment>
        <translation>Uzavírání stopy/relace ...</translation>
    </message>
    <message>
        <source>Burning ...</source>
        <comment>36</comment>
        <translation>Vypalování ...</translation>
    </message>
    <message>
        <source>Burning was cancelled</source>
        <comment>37</comment>
        <translation>Vypalování bylo zrušeno</translation>
    </message>
    <message>
        <source>Please enter text for your label</source>
        <comment>47</comment>
        <translation>Zadejte text štítku</translation>
    </message>
    <message>
        <source>Label Size</source>
        <comment>48</comment>
        <translation>Velikost štítku</translation>
    </message>
    <message>
        <source>Please create Glyphring image first.</source>
        <comment>49</comment>
        <translation>Nejprve vytvořte obrázek Glyphring.</translation>
    </message>
    <message>
        <source>Preparing image for printing ...</source>
        <comment>50</comment>
        <translation>Příprava obrázku k tisku ...</translation>
    </message>
    <message>
        <source>Eject Disc</source>
        <comment>51</comment>
        <translation>Vysunout disk</translation>
    </message>
    <message>
        <source>Error: Unable to set write parameter.</source>
        <comment>52</comment>
        <translation>Chyba: Nelze nastavit parametry zápisu.</translation>
    </message>
    <message>
        <source>Error: Device not ready.</source>
        <comment>53</comment>
        <translation>Chyba: Zařízení není připraveno.</translation>
    </message>
    <message>
        <source>Error: Glyphring can NOT be the first session on the disc. Please write your data before creating labels.</source>
        <comment>54</comment>
        <translation>Chyba: Glyphring NEMŮŽE být první relací na disku. Před vytvořením štítků nejprve zapište data.</translation>
    </message>
    <message>
        <source>Error: Read error.</source>
        <comment>55</comment>
        <translation>Chyba: Chyba čtení.</translation>
    </message>
    <message>
        <source>Error: Unable to write.</source>
        <comment>56</comment>
        <translation>Chyba: Nelze zapisovat.</translation>
    </message>
    <message>
        <source>Error: Write failure.</source>
        <comment>57</comment>
        <translation>Chyba: Zápis selhal.</translation>
    </message>
    <message>
        <source>Do you want to quit editing?</source>
        <comment>61</comment>
        <translation>Chcete ukončit úpravy?</translation>
    </message>
    <message>
        <source>Drive is not ready</source>
        <comment>62</comment>
        <translation>Jednotka není připravena</translation>
    </message>
    <message>
        <source>Warning: No media detected, label setting will be reset.</source>
        <comment>63</comment>
        <translation>Upozornění: Nebylo rozpoznáno žádné médium, nastavení štítku bude obnoveno.</translation>
    </message>
    <message>
        <source>NOTE: Original target disc is no longer present, reset preview ?</source>
        <comment>64</comment>
        <translation>POZNÁMKA: Původní cílový disk již není v jednotce. Obnovit náhled?</translation>
    </message>
    <message>
        <source>Error: There is not enough free size to create Glyphring image.</source>
        <comment>65</comment>
        <translation>Chyba: Není dostatek volného místa pro vytvoření obrázku Glyphring.</translation>
    </message>
    <message>
        <source>Error: Target disc was finalized! Can not create Glyphring image.</source>
        <comment>66</comment>
        <translation>Chyba: Cílový disk byl uzavřen! Obrázek Glyphring nelze vytvořit.</translation>
    </message>
    <message>
        <source>Current media is not supported by Glyphring. Please reset your design.</source>
        <comment>67</comment>
        <translation>Aktuální médium Glyphring nepodporuje. Obnovte svůj návrh.</translation>
    </message>
    <message>
        <source>Do you want to cancel the burning ?</source>
        <comment>68</comment>
        <translation>Chcete zrušit vypalování?</translation>
    </message>
    <message>
        <source>Label Design View</source>
        <comment>69</comment>
        <translation>Zobrazení návrhu štítku</translation>
    </message>
    <message>
        <source>&amp;OK</source>
        <comment>70</comment>
        <translation>&amp;OK</translation>
    </message>
    <message>
        <source>Informed</source>
        <comment>71</comment>
        <translation>Beru na vědomí</translation>
    </message>
    <message>
        <source>Insert Image</source>
        <comment>72</comment>
        <translation>Vložit obrázek</translation>
    </message>
    <message>
        <source>The full path of inserted image</source>
        <comment>73</comment>
        <translation>Úplná cesta k vloženému obrázku</translation>
    </message>
    <message>
        <source>NOTE: Glyphring will close the disc,  and it cannot be modified or edited afterward</source>
        <comment>74</comment>
        <translation>POZNÁMKA: Glyphring disk uzavře a poté jej již nebude možné měnit ani upravovat</translation>
    </message>
</context>
</TS>
