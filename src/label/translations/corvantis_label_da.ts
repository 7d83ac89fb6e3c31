<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="da" sourcelanguage="en">
<context>
    <name>LabelText</name>
    <message>
        <source>Enter your text here: </source>
        <comment>1</comment>
        <translation>Indtast din tekst her: </translation>
    </message>
    <message>
        <source>Text Property</source>
        <comment>2</comment>
        <translation>Tekstegenskaber</translation>
    </message>
    <message>
        <source>Font</source>
        <comment>3</comment>
        <translation>Skrifttype</translation>
    </message>
    <message>
        <source>Bold</source>
        <comment>4</comment>
        <translation>Fed</translation>
    </message>
    <message>
        <source>Italic</source>
        <comment>5</comment>
        <translation>Kursiv</translation>
    </message>
    <message>
        <source>Underline</source>
        <comment>6</comment>
        <translation>Understreget</translation>
    </message>
    <message>
        <source>Inverse the text</source>
        <comment>7</comment>
        <translation>Invertér teksten</translation>
    </message>
    <message>
        <source>Font size</source>
        <comment>8</comment>
        <translation>Skriftstørrelse</translation>
    </message>
    <message>
        <source>Layout Options</source>
        <comment>9</comment>
        <translation>Layoutindstillinger</translation>
    </message>
    <message>
        <source>Stretch Text into a complete circle</source>
        <comment>10</comment>
        <translation>Stræk teksten ud til en hel cirkel</translation>
    </message>
    <message>
        <source>Repeat</source>
        <comment>11</comment>
        <translation>Gentag</translation>
    </message>
    <message>
        <source>Please enter the number of repetition desired</source>
        <comment>12</comment>
        <translation>Indtast det ønskede antal gentagelser</translation>
    </message>
    <message>
        <source>Finalize disc</source>
        <comment>13</comment>
        <translation>Færdiggør disk</translation>
    </message>
    <message>
        <source>Warning : Once a disc is finalized, you may not add data to this disc</source>
        <comment>14</comment>
        <translation>Advarsel: Når en disk er færdiggjort, kan du ikke længere tilføje data til den</translation>
    </message>
    <message>
        <source>Zoom</source>
        <comment>15</comment>
        <translation>Forstørrelse</translation>
    </message>
    <message>
        <source>Label Height</source>
        <comment>16</comment>
        <translation>Etikethøjde</translation>
    </message>
    <message>
        <source>Use the slide to adjust the label height you wish to create</source>
        <comment>17</comment>
        <translation>Brug skyderen til at justere højden på den etiket, du vil oprette</translation>
    </message>
    <message>
        <source>Preview</source>
        <comment>18</comment>
        <translation>Eksempel</translation>
    </message>
    <message>
        <source>Use this slide to zoom in or out</source>
        <comment>19</comment>
        <translation>Brug denne skyder til at zoome ind eller ud</translation>
    </message>
    <message>
        <source>The optimized scale for current screen resolution</source>
        <comment>20</comment>
        <translation>Den optimale skala til den aktuelle skærmopløsning</translation>
    </message>
    <message>
        <source>Disc status</source>
        <comment>21</comment>
        <translation>Diskstatus</translation>
    </message>
    <message>
        <source>Disc Capacity: </source>
        <comment>22</comment>
        <translation>Diskkapacitet: </translation>
    </message>
    <message>
        <source>Spaces Used (Data): </source>
        <comment>23</comment>
        <translation>Brugt plads (data): </translation>
    </message>
    <message>
        <source>Glyphring Image Size (estimate): </source>
        <comment>24</comment>
        <translation>Glyphring-billedets størrelse (anslået): </translation>
    </message>
    <message>
        <source>Free Space Left (estimate): </source>
        <comment>25</comment>
        <translation>Resterende ledig plads (anslået): </translation>
    </message>
    <message>
        <source>&amp;Cancel</source>
        <comment>26</comment>
        <translation>&amp;Annuller</translation>
    </message>
    <message>
        <source>Exit from Glyphring Editor</source>
        <comment>27</comment>
        <translation>Afslut Glyphring-editoren</translation>
    </message>
    <message>
        <source>&amp;Burn</source>
        <comment>28</comment>
        <translation>&amp;Brænd</translation>
    </message>
    <message>
        <source>Start Label burning</source>
        <comment>29</comment>
        <translation>Start brænding af etiketten</translation>
    </message>
    <message>
        <source>Due to the CD-R dye material can only genarate limited contrast, Glyphring image may not be as clear as media!</source>
        <comment>30</comment>
        <translation>Da farvestoffet i CD-R-diske kun kan give begrænset kontrast, bliver Glyphring-billedet måske ikke så tydeligt som på andre medier!</translation>
    </message>
    <message>
        <source>Glyphring images can NOT be copied from disc to disc. To copy datas from a disc with Glyphring images, please extract data to your hard disc drive</source>
        <comment>31</comment>
        <translation>Glyphring-billeder kan IKKE kopieres fra disk til disk. Hvis du vil kopiere data fra en disk med Glyphring-billeder, skal du først hente dataene over på din harddisk</translation>
    </message>
    <message>
        <source>Reading file system...</source>
        <comment>32</comment>
        <translation>Læser filsystemet...</translation>
    </message>
    <message>
        <source>Closing previous session...</source>
        <comment>33</comment>
        <translation>Lukker forrige session...</translation>
    </message>
    <message>
        <source>Closing track/session ...</source>
        <comment>35</comment>
        <translation>Lukker spor/session ...</translation>
    </message>
    <message>
        <source>Burning ...</source>
        <comment>36</comment>
        <translation>Brænder ...</translation>
    </message>
    <message>
        <source>Burning was cancelled</source>
        <comment>37</comment>
        <translation>Brændingen blev annulleret</translation>
    </message>
    <message>
        <source>Please enter text for your label</source>
        <comment>47</comment>
        <translation>Indtast teksten til din etiket</translation>
    </message>
    <message>
        <source>Label Size</source>
        <comment>48</comment>
        <translation>Etiketstørrelse</translation>
    </message>
    <message>
        <source>Please create Glyphring image first.</source>
        <comment>49</comment>
        <translation>Opret først et Glyphring-billede.</translation>
    </message>
    <message>
        <source>Preparing image for printing ...</source>
        <comment>50</comment>
        <translation>Forbereder billedet til udskrivning ...</translation>
    </message>
    <message>
        <source>Eject Disc</source>
        <comment>51</comment>
        <translation>Skub disken ud</translation>
    </message>
    <message>
        <source>Error: Unable to set write parameter.</source>
        <comment>52</comment>
        <translation>Fejl: Skriveparametrene kunne ikke indstilles.</translation>
    </message>
    <message>
        <source>Error: Device not ready.</source>
        <comment>53</comment>
        <translation>Fejl: Enheden er ikke klar.</translation>
    </message>
    <message>
        <source>Error: Glyphring can NOT be the first session on the disc. Please write your data before creating labels.</source>
        <comment>54</comment>
        <translation>Fejl: Glyphring kan IKKE være den første session på disken. Skriv dine data, før du opretter etiketter.</translation>
    </message>
    <message>
        <source>Error: Read error.</source>
        <comment>55</comment>
        <translation>Fejl: Læsefejl.</translation>
    </message>
    <message>
        <source>Error: Unable to write.</source>
        <comment>56</comment>
        <translation>Fejl: Der kan ikke skrives.</translation>
    </message>
    <message>
        <source>Error: Write failure.</source>
        <comment>57</comment>
        <translation>Fejl: Skrivningen mislykkedes.</translation>
    </message>
    <message>
        <source>Do you want to quit editing?</source>
        <comment>61</comment>
        <translation>Vil du afslutte redigeringen?</translation>
    </message>
    <message>
        <source>Drive is not ready</source>
        <comment>62</comment>
        <translation>Drevet er ikke klar</translation>
    </message>
    <message>
        <source>Warning: No media detected, label setting will be reset.</source>
        <comment>63</comment>
        <translation>Advarsel: Der blev ikke fundet noget medie. Etiketindstillingerne nulstilles.</translation>
    </message>
    <message>
        <source>NOTE: Original target disc is no longer present, reset preview ?</source>
        <comment>64</comment>
        <translation>BEMÆRK: Den oprindelige disk er ikke længere i drevet. Vil du nulstille eksemplet?</translation>
    </message>
    <message>
        <source>Error: There is not enough free size to create Glyphring image.</source>
        <comment>65</comment>
        <translation>Fejl: Der er ikke nok ledig plads til at oprette Glyphring-billedet.</translation>
    </message>
    <message>
        <source>Error: Target disc was finalized! Can not create Glyphring image.</source>
        <comment>66</comment>
        <translation>Fejl: Disken er færdiggjort! Glyphring-billedet kan ikke oprettes.</translation>
    </message>
    <message>
        <source>Current media is not supported by Glyphring. Please reset your design.</source>
        <comment>67</comment>
        <translation>Det aktuelle medie understøttes ikke af Glyphring. Nulstil dit design.</translation>
    </message>
    <message>
        <source>Do you want to cancel the burning ?</source>
        <comment>68</comment>
        <translation>Vil du annullere brændingen?</translation>
    </message>
    <message>
        <source>Label Design View</source>
        <comment>69</comment>
        <translation>Visning af etiketdesign</translation>
    </message>
    <message>
        <source>&amp;OK</source>
        <comment>70</comment>
        <translation>&amp;OK</translation>
    </message>
    <message>
        <source>Informed</source>
        <comment>71</comment>
        <translation>Forstået</translation>
    </message>
    <message>
        <source>Insert Image</source>
        <comment>72</comment>
        <translation>Indsæt billede</translation>
    </message>
    <message>
        <source>The full path of inserted image</source>
        <comment>73</comment>
        <translation>Den fulde sti til det indsatte billede</translation>
    </message>
    <message>
        <source>NOTE: Glyphring will close the disc,  and it cannot be modified or edited afterward</source>
        <comment>74</comment>
        <translation>BEMÆRK: Glyphring lukker disken, og den kan derefter ikke ændres eller redigeres</translation>
    </message>
</context>
</TS>
