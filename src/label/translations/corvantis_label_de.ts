<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de" sourcelanguage="en">
<context>
    <name>LabelText</name>
    <message>
        <source>Enter your text here: </source>
        <comment>1</comment>
        <translation>Geben Sie hier Ihren Text ein: </translation>
    </message>
    <message>
        <source>Text Property</source>
        <comment>2</comment>
        <translation>Texteigenschaften</translation>
    </message>
    <message>
        <source>Font</source>
        <comment>3</comment>
        <translation>Schriftart</translation>
    </message>
    <message>
        <source>Bold</source>
        <comment>4</comment>
        <translation>Fett</translation>
    </message>
    <message>
        <source>Italic</source>
        <comment>5</comment>
        <translation>Kursiv</translation>
    </message>
    <message>
        <source>Underline</source>
        <comment>6</comment>
        <translation>Unterstrichen</translation>
    </message>
    <message>
        <source>Inverse the text</source>
        <comment>7</comment>
        <translation>Text invertieren</translation>
    </message>
    <message>
        <source>Font size</source>
        <comment>8</comment>
        <translation>Schriftgröße</translation>
    </message>
    <message>
        <source>Layout Options</source>
        <comment>9</comment>
        <translation>Layoutoptionen</translation>
    </message>
    <message>
        <source>Stretch Text into a complete circle</source>
        <comment>10</comment>
        <translation>Text zu einem vollständigen Kreis strecken</translation>
    </message>
    <message>
        <source>Repeat</source>
        <comment>11</comment>
        <translation>Wiederholen</translation>
    </message>
    <message>
        <source>Please enter the number of repetition desired</source>
        <comment>12</comment>
        <translation>Bitte geben Sie die gewünschte Anzahl an Wiederholungen ein</translation>
    </message>
    <message>
        <source>Finalize disc</source>
        <comment>13</comment>
        <translation>Disc abschließen</translation>
    </message>
    <message>
        <source>Warning : Once a disc is finalized, you may not add data to this disc</source>
        <comment>14</comment>
        <translation>Warnung: Nach dem Abschließen einer Disc können Sie keine Daten mehr hinzufügen</translation>
    </message>
    <message>
        <source>Zoom</source>
        <comment>15</comment>
        <translation>Vergrößerung</translation>
    </message>
    <message>
        <source>Label Height</source>
        <comment>16</comment>
        <translation>Etikettenhöhe</translation>
    </message>
    <message>
        <source>Use the slide to adjust the label height you wish to create</source>
        <comment>17</comment>
        <translation>Stellen Sie mit dem Schieberegler die Höhe des zu erstellenden Etiketts ein</translation>
    </message>
    <message>
        <source>Preview</source>
        <comment>18</comment>
        <translation>Vorschau</translation>
    </message>
    <message>
        <source>Use this slide to zoom in or out</source>
        <comment>19</comment>
        <translation>Mit diesem Schieberegler vergrößern oder verkleinern</translation>
    </message>
    <message>
        <source>The optimized scale for current screen resolution</source>
        <comment>20</comment>
        <translation>Der optimale Maßstab für die aktuelle Bildschirmauflösung</translation>
    </message>
    <message>
        <source>Disc status</source>
        <comment>21</comment>
        <translation>Disc-Status</translation>
    </message>
    <message>
        <source>Disc Capacity: </source>
        <comment>22</comment>
        <translation>Disc-Kapazität: </translation>
    </message>
    <message>
        <source>Spaces Used (Data): </source>
        <comment>23</comment>
        <translation>Belegter Speicher (Daten): </translation>
    </message>
    <message>
        <source>Glyphring Image Size (estimate): </source>
        <comment>24</comment>
        <translation>Glyphring-Bildgröße (geschätzt): </translation>
    </message>
    <message>
        <source>Free Space Left (estimate): </source>
        <comment>25</comment>
        <translation>Verbleibender freier Speicher (geschätzt): </translation>
    </message>
    <message>
        <source>&amp;Cancel</source>
        <comment>26</comment>
        <translation>&amp;Abbrechen</translation>
    </message>
    <message>
        <source>Exit from Glyphring Editor</source>
        <comment>27</comment>
        <translation>Glyphring-Editor beenden</translation>
    </message>
    <message>
        <source>&amp;Burn</source>
        <comment>28</comment>
        <translation>&amp;Brennen</translation>
    </message>
    <message>
        <source>Start Label burning</source>
        <comment>29</comment>
        <translation>Brennen des Etiketts starten</translation>
    </message>
    <message>
        <source>Due to the CD-R dye material can only genarate limited contrast, Glyphring image may not be as clear as media!</source>
        <comment>30</comment>
        <translation>Da der Farbstoff von CD-R-Rohlingen nur einen begrenzten Kontrast erzeugen kann, ist das Glyphring-Bild möglicherweise nicht so deutlich wie auf anderen Medien!</translation>
    </message>
    <message>
        <source>Glyphring images can NOT be copied from disc to disc. To copy datas from a disc with Glyphring images, please extract data to your hard disc drive</source>
        <comment>31</comment>
        <translation>Glyphring-Bilder können NICHT von Disc zu Disc kopiert werden. Um Daten von einer Disc mit Glyphring-Bildern zu kopieren, übertragen Sie die Daten bitte zuerst auf Ihre Festplatte</translation>
    </message>
    <message>
        <source>Reading file system...</source>
        <comment>32</comment>
        <translation>Dateisystem wird gelesen...</translation>
    </message>
    <message>
        <source>Closing previous session...</source>
        <comment>33</comment>
        <translation>Vorherige Sitzung wird abgeschlossen...</translation>
    </message>
    <message>
        <source>Closing track/session ...</source>
        <comment>35</comment>
        <translation>Track/Sitzung wird abgeschlossen ...</translation>
    </message>
    <message>
        <source>Burning ...</source>
        <comment>36</comment>
        <translation>Brennvorgang ...</translation>
    </message>
    <message>
        <source>Burning was cancelled</source>
        <comment>37</comment>
        <translation>Der Brennvorgang wurde abgebrochen</translation>
    </message>
    <message>
        <source>Please enter text for your label</source>
        <comment>47</comment>
        <translation>Bitte geben Sie den Text für Ihr Etikett ein</translation>
    </message>
    <message>
        <source>Label Size</source>
        <comment>48</comment>
        <translation>Etikettengröße</translation>
    </message>
    <message>
        <source>Please create Glyphring image first.</source>
        <comment>49</comment>
        <translation>Bitte erstellen Sie zuerst ein Glyphring-Bild.</translation>
    </message>
    <message>
        <source>Preparing image for printing ...</source>
        <comment>50</comment>
        <translation>Bild wird für den Druck vorbereitet ...</translation>
    </message>
    <message>
        <source>Eject Disc</source>
        <comment>51</comment>
        <translation>Disc auswerfen</translation>
    </message>
    <message>
        <source>Error: Unable to set write parameter.</source>
        <comment>52</comment>
        <translation>Fehler: Schreibparameter können nicht gesetzt werden.</translation>
    </message>
    <message>
        <source>Error: Device not ready.</source>
        <comment>53</comment>
        <translation>Fehler: Gerät nicht bereit.</translation>
    </message>
    <message>
        <source>Error: Glyphring can NOT be the first session on the disc. Please write your data before creating labels.</source>
        <comment>54</comment>
        <translation>Fehler: Glyphring kann NICHT die erste Sitzung auf der Disc sein. Bitte schreiben Sie Ihre Daten, bevor Sie Etiketten erstellen.</translation>
    </message>
    <message>
        <source>Error: Read error.</source>
        <comment>55</comment>
        <translation>Fehler: Lesefehler.</translation>
    </message>
    <message>
        <source>Error: Unable to write.</source>
        <comment>56</comment>
        <translation>Fehler: Schreiben nicht möglich.</translation>
    </message>
    <message>
        <source>Error: Write failure.</source>
        <comment>57</comment>
        <translation>Fehler: Schreibfehler.</translation>
    </message>
    <message>
        <source>Do you want to quit editing?</source>
        <comment>61</comment>
        <translation>Möchten Sie die Bearbeitung beenden?</translation>
    </message>
    <message>
        <source>Drive is not ready</source>
        <comment>62</comment>
        <translation>Laufwerk ist nicht bereit</translation>
    </message>
    <message>
        <source>Warning: No media detected, label setting will be reset.</source>
        <comment>63</comment>
        <translation>Warnung: Kein Medium erkannt, die Etiketteneinstellungen werden zurückgesetzt.</translation>
    </message>
    <message>
        <source>NOTE: Original target disc is no longer present, reset preview ?</source>
        <comment>64</comment>
        <translation>HINWEIS: Die ursprüngliche Ziel-Disc ist nicht mehr vorhanden. Vorschau zurücksetzen?</translation>
    </message>
    <message>
        <source>Error: There is not enough free size to create Glyphring image.</source>
        <comment>65</comment>
        <translation>Fehler: Nicht genügend freier Speicher, um das Glyphring-Bild zu erstellen.</translation>
    </message>
    <message>
        <source>Error: Target disc was finalized! Can not create Glyphring image.</source>
        <comment>66</comment>
        <translation>Fehler: Die Ziel-Disc wurde abgeschlossen! Das Glyphring-Bild kann nicht erstellt werden.</translation>
    </message>
    <message>
        <source>Current media is not supported by Glyphring. Please reset your design.</source>
        <comment>67</comment>
        <translation>Das aktuelle Medium wird von Glyphring nicht unterstützt. Bitte setzen Sie Ihren Entwurf zurück.</translation>
    </message>
    <message>
        <source>Do you want to cancel the burning ?</source>
        <comment>68</comment>
        <translation>Möchten Sie den Brennvorgang abbrechen?</translation>
    </message>
    <message>
        <source>Label Design View</source>
        <comment>69</comment>
        <translation>Etikettenentwurf</translation>
    </message>
    <message>
        <source>&amp;OK</source>
        <comment>70</comment>
        <translation>&amp;OK</translation>
    </message>
    <message>
        <source>Informed</source>
        <comment>71</comment>
        <translation>Zur Kenntnis genommen</translation>
    </message>
    <message>
        <source>Insert Image</source>
        <comment>72</comment>
        <translation>Bild einfügen</translation>
    </message>
    <message>
        <source>The full path of inserted image</source>
        <comment>73</comment>
        <translation>Der vollständige Pfad des eingefügten Bildes</translation>
    </message>
    <message>
        <source>NOTE: Glyphring will close the disc,  and it cannot be modified or edited afterward</source>
        <comment>74</comment>
        <translation>HINWEIS: Glyphring schließt die Disc ab; sie kann danach nicht mehr geändert oder bearbeitet werden</translation>
    </message>
</context>
</TS>
