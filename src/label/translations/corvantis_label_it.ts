<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="it" sourcelanguage="en">
<context>
    <name>LabelText</name>
    <message>
        <source>Enter your text here: </source>
        <comment>1</comment>
        <translation>Inserisci qui il tuo testo: </translation>
    </message>
    <message>
        <source>Text Property</source>
        <comment>2</comment>
        <translation>Proprietà del testo</translation>
    </message>
    <message>
        <source>Font</source>
        <comment>3</comment>
        <translation>Carattere</translation>
    </message>
    <message>
        <source>Bold</source>
        <comment>4</comment>
        <translation>Grassetto</translation>
    </message>
    <message>
        <source>Italic</source>
        <comment>5</comment>
        <translation>Corsivo</translation>
    </message>
    <message>
        <source>Underline</source>
        <comment>6</comment>
        <translation>Sottolineato</translation>
    </message>
    <message>
        <source>Inverse the text</source>
        <comment>7</comment>
        <translation>Inverti il testo</translation>
    </message>
    <message>
        <source>Font size</source>
        <comment>8</comment>
        <translation>Dimensione carattere</translation>
    </message>
    <message>
        <source>Layout Options</source>
        <comment>9</comment>
        <translation>Opzioni di layout</translation>
    </message>
    <message>
        <source>Stretch Text into a complete circle</source>
        <comment>10</comment>
        <translation>Estendi il testo su un cerchio completo</translation>
    </message>
    <message>
        <source>Repeat</source>
        <comment>11</comment>
        <translation>Ripeti</translation>
    </message>
    <message>
        <source>Please enter the number of repetition desired</source>
        <comment>12</comment>
        <translation>Inserisci il numero di ripetizioni desiderato</translation>
    </message>
    <message>
        <source>Finalize disc</source>
        <comment>13</comment>
        <translation>Finalizza il disco</translation>
    </message>
    <message>
        <source>Warning : Once a disc is finalized, you may not add data to this disc</source>
        <comment>14</comment>
        <translation>Attenzione: dopo la finalizzazione non è più possibile aggiungere dati al disco</translation>
    </message>
    <message>
        <source>Zoom</source>
        <comment>15</comment>
        <translation>Ingrandimento</translation>
    </message>
    <message>
        <source>Label Height</source>
        <comment>16</comment>
        <translation>Altezza etichetta</translation>
    </message>
    <message>
        <source>Use the slide to adjust the label height you wish to create</source>
        <comment>17</comment>
        <translation>Usa il cursore per regolare l'altezza dell'etichetta da creare</translation>
    </message>
    <message>
        <source>Preview</source>
        <comment>18</comment>
        <translation>Anteprima</translation>
    </message>
    <message>
        <source>Use this slide to zoom in or out</source>
        <comment>19</comment>
        <translation>Usa questo cursore per ingrandire o ridurre</translation>
    </message>
    <message>
        <source>The optimized scale for current screen resolution</source>
        <comment>20</comment>
        <translation>La scala ottimale per la risoluzione attuale dello schermo</translation>
    </message>
    <message>
        <source>Disc status</source>
        <comment>21</comment>
        <translation>Stato del disco</translation>
    </message>
    <message>
        <source>Disc Capacity: </source>
        <comment>22</comment>
        <translation>Capacità del disco: </translation>
    </message>
    <message>
        <source>Spaces Used (Data): </source>
        <comment>23</comment>
        <translation>Spazio usato (dati): </translation>
    </message>
    <message>
        <source>Glyphring Image Size (estimate): </source>
        <comment>24</comment>
        <translation>Dimensione immagine Glyphring (stima): </translation>
    </message>
    <message>
        <source>Free Space Left (estimate): </source>
        <comment>25</comment>
        <translation>Spazio libero residuo (stima): </translation>
    </message>
    <message>
        <source>&amp;Cancel</source>
        <comment>26</comment>
        <translation>&amp;Annulla</translation>
    </message>
    <message>
        <source>Exit from Glyphring Editor</source>
        <comment>27</comment>
        <translation>Esci dall'editor Glyphring</translation>
    </message>
    <message>
        <source>&amp;Burn</source>
        <comment>28</comment>
        <translation>&amp;Masterizza</translation>
    </message>
    <message>
        <source>Start Label burning</source>
        <comment>29</comment>
        <translation>Avvia la masterizzazione dell'etichetta</translation>
    </message>
    <message>
        <source>Due to the CD-R dye material can only genarate limited contrast, Glyphring image may not be as clear as media!</source>
        <comment>30</comment>
        <translation>Poiché il colorante dei CD-R può produrre solo un contrasto limitato, l'immagine Glyphring potrebbe risultare meno nitida che su altri supporti!</translation>
    </message>
    <message>
        <source>Glyphring images can NOT be copied from disc to disc. To copy datas from a disc with Glyphring images, please extract data to your hard disc drive</source>
        <comment>31</comment>
        <translation>Le immagini Glyphring NON possono essere copiate da un disco all'altro. Per copiare i dati da un disco con immagini Glyphring, estrai prima i dati sul disco rigido</translation>
    </message>
    <message>
        <source>Reading file system...</source>
        <comment>32</comment>
        <translation>Lettura del file system...</translation>
    </message>
    <message>
        <source>Closing previous session...</source>
        <comment>33</comment>
        <translation>Chiusura della sessione precedente...</translation>
    </message>
    <message>
        <source>Closing track/session ...</source>
        <comment>35</comment>
        <translation>Chiusura traccia/sessione ...</translation>
    </message>
    <message>
        <source>Burning ...</source>
        <comment>36</comment>
        <translation>Masterizzazione ...</translation>
    </message>
    <message>
        <source>Burning was cancelled</source>
        <comment>37</comment>
        <translation>La masterizzazione è stata annullata</translation>
    </message>
    <message>
        <source>Please enter text for your label</source>
        <comment>47</comment>
        <translation>Inserisci il testo dell'etichetta</translation>
    </message>
    <message>
        <source>Label Size</source>
        <comment>48</comment>
        <translation>Dimensioni etichetta</translation>
    </message>
    <message>
        <source>Please create Glyphring image first.</source>
        <comment>49</comment>
        <translation>Crea prima un'immagine Glyphring.</translation>
    </message>
    <message>
        <source>Preparing image for printing ...</source>
        <comment>50</comment>
        <translation>Preparazione dell'immagine per la stampa ...</translation>
    </message>
    <message>
        <source>Eject Disc</source>
        <comment>51</comment>
        <translation>Espelli il disco</translation>
    </message>
    <message>
        <source>Error: Unable to set write parameter.</source>
        <comment>52</comment>
        <translation>Errore: impossibile impostare i parametri di scrittura.</translation>
    </message>
    <message>
        <source>Error: Device not ready.</source>
        <comment>53</comment>
        <translation>Errore: dispositivo non pronto.</translation>
    </message>
    <message>
        <source>Error: Glyphring can NOT be the first session on the disc. Please write your data before creating labels.</source>
        <comment>54</comment>
        <translation>Errore: Glyphring NON può essere la prima sessione del disco. Scrivi i dati prima di creare le etichette.</translation>
    </message>
    <message>
        <source>Error: Read error.</source>
        <comment>55</comment>
        <translation>Errore: errore di lettura.</translation>
    </message>
    <message>
        <source>Error: Unable to write.</source>
        <comment>56</comment>
        <translation>Errore: impossibile scrivere.</translation>
    </message>
    <message>
        <source>Error: Write failure.</source>
        <comment>57</comment>
        <translation>Errore: scrittura non riuscita.</translation>
    </message>
    <message>
        <source>Do you want to quit editing?</source>
        <comment>61</comment>
        <translation>Vuoi uscire dalla modifica?</translation>
    </message>
    <message>
        <source>Drive is not ready</source>
        <comment>62</comment>
        <translation>L'unità non è pronta</translation>
    </message>
    <message>
        <source>Warning: No media detected, label setting will be reset.</source>
        <comment>63</comment>
        <translation>Attenzione: nessun supporto rilevato, le impostazioni dell'etichetta verranno reimpostate.</translation>
    </message>
    <message>
        <source>NOTE: Original target disc is no longer present, reset preview ?</source>
        <comment>64</comment>
        <translation>NOTA: il disco di destinazione originale non è più presente. Reimpostare l'anteprima?</translation>
    </message>
    <message>
        <source>Error: There is not enough free size to create Glyphring image.</source>
        <comment>65</comment>
        <translation>Errore: spazio libero insufficiente per creare l'immagine Glyphring.</translation>
    </message>
    <message>
        <source>Error: Target disc was finalized! Can not create Glyphring image.</source>
        <comment>66</comment>
        <translation>Errore: il disco di destinazione è stato finalizzato! Impossibile creare l'immagine Glyphring.</translation>
    </message>
    <message>
        <source>Current media is not supported by Glyphring. Please reset your design.</source>
        <comment>67</comment>
        <translation>Il supporto attuale non è compatibile con Glyphring. Reimposta il progetto.</translation>
    </message>
    <message>
        <source>Do you want to cancel the burning ?</source>
        <comment>68</comment>
        <translation>Vuoi annullare la masterizzazione?</translation>
    </message>
    <message>
        <source>Label Design View</source>
        <comment>69</comment>
        <translation>Vista progetto etichetta</translation>
    </message>
    <message>
        <source>&amp;OK</source>
        <comment>70</comment>
        <translation>&amp;OK</translation>
    </message>
    <message>
        <source>Informed</source>
        <comment>71</comment>
        <translation>Ho capito</translation>
    </message>
    <message>
        <source>Insert Image</source>
        <comment>72</comment>
        <translation>Inserisci immagine</translation>
    </message>
    <message>
        <source>The full path of inserted image</source>
        <comment>73</comment>
        <translation>Percorso completo dell'immagine inserita</translation>
    </message>
    <message>
        <source>NOTE: Glyphring will close the disc,  and it cannot be modified or edited afterward</source>
        <comment>74</comment>
        <translation>NOTA: Glyphring chiuderà il disco, che in seguito non potrà più essere modificato né editato</translation>
    </message>
</context>
</TS>
