<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="nb" sourcelanguage="en">
<context>
    <name>LabelText</name>
    <message>
        <source>Enter your text here: </source>
        <comment>1</comment>
        <translation>Skriv inn teksten din her: </translation>
    </message>
    <message>
        <source>Text Property</source>
        <comment>2</comment>
        <translation>Tekstegenskaper</translation>
    </message>
    <message>
        <source>Font</source>
        <comment>3</comment>
        <translation>Skrift</translation>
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
        <translation>Understreking</translation>
    </message>
    <message>
        <source>Inverse the text</source>
        <comment>7</comment>
        <translation>Inverter teksten</translation>
    </message>
    <message>
        <source>Font size</source>
        <comment>8</comment>
        <translation>Skriftstørrelse</translation>
    </message>
    <message>
        <source>Layout Options</source>
        <comment>9</comment>
        <translation>Oppsettalternativer</translation>
    </message>
    <message>
        <source>Stretch Text into a complete circle</source>
        <comment>10</comment>
        <translation>Strekk teksten ut til en hel sirkel</translation>
    </message>
    <message>
        <source>Repeat</source>
        <comment>11</comment>
        <translation>Gjenta</translation>
    </message>
    <message>
        <source>Please enter the number of repetition desired</source>
        <comment>12</comment>
        <translation>Skriv inn ønsket antall gjentakelser</translation>
    </message>
    <message>
        <source>Finalize disc</source>
        <comment>13</comment>
        <translation>Fullfør platen</translation>
    </message>
    <message>
        <source>Warning : Once a disc is finalized, you may not add data to this disc</source>
        <comment>14</comment>
        <translation>Advarsel: Når en plate er fullført, kan du ikke legge til flere data på den</translation>
    </message>
    <message>
        <source>Zoom</source>
        <comment>15</comment>
        <translation>Forstørrelse</translation>
    </message>
    <message>
        <source>Label Height</source>
        <comment>16</comment>
        <translation>Etiketthøyde</translation>
    </message>
    <message>
        <source>Use the slide to adjust the label height you wish to create</source>
        <comment>17</comment>
        <translation>Bruk glidebryteren til å justere høyden på etiketten du vil lage</translation>
    </message>
    <message>
        <source>Preview</source>
        <comment>18</comment>
        <translation>Forhåndsvisning</translation>
    </message>
    <message>
        <source>Use this slide to zoom in or out</source>
        <comment>19</comment>
        <translation>Bruk denne glidebryteren til å zoome inn eller ut</translation>
    </message>
    <message>
        <source>The optimized scale for current screen resolution</source>
        <comment>20</comment>
        <translation>Den optimale skalaen for gjeldende skjermoppløsning</translation>
    </message>
    <message>
        <source>Disc status</source>
        <comment>21</comment>
        <translation>Platestatus</translation>
    </message>
    <message>
        <source>Disc Capacity: </source>
        <comment>22</comment>
        <translation>Platekapasitet: </translation>
    </message>
    <message>
        <source>Spaces Used (Data): </source>
        <comment>23</comment>
        <translation>Brukt plass (data): </translation>
    </message>
    <message>
        <source>Glyphring Image Size (estimate): </source>
        <comment>24</comment>
        <translation>Størrelse på Glyphring-bilde (anslått): </translation>
    </message>
    <message>
        <source>Free Space Left (estimate): </source>
        <comment>25</comment>
        <translation>Gjenværende ledig plass (anslått): </translation>
    </message>
    <message>
        <source>&amp;Cancel</source>
        <comment>26</comment>
        <translation>&amp;Avbryt</translation>
    </message>
    <message>
        <source>Exit from Glyphring Editor</source>
        <comment>27</comment>
        <translation>Avslutt Glyphring-redigeringen</translation>
    </message>
    <message>
        <source>&amp;Burn</source>
        <comment>28</comment>
        <translation>&amp;Brenn</translation>
    </message>
    <message>
        <source>Start Label burning</source>
        <comment>29</comment>
        <translation>Start brenning av etiketten</translation>
    </message>
    <message>
        <source>Due to the CD-R dye material can only genarate limited contrast, Glyphring image may not be as clear as media!</source>
        <comment>30</comment>
        <translation>Fordi fargestoffet i CD-R-plater bare gir begrenset kontrast, kan Glyphring-bildet bli mindre tydelig enn på andre medier!</translation>
    </message>
    <message>
        <source>Glyphring images can NOT be copied from disc to disc. To copy datas from a disc with Glyphring images, please extract data to your hard disc drive</source>
        <comment>31</comment>
        <translation>Glyphring-bilder kan IKKE kopieres fra plate til plate. For å kopiere data fra en plate med Glyphring-bilder må du først hente dataene over på harddisken</translation>
    </message>
    <message>
        <source>Reading file system...</source>
        <comment>32</comment>
        <translation>Leser filsystemet...</translation>
    </message>
    <message>
        <source>Closing previous session...</source>
        <comment>33</comment>
        <translation>Lukker forrige økt...</translation>
    </message>
    <message>
        <source>Closing track/session ...</source>
        <comment>35</comment>
        <translation>Lukker spor/økt ...</translation>
    </message>
    <message>
        <source>Burning ...</source>
        <comment>36</comment>
        <translation>Brenner ...</translation>
    </message>
    <message>
        <source>Burning was cancelled</source>
        <comment>37</comment>
        <translation>Brenningen ble avbrutt</translation>
    </message>
    <message>
        <source>Please enter text for your label</source>
        <comment>47</comment>
        <translation>Skriv inn teksten til etiketten</translation>
    </message>
    <message>
        <source>Label Size</source>
        <comment>48</comment>
        <translation>Etikettstørrelse</translation>
    </message>
    <message>
        <source>Please create Glyphring image first.</source>
        <comment>49</comment>
        <translation>Lag et Glyphring-bilde først.</translation>
    </message>
    <message>
        <source>Preparing image for printing ...</source>
        <comment>50</comment>
        <translation>Klargjør bildet for utskrift ...</translation>
    </message>
    <message>
        <source>Eject Disc</source>
        <comment>51</comment>
        <translation>Løs ut platen</translation>
    </message>
    <message>
        <source>Error: Unable to set write parameter.</source>
        <comment>52</comment>
        <translation>Feil: Kan ikke angi skriveparametere.</translation>
    </message>
    <message>
        <source>Error: Device not ready.</source>
        <comment>53</comment>
        <translation>Feil: Enheten er ikke klar.</translation>
    </message>
    <message>
        <source>Error: Glyphring can NOT be the first session on the disc. Please write your data before creating labels.</source>
        <comment>54</comment>
        <translation>Feil: Glyphring kan IKKE være den første økten på platen. Skriv dataene dine før du lager etiketter.</translation>
    </message>
    <message>
        <source>Error: Read error.</source>
        <comment>55</comment>
        <translation>Feil: Lesefeil.</translation>
    </message>
    <message>
        <source>Error: Unable to write.</source>
        <comment>56</comment>
        <translation>Feil: Kan ikke skrive.</translation>
    </message>
    <message>
        <source>Error: Write failure.</source>
        <comment>57</comment>
        <translation>Feil: Skrivingen mislyktes.</translation>
    </message>
    <message>
        <source>Do you want to quit editing?</source>
        <comment>61</comment>
        <translation>Vil du avslutte redigeringen?</translation>
    </message>
    <message>
        <source>Drive is not ready</source>
        <comment>62</comment>
        <translation>Stasjonen er ikke klar</translation>
    </message>
    <message>
        <source>Warning: No media detected, label setting will be reset.</source>
        <comment>63</comment>
        <translation>Advarsel: Fant ikke noe medium, etikettinnstillingene tilbakestilles.</translation>
    </message>
    <message>
        <source>NOTE: Original target disc is no longer present, reset preview ?</source>
        <comment>64</comment>
        <translation>MERK: Den opprinnelige målplaten er ikke lenger i stasjonen. Vil du tilbakestille forhåndsvisningen?</translation>
    </message>
    <message>
        <source>Error: There is not enough free size to create Glyphring image.</source>
        <comment>65</comment>
        <translation>Feil: Det er ikke nok ledig plass til å lage Glyphring-bildet.</translation>
    </message>
    <message>
        <source>Error: Target disc was finalized! Can not create Glyphring image.</source>
        <comment>66</comment>
        <translation>Feil: Målplaten er fullført! Kan ikke lage Glyphring-bildet.</translation>
    </message>
    <message>
        <source>Current media is not supported by Glyphring. Please reset your design.</source>
        <comment>67</comment>
        <translation>Glyphring støtter ikke dette mediet. Tilbakestill designet ditt.</translation>
    </message>
    <message>
        <source>Do you want to cancel the burning ?</source>
        <comment>68</comment>
        <translation>Vil du avbryte brenningen?</translation>
    </message>
    <message>
        <source>Label Design View</source>
        <comment>69</comment>
        <translation>Visning av etikettdesign</translation>
    </message>
    <message>
        <source>&amp;OK</source>
        <comment>70</comment>
        <translation>&amp;OK</translation>
    </message>
    <message>
        <source>Informed</source>
        <comment>71</comment>
        <translation>Forstått</translation>
    </message>
    <message>
        <source>Insert Image</source>
        <comment>72</comment>
        <translation>Sett inn bilde</translation>
    </message>
    <message>
        <source>The full path of inserted image</source>
        <comment>73</comment>
        <translation>Den fullstendige banen til det innsatte bildet</translation>
    </message>
    <message>
        <source>NOTE: Glyphring will close the disc,  and it cannot be modified or edited afterward</source>
        <comment>74</comment>
        <translation>MERK: Glyphring lukker platen, og den kan ikke endres eller redigeres etterpå</translation>
    </message>
</context>
</TS>
