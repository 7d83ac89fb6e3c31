<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="pl" sourcelanguage="en">
<context>
    <name>LabelText</name>
    <message>
        <source>Enter your text here: </source>
        <comment>1</comment>
        <translation>Wprowadź tutaj swój tekst: </translation>
    </message>
    <message>
        <source>Text Property</source>
        <comment>2</comment>
        <translation>Właściwości tekstu</translation>
    </message>
    <message>
        <source>Font</source>
        <comment>3</comment>
        <translation>Czcionka</translation>
    </message>
    <message>
        <source>Bold</source>
        <comment>4</comment>
        <translation>Pogrubienie</translation>
    </message>
    <message>
        <source>Italic</source>
        <comment>5</comment>
        <translation>Kursywa</translation>
    </message>
    <message>
        <source>Underline</source>
        <comment>6</comment>
        <translation>Podkreślenie</translation>
    </message>
    <message>
        <source>Inverse the text</source>
        <comment>7</comment>
        <translation>Inwersja tekstu</translation>
    </message>
    <message>
        <source>Font size</source>
        <comment>8</comment>
        <translation>Rozmiar czcionki</translation>
    </message>
    <message>
        <source>Layout Options</source>
        <comment>9</comment>
        <translation>Opcje układu</translation>
    </message>
    <message>
        <source>Stretch Text into a complete circle</source>
        <comment>10</comment>
        <translation>Rozciągnij tekst na pełny okrąg</translation>
    </message>
    <message>
        <source>Repeat</source>
        <comment>11</comment>
        <translation>Powtórz</translation>
    </message>
    <message>
        <source>Please enter the number of repetition desired</source>
        <comment>12</comment>
        <translation>Wprowadź żądaną liczbę powtórzeń</translation>
    </message>
    <message>
        <source>Finalize disc</source>
        <comment>13</comment>
        <translation>Finalizuj dysk</translation>
    </message>
    <message>
        <source>Warning : Once a disc is finalized, you may not add data to this disc</source>
        <comment>14</comment>
        <translation>Ostrzeżenie: po sfinalizowaniu dysku nie można już dodawać do niego danych</translation>
    </message>
    <message>
        <source>Zoom</source>
        <comment>15</comment>
        <translation>Powiększenie</translation>
    </message>
    <message>
        <source>Label Height</source>
        <comment>16</comment>
        <translation>Wysokość etykiety</translation>
    </message>
    <message>
        <source>Use the slide to adjust the label height you wish to create</source>
        <comment>17</comment>
        <translation>Użyj suwaka, aby dostosować wysokość tworzonej etykiety</translation>
    </message>
    <message>
        <source>Preview</source>
        <comment>18</comment>
        <translation>Podgląd</translation>
    </message>
    <message>
        <source>Use this slide to zoom in or out</source>
        <comment>19</comment>
        <translation>Użyj tego suwaka, aby powiększyć lub pomniejszyć</translation>
    </message>
    <message>
        <source>The optimized scale for current screen resolution</source>
        <comment>20</comment>
        <translation>Skala optymalna dla bieżącej rozdzielczości ekranu</translation>
    </message>
    <message>
        <source>Disc status</source>
        <comment>21</comment>
        <translation>Stan dysku</translation>
    </message>
    <message>
        <source>Disc Capacity: </source>
        <comment>22</comment>
        <translation>Pojemność dysku: </translation>
    </message>
    <message>
        <source>Spaces Used (Data): </source>
        <comment>23</comment>
        <translation>Zajęte miejsce (dane): </translation>
    </message>
    <message>
        <source>Glyphring Image Size (estimate): </source>
        <comment>24</comment>
        <translation>Rozmiar obrazu Glyphring (szacunkowo): </translation>
    </message>
    <message>
        <source>Free Space Left (estimate): </source>
        <comment>25</comment>
        <translation>Pozostałe wolne miejsce (szacunkowo): </translation>
    </message>
    <message>
        <source>&amp;Cancel</source>
        <comment>26</comment>
        <translation>&amp;Anuluj</translation>
    </message>
    <message>
        <source>Exit from Glyphring Editor</source>
        <comment>27</comment>
        <translation>Zamknij edytor Glyphring</translation>
    </message>
    <message>
        <source>&amp;Burn</source>
        <comment>28</comment>
        <translation>&amp;Nagraj</translation>
    </message>
    <message>
        <source>Start Label burning</source>
        <comment>29</comment>
        <translation>Rozpocznij nagrywanie etykiety</translation>
    </message>
    <message>
        <source>Due to the CD-R dye material can only genarate limited contrast, Glyphring image may not be as clear as media!</source>
        <comment>30</comment>
        <translation>Barwnik płyt CD-R daje jedynie ograniczony kontrast, dlatego obraz Glyphring może być mniej wyraźny niż na innych nośnikach!</translation>
    </message>
    <message>
        <source>Glyphring images can NOT be copied from disc to disc. To copy datas from a disc with Glyphring images, please extract data to your hard disc drive</source>
        <comment>31</comment>
        <translation>Obrazów Glyphring NIE można kopiować z dysku na dysk. Aby skopiować dane z dysku z obrazami Glyphring, najpierw wyodrębnij dane na dysk twardy</translation>
    </message>
    <message>
        <source>Reading file system...</source>
        <comment>32</comment>
        <translation>Odczytywanie systemu plików...</translation>
    </message>
    <message>
        <source>Closing previous session...</source>
        <comment>33</comment>
        <translation>Zamykanie poprzedniej sesji...</translation>
    </message>
    <message>
        <source>Closing track/session ...</source>
        <comment>35</comment>
        <translation>Zamykanie ścieżki/sesji ...</translation>
    </message>
    <message>
        <source>Burning ...</source>
        <comment>36</comment>
        <translation>Nagrywanie ...</translation>
    </message>
    <message>
        <source>Burning was cancelled</source>
        <comment>37</comment>
        <translation>Nagrywanie zostało anulowane</translation>
    </message>
    <message>
        <source>Please enter text for your label</source>
        <comment>47</comment>
        <translation>Wprowadź tekst etykiety</translation>
    </message>
    <message>
        <source>Label Size</source>
        <comment>48</comment>
        <translation>Rozmiar etykiety</translation>
    </message>
    <message>
        <source>Please create Glyphring image first.</source>
        <comment>49</comment>
        <translation>Najpierw utwórz obraz Glyphring.</translation>
    </message>
    <message>
        <source>Preparing image for printing ...</source>
        <comment>50</comment>
        <translation>Przygotowywanie obrazu do wydruku ...</translation>
    </message>
    <message>
        <source>Eject Disc</source>
        <comment>51</comment>
        <translation>Wysuń dysk</translation>
    </message>
    <message>
        <source>Error: Unable to set write parameter.</source>
        <comment>52</comment>
        <translation>Błąd: nie można ustawić parametrów zapisu.</translation>
    </message>
    <message>
        <source>Error: Device not ready.</source>
        <comment>53</comment>
        <translation>Błąd: urządzenie nie jest gotowe.</translation>
    </message>
    <message>
        <source>Error: Glyphring can NOT be the first session on the disc. Please write your data before creating labels.</source>
        <comment>54</comment>
        <translation>Błąd: Glyphring NIE może być pierwszą sesją na dysku. Zapisz dane przed utworzeniem etykiet.</translation>
    </message>
    <message>
        <source>Error: Read error.</source>
        <comment>55</comment>
        <translation>Błąd: błąd odczytu.</translation>
    </message>
    <message>
        <source>Error: Unable to write.</source>
        <comment>56</comment>
        <translation>Błąd: nie można zapisać.</translation>
    </message>
    <message>
        <source>Error: Write failure.</source>
        <comment>57</comment>
        <translation>Błąd: zapis nie powiódł się.</translation>
    </message>
    <message>
        <source>Do you want to quit editing?</source>
        <comment>61</comment>
        <translation>Czy chcesz zakończyć edycję?</translation>
    </message>
    <message>
        <source>Drive is not ready</source>
        <comment>62</comment>
        <translation>Napęd nie jest gotowy</translation>
    </message>
    <message>
        <source>Warning: No media detected, label setting will be reset.</source>
        <comment>63</comment>
        <translation>Ostrzeżenie: nie wykryto nośnika, ustawienia etykiety zostaną zresetowane.</translation>
    </message>
    <message>
        <source>NOTE: Original target disc is no longer present, reset preview ?</source>
        <comment>64</comment>
        <translation>UWAGA: oryginalnego dysku docelowego już nie ma w napędzie. Zresetować podgląd?</translation>
    </message>
    <message>
        <source>Error: There is not enough free size to create Glyphring image.</source>
        <comment>65</comment>
        <translation>Błąd: za mało wolnego miejsca, aby utworzyć obraz Glyphring.</translation>
    </message>
    <message>
        <source>Error: Target disc was finalized! Can not create Glyphring image.</source>
        <comment>66</comment>
        <translation>Błąd: dysk docelowy został sfinalizowany! Nie można utworzyć obrazu Glyphring.</translation>
    </message>
    <message>
        <source>Current media is not supported by Glyphring. Please reset your design.</source>
        <comment>67</comment>
        <translation>Bieżący nośnik nie jest obsługiwany przez Glyphring. Zresetuj projekt.</translation>
    </message>
    <message>
        <source>Do you want to cancel the burning ?</source>
        <comment>68</comment>
        <translation>Czy chcesz anulować nagrywanie?</translation>
    </message>
    <message>
        <source>Label Design View</source>
        <comment>69</comment>
        <translation>Widok projektu etykiety</translation>
    </message>
    <message>
        <source>&amp;OK</source>
        <comment>70</comment>
        <translation>&amp;OK</translation>
    </message>
    <message>
        <source>Informed</source>
        <comment>71</comment>
        <translation>Rozumiem</translation>
    </message>
    <message>
        <source>Insert Image</source>
        <comment>72</comment>
        <translation>Wstaw obraz</translation>
    </message>
    <message>
        <source>The full path of inserted image</source>
        <comment>73</comment>
        <translation>Pełna ścieżka wstawionego obrazu</translation>
    </message>
    <message>
        <source>NOTE: Glyphring will close the disc,  and it cannot be modified or edited afterward</source>
        <comment>74</comment>
        <translation>UWAGA: Glyphring zamknie dysk i nie będzie go można później modyfikować ani edytować</translation>
    </message>
</context>
</TS>
