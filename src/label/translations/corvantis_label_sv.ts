<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="sv" sourcelanguage="en">
<context>
    <name>LabelText</name>
    <message>
        <source>Enter your text here: </source>
        <comment>1</comment>
        <translation>Skriv din text här: </translation>
    </message>
    <message>
        <source>Text Property</source>
        <comment>2</comment>
        <translation>Textegenskaper</translation>
    </message>
    <message>
        <source>Font</source>
        <comment>3</comment>
        <translation>Teckensnitt</translation>
    </message>
    <message>
        <source>Bold</source>
        <comment>4</comment>
        <translation>Fet</translation>
    </message>
    <message>
        <source>Italic</source>
        <comment>5</comment>
        <translation>Kursiv</translation>
    </message>
    <message>
        <source>Underline</source>
        <comment>6</comment>
        <translation>Understruken</translation>
    </message>
    <message>
        <source>Inverse the text</source>
        <comment>7</comment>
        <translation>Invertera texten</translation>
    </message>
    <message>
        <source>Font size</source>
        <comment>8</comment>
        <translation>Teckenstorlek</translation>
    </message>
    <message>
        <source>Layout Options</source>
        <comment>9</comment>
        <translation>Layoutalternativ</translation>
    </message>
    <message>
        <source>Stretch Text into a complete circle</source>
        <comment>10</comment>
        <translation>Sträck ut texten till en hel cirkel</translation>
    </message>
    <message>
        <source>Repeat</source>
        <comment>11</comment>
        <translation>Upprepa</translation>
    </message>
    <message>
        <source>Please enter the number of repetition desired</source>
        <comment>12</comment>
        <translation>Ange önskat antal upprepningar</translation>
    </message>
    <message>
        <source>Finalize disc</source>
        <comment>13</comment>
        <translation>Slutför skivan</translation>
    </message>
    <message>
        <source>Warning : Once a disc is finalized, you may not add data to this disc</source>
        <comment>14</comment>
        <translation>Varning: När en skiva har slutförts går det inte att lägga till data på den</translation>
    </message>
    <message>
        <source>Zoom</source>
        <comment>15</comment>
        <translation>Förstoring</translation>
    </message>
    <message>
        <source>Label Height</source>
        <comment>16</comment>
        <translation>Etiketthöjd</translation>
    </message>
    <message>
        <source>Use the slide to adjust the label height you wish to create</source>
        <comment>17</comment>
        <translation>Använd skjutreglaget för att ställa in höjden på etiketten du vill skapa</translation>
    </message>
    <message>
        <source>Preview</source>
        <comment>18</comment>
        <translation>Förhandsgranskning</translation>
    </message>
    <message>
        <source>Use this slide to zoom in or out</source>
        <comment>19</comment>
        <translation>Använd det här skjutreglaget för att zooma in eller ut</translation>
    </message>
    <message>
        <source>The optimized scale for current screen resolution</source>
        <comment>20</comment>
        <translation>Den optimala skalan för aktuell skärmupplösning</translation>
    </message>
    <message>
        <source>Disc status</source>
        <comment>21</comment>
        <translation>Skivstatus</translation>
    </message>
    <message>
        <source>Disc Capacity: </source>
        <comment>22</comment>
        <translation>Skivans kapacitet: </translation>
    </message>
    <message>
        <source>Spaces Used (Data): </source>
        <comment>23</comment>
        <translation>Använt utrymme (data): </translation>
    </message>
    <message>
        <source>Glyphring Image Size (estimate): </source>
        <comment>24</comment>
        <translation>Glyphring-bildens storlek (uppskattning): </translation>
    </message>
    <message>
        <source>Free Space Left (estimate): </source>
        <comment>25</comment>
        <translation>Återstående ledigt utrymme (uppskattning): </translation>
    </message>
    <message>
        <source>&amp;Cancel</source>
        <comment>26</comment>
        <translation>&amp;Avbryt</translation>
    </message>
    <message>
        <source>Exit from Glyphring Editor</source>
        <comment>27</comment>
        <translation>Avsluta Glyphring-redigeraren</translation>
    </message>
    <message>
        <source>&amp;Burn</source>
        <comment>28</comment>
        <translation>&amp;Bränn</translation>
    </message>
    <message>
        <source>Start Label burning</source>
        <comment>29</comment>
        <translation>Starta bränningen av etiketten</translation>
    </message>
    <message>
        <source>Due to the CD-R dye material can only genarate limited contrast, Glyphring image may not be as clear as media!</source>
        <comment>30</comment>
        <translation>Eftersom färgämnet i CD-R-skivor bara kan ge begränsad kontrast kan Glyphring-bilden bli mindre tydlig än på andra medier!</translation>
    </message>
    <message>
        <source>Glyphring images can NOT be copied from disc to disc. To copy datas from a disc with Glyphring images, please extract data to your hard disc drive</source>
        <comment>31</comment>
        <translation>Glyphring-bilder kan INTE kopieras från skiva till skiva. Om du vill kopiera data från en skiva med Glyphring-bilder måste du först föra över data till hårddisken</translation>
    </message>
    <message>
        <source>Reading file system...</source>
        <comment>32</comment>
        <translation>Läser filsystemet...</translation>
    </message>
    <message>
        <source>Closing previous session...</source>
        <comment>33</comment>
        <translation>Stänger föregående session...</translation>
    </message>
    <message>
        <source>Closing track/session ...</source>
        <comment>35</comment>
        <translation>Stänger spår/session ...</translation>
    </message>
    <message>
        <source>Burning ...</source>
        <comment>36</comment>
        <translation>Bränner ...</translation>
    </message>
    <message>
        <source>Burning was cancelled</source>
        <comment>37</comment>
        <translation>Bränningen avbröts</translation>
    </message>
    <message>
        <source>Please enter text for your label</source>
        <comment>47</comment>
        <translation>Ange text för etiketten</translation>
    </message>
    <message>
        <source>Label Size</source>
        <comment>48</comment>
        <translation>Etikettstorlek</translation>
    </message>
    <message>
        <source>Please create Glyphring image first.</source>
        <comment>49</comment>
        <translation>Skapa en Glyphring-bild först.</translation>
    </message>
    <message>
        <source>Preparing image for printing ...</source>
        <comment>50</comment>
        <translation>Förbereder bilden för utskrift ...</translation>
    </message>
    <message>
        <source>Eject Disc</source>
        <comment>51</comment>
        <translation>Mata ut skivan</translation>
    </message>
    <message>
        <source>Error: Unable to set write parameter.</source>
        <comment>52</comment>
        <translation>Fel: Det gick inte att ange skrivparametrar.</translation>
    </message>
    <message>
        <source>Error: Device not ready.</source>
        <comment>53</comment>
        <translation>Fel: Enheten är inte redo.</translation>
    </message>
    <message>
        <source>Error: Glyphring can NOT be the first session on the disc. Please write your data before creating labels.</source>
        <comment>54</comment>
        <translation>Fel: Glyphring kan INTE vara den första sessionen på skivan. Skriv dina data innan du skapar etiketter.</translation>
    </message>
    <message>
        <source>Error: Read error.</source>
        <comment>55</comment>
        <translation>Fel: Läsfel.</translation>
    </message>
    <message>
        <source>Error: Unable to write.</source>
        <comment>56</comment>
        <translation>Fel: Det går inte att skriva.</translation>
    </message>
    <message>
        <source>Error: Write failure.</source>
        <comment>57</comment>
        <translation>Fel: Skrivningen misslyckades.</translation>
    </message>
    <message>
        <source>Do you want to quit editing?</source>
        <comment>61</comment>
        <translation>Vill du avsluta redigeringen?</translation>
    </message>
    <message>
        <source>Drive is not ready</source>
        <comment>62</comment>
        <translation>Enheten är inte redo</translation>
    </message>
    <message>
        <source>Warning: No media detected, label setting will be reset.</source>
        <comment>63</comment>
        <translation>Varning: Inget medium hittades, etikettinställningarna återställs.</translation>
    </message>
    <message>
        <source>NOTE: Original target disc is no longer present, reset preview ?</source>
        <comment>64</comment>
        <translation>OBS! Den ursprungliga målskivan finns inte längre i enheten. Vill du återställa förhandsgranskningen?</translation>
    </message>
    <message>
        <source>Error: There is not enough free size to create Glyphring image.</source>
        <comment>65</comment>
        <translation>Fel: Det finns inte tillräckligt med ledigt utrymme för att skapa Glyphring-bilden.</translation>
    </message>
    <message>
        <source>Error: Target disc was finalized! Can not create Glyphring image.</source>
        <comment>66</comment>
        <translation>Fel: Målskivan har slutförts! Det går inte att skapa Glyphring-bilden.</translation>
    </message>
    <message>
        <source>Current media is not supported by Glyphring. Please reset your design.</source>
        <comment>67</comment>
        <translation>Aktuellt medium stöds inte av Glyphring. Återställ din design.</translation>
    </message>
    <message>
        <source>Do you want to cancel the burning ?</source>
        <comment>68</comment>
        <translation>Vill du avbryta bränningen?</translation>
    </message>
    <message>
        <source>Label Design View</source>
        <comment>69</comment>
        <translation>Etikettdesignvy</translation>
    </message>
    <message>
        <source>&amp;OK</source>
        <comment>70</comment>
        <translation>&amp;OK</translation>
    </message>
    <message>
        <source>Informed</source>
        <comment>71</comment>
        <translation>Uppfattat</translation>
    </message>
    <message>
        <source>Insert Image</source>
        <comment>72</comment>
        <translation>Infoga bild</translation>
    </message>
    <message>
        <source>The full path of inserted image</source>
        <comment>73</comment>
        <translation>Den fullständiga sökvägen till den infogade bilden</translation>
    </message>
    <message>
        <source>NOTE: Glyphring will close the disc,  and it cannot be modified or edited afterward</source>
        <comment>74</comment>
        <translation>OBS! Glyphring stänger skivan och den kan inte ändras eller redigeras efteråt</translation>
    </message>
</context>
</TS>
