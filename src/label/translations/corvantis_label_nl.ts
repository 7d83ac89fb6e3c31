<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="nl" sourcelanguage="en">
<context>
    <name>LabelText</name>
    <message>
        <source>Enter your text here: </source>
        <comment>1</comment>
        <translation>Voer hier uw tekst in: </translation>
    </message>
    <message>
        <source>Text Property</source>
        <comment>2</comment>
        <translation>Teksteigenschappen</translation>
    </message>
    <message>
        <source>Font</source>
        <comment>3</comment>
        <translation>Lettertype</translation>
    </message>
    <message>
        <source>Bold</source>
        <comment>4</comment>
        <translation>Vet</translation>
    </message>
    <message>
        <source>Italic</source>
        <comment>5</comment>
        <translation>Cursief</translation>
    </message>
    <message>
        <source>Underline</source>
        <comment>6</comment>
        <translation>Onderstrepen</translation>
    </message>
    <message>
        <source>Inverse the text</source>
        <comment>7</comment>
        <translation>Tekst inverteren</translation>
    </message>
    <message>
        <source>Font size</source>
        <comment>8</comment>
        <translation>Tekengrootte</translation>
    </message>
    <message>
        <source>Layout Options</source>
        <comment>9</comment>
        <translation>Opmaakopties</translation>
    </message>
    <message>
        <source>Stretch Text into a complete circle</source>
        <comment>10</comment>
        <translation>Tekst uitrekken tot een volledige cirkel</translation>
    </message>
    <message>
        <source>Repeat</source>
        <comment>11</comment>
        <translation>Herhalen</translation>
    </message>
    <message>
        <source>Please enter the number of repetition desired</source>
        <comment>12</comment>
        <translation>Voer het gewenste aantal herhalingen in</translation>
    </message>
    <message>
        <source>Finalize disc</source>
        <comment>13</comment>
        <translation>Disc afsluiten</translation>
    </message>
    <message>
        <source>Warning : Once a disc is finalized, you may not add data to this disc</source>
        <comment>14</comment>
        <translation>Waarschuwing: zodra een disc is afgesloten, kunt u er geen gegevens meer aan toevoegen</translation>
    </message>
    <message>
        <source>Zoom</source>
        <comment>15</comment>
        <translation>Vergroting</translation>
    </message>
    <message>
        <source>Label Height</source>
        <comment>16</comment>
        <translation>Labelhoogte</translation>
    </message>
    <message>
        <source>Use the slide to adjust the label height you wish to create</source>
        <comment>17</comment>
        <translation>Gebruik de schuifregelaar om de hoogte van het te maken label in te stellen</translation>
    </message>
    <message>
        <source>Preview</source>
        <comment>18</comment>
        <translation>Voorbeeld</translation>
    </message>
    <message>
        <source>Use this slide to zoom in or out</source>
        <comment>19</comment>
        <translation>Gebruik deze schuifregelaar om in of uit te zoomen</translation>
    </message>
    <message>
        <source>The optimized scale for current screen resolution</source>
        <comment>20</comment>
        <translation>De optimale schaal voor de huidige schermresolutie</translation>
    </message>
    <message>
        <source>Disc status</source>
        <comment>21</comment>
        <translation>Discstatus</translation>
    </message>
    <message>
        <source>Disc Capacity: </source>
        <comment>22</comment>
        <translation>Disccapaciteit: </translation>
    </message>
    <message>
        <source>Spaces Used (Data): </source>
        <comment>23</comment>
        <translation>Gebruikte ruimte (gegevens): </translation>
    </message>
    <message>
        <source>Glyphring Image Size (estimate): </source>
        <comment>24</comment>
        <translation>Grootte Glyphring-afbeelding (schatting): </translation>
    </message>
    <message>
        <source>Free Space Left (estimate): </source>
        <comment>25</comment>
        <translation>Resterende vrije ruimte (schatting): </translation>
    </message>
    <message>
        <source>&amp;Cancel</source>
        <comment>26</comment>
        <translation>&amp;Annuleren</translation>
    </message>
    <message>
        <source>Exit from Glyphring Editor</source>
        <comment>27</comment>
        <translation>Glyphring-editor afsluiten</translation>
    </message>
    <message>
        <source>&amp;Burn</source>
        <comment>28</comment>
        <translation>&amp;Branden</translation>
    </message>
    <message>
        <source>Start Label burning</source>
        <comment>29</comment>
        <translation>Label branden starten</translation>
    </message>
    <message>
        <source>Due to the CD-R dye material can only genarate limited contrast, Glyphring image may not be as clear as media!</source>
        <comment>30</comment>
        <translation>Omdat de kleurstof van een CD-R maar een beperkt contrast kan geven, is de Glyphring-afbeelding mogelijk minder scherp dan op andere media!</translation>
    </message>
    <message>
        <source>Glyphring images can NOT be copied from disc to disc. To copy datas from a disc with Glyphring images, please extract data to your hard disc drive</source>
        <comment>31</comment>
        <translation>Glyphring-afbeeldingen kunnen NIET van disc naar disc worden gekopieerd. Wilt u gegevens kopiëren van een disc met Glyphring-afbeeldingen, zet de gegevens dan eerst op uw harde schijf</translation>
    </message>
    <message>
        <source>Reading file system...</source>
        <comment>32</comment>
        <translation>Bestandssysteem lezen...</translation>
    </message>
    <message>
        <source>Closing previous session...</source>
        <comment>33</comment>
        <translation>Vorige sessie afsluiten...</translation>
    </message>
    <message>
        <source>Closing track/session ...</source>
        <comment>35</comment>
        <translation>Track/sessie afsluiten ...</translation>
    </message>
    <message>
        <source>Burning ...</source>
        <comment>36</comment>
        <translation>Branden ...</translation>
    </message>
    <message>
        <source>Burning was cancelled</source>
        <comment>37</comment>
        <translation>Het branden is geannuleerd</translation>
    </message>
    <message>
        <source>Please enter text for your label</source>
        <comment>47</comment>
        <translation>Voer de tekst voor uw label in</translation>
    </message>
    <message>
        <source>Label Size</source>
        <comment>48</comment>
        <translation>Labelgrootte</translation>
    </message>
    <message>
        <source>Please create Glyphring image first.</source>
        <comment>49</comment>
        <translation>Maak eerst een Glyphring-afbeelding.</translation>
    </message>
    <message>
        <source>Preparing image for printing ...</source>
        <comment>50</comment>
        <translation>Afbeelding voorbereiden voor afdrukken ...</translation>
    </message>
    <message>
        <source>Eject Disc</source>
        <comment>51</comment>
        <translation>Disc uitwerpen</translation>
    </message>
    <message>
        <source>Error: Unable to set write parameter.</source>
        <comment>52</comment>
        <translation>Fout: kan de schrijfparameters niet instellen.</translation>
    </message>
    <message>
        <source>Error: Device not ready.</source>
        <comment>53</comment>
        <translation>Fout: apparaat niet gereed.</translation>
    </message>
    <message>
        <source>Error: Glyphring can NOT be the first session on the disc. Please write your data before creating labels.</source>
        <comment>54</comment>
        <translation>Fout: Glyphring kan NIET de eerste sessie op de disc zijn. Schrijf eerst uw gegevens voordat u labels maakt.</translation>
    </message>
    <message>
        <source>Error: Read error.</source>
        <comment>55</comment>
        <translation>Fout: leesfout.</translation>
    </message>
    <message>
        <source>Error: Unable to write.</source>
        <comment>56</comment>
        <translation>Fout: kan niet schrijven.</translation>
    </message>
    <message>
        <source>Error: Write failure.</source>
        <comment>57</comment>
        <translation>Fout: schrijven mislukt.</translation>
    </message>
    <message>
        <source>Do you want to quit editing?</source>
        <comment>61</comment>
        <translation>Wilt u stoppen met bewerken?</translation>
    </message>
    <message>
        <source>Drive is not ready</source>
        <comment>62</comment>
        <translation>Station is niet gereed</translation>
    </message>
    <message>
        <source>Warning: No media detected, label setting will be reset.</source>
        <comment>63</comment>
        <translation>Waarschuwing: geen medium gevonden, de labelinstellingen worden teruggezet.</translation>
    </message>
    <message>
        <source>NOTE: Original target disc is no longer present, reset preview ?</source>
        <comment>64</comment>
        <translation>LET OP: de oorspronkelijke disc is niet meer aanwezig. Voorbeeld opnieuw instellen?</translation>
    </message>
    <message>
        <source>Error: There is not enough free size to create Glyphring image.</source>
        <comment>65</comment>
        <translation>Fout: er is niet genoeg vrije ruimte om de Glyphring-afbeelding te maken.</translation>
    </message>
    <message>
        <source>Error: Target disc was finalized! Can not create Glyphring image.</source>
        <comment>66</comment>
        <translation>Fout: de doeldisc is afgesloten! Kan geen Glyphring-afbeelding maken.</translation>
    </message>
    <message>
        <source>Current media is not supported by Glyphring. Please reset your design.</source>
        <comment>67</comment>
        <translation>Dit medium wordt niet ondersteund door Glyphring. Zet uw ontwerp terug.</translation>
    </message>
    <message>
        <source>Do you want to cancel the burning ?</source>
        <comment>68</comment>
        <translation>Wilt u het branden annuleren?</translation>
    </message>
    <message>
        <source>Label Design View</source>
        <comment>69</comment>
        <translation>Weergave labelontwerp</translation>
    </message>
    <message>
        <source>&amp;OK</source>
        <comment>70</comment>
        <translation>&amp;OK</translation>
    </message>
    <message>
        <source>Informed</source>
        <comment>71</comment>
        <translation>Gelezen</translation>
    </message>
    <message>
        <source>Insert Image</source>
        <comment>72</comment>
        <translation>Afbeelding invoegen</translation>
    </message>
    <message>
        <source>The full path of inserted image</source>
        <comment>73</comment>
        <translation>Het volledige pad van de ingevoegde afbeelding</translation>
    </message>
    <message>
        <source>NOTE: Glyphring will close the disc,  and it cannot be modified or edited afterward</source>
        <comment>74</comment>
        <translation>LET OP: Glyphring sluit de disc af; daarna kan deze niet meer worden gewijzigd of bewerkt</translation>
    </message>
</context>
</TS>
