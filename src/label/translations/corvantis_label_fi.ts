<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fi" sourcelanguage="en">
<context>
    <name>LabelText</name>
    <message>
        <source>Enter your text here: </source>
        <comment>1</comment>
        <translation>Kirjoita tekstisi tähän: </translation>
    </message>
    <message>
        <source>Text Property</source>
        <comment>2</comment>
        <translation>Tekstin ominaisuudet</translation>
    </message>
    <message>
        <source>Font</source>
        <comment>3</comment>
        <translation>Fontti</translation>
    </message>
    <message>
        <source>Bold</source>
        <comment>4</comment>
        <translation>Lihavointi</translation>
    </message>
    <message>
        <source>Italic</source>
        <comment>5</comment>
        <translation>Kursivointi</translation>
    </message>
    <message>
        <source>Underline</source>
        <comment>6</comment>
        <translation>Alleviivaus</translation>
    </message>
    <message>
        <source>Inverse the text</source>
        <comment>7</comment>
        <translation>Käänteinen teksti</translation>
    </message>
    <message>
        <source>Font size</source>
        <comment>8</comment>
        <translation>Fonttikoko</translation>
    </message>
    <message>
        <source>Layout Options</source>
        <comment>9</comment>
        <translation>Asetteluasetukset</translation>
    </message>
    <message>
        <source>Stretch Text into a complete circle</source>
        <comment>10</comment>
        <translation>Venytä teksti kokonaiseksi ympyräksi</translation>
    </message>
    <message>
        <source>Repeat</source>
        <comment>11</comment>
        <translation>Toista</translation>
    </message>
    <message>
        <source>Please enter the number of repetition desired</source>
        <comment>12</comment>
        <translation>Anna haluamasi toistojen määrä</translation>
    </message>
    <message>
        <source>Finalize disc</source>
        <comment>13</comment>
        <translation>Viimeistele levy</translation>
    </message>
    <message>
        <source>Warning : Once a disc is finalized, you may not add data to this disc</source>
        <comment>14</comment>
        <translation>Varoitus: kun levy on viimeistelty, siihen ei voi enää lisätä tietoja</translation>
    </message>
    <message>
        <source>Zoom</source>
        <comment>15</comment>
        <translation>Zoomaus</translation>
    </message>
    <message>
        <source>Label Height</source>
        <comment>16</comment>
        <translation>Tarran korkeus</translation>
    </message>
    <message>
        <source>Use the slide to adjust the label height you wish to create</source>
        <comment>17</comment>
        <translation>Säädä luotavan tarran korkeutta liukusäätimellä</translation>
    </message>
    <message>
        <source>Preview</source>
        <comment>18</comment>
        <translation>Esikatselu</translation>
    </message>
    <message>
        <source>Use this slide to zoom in or out</source>
        <comment>19</comment>
        <translation>Lähennä tai loitonna tällä liukusäätimellä</translation>
    </message>
    <message>
        <source>The optimized scale for current screen resolution</source>
        <comment>20</comment>
        <translation>Nykyiselle näytön tarkkuudelle optimoitu mittakaava</translation>
    </message>
    <message>
        <source>Disc status</source>
        <comment>21</comment>
        <translation>Levyn tila</translation>
    </message>
    <message>
        <source>Disc Capacity: </source>
        <comment>22</comment>
        <translation>Levyn kapasiteetti: </translation>
    </message>
    <message>
        <source>Spaces Used (Data): </source>
        <comment>23</comment>
        <translation>Käytetty tila (tiedot): </translation>
    </message>
    <message>
        <source>Glyphring Image Size (estimate): </source>
        <comment>24</comment>
        <translation>Glyphring-kuvan koko (arvio): </translation>
    </message>
    <message>
        <source>Free Space Left (estimate): </source>
        <comment>25</comment>
        <translation>Vapaata tilaa jäljellä (arvio): </translation>
    </message>
    <message>
        <source>&amp;Cancel</source>
        <comment>26</comment>
        <translation>&amp;Peruuta</translation>
    </message>
    <message>
        <source>Exit from Glyphring Editor</source>
        <comment>27</comment>
        <translation>Sulje Glyphring-editori</translation>
    </message>
    <message>
        <source>&amp;Burn</source>
        <comment>28</comment>
        <translation>&amp;Polta</translation>
    </message>
    <message>
        <source>Start Label burning</source>
        <comment>29</comment>
        <translation>Aloita tarran polttaminen</translation>
    </message>
    <message>
        <source>Due to the CD-R dye material can only genarate limited contrast, Glyphring image may not be as clear as media!</source>
        <comment>30</comment>
        <translation>Koska CD-R-levyn väriaine pystyy tuottamaan vain rajallisen kontrastin, Glyphring-kuva ei välttämättä ole yhtä selkeä kuin muilla tallenteilla!</translation>
    </message>
    <message>
        <source>Glyphring images can NOT be copied from disc to disc. To copy datas from a disc with Glyphring images, please extract data to your hard disc drive</source>
        <comment>31</comment>
        <translation>Glyphring-kuvia EI voi kopioida levyltä toiselle. Jos haluat kopioida tietoja levyltä, jolla on Glyphring-kuvia, siirrä tiedot ensin kiintolevylle</translation>
    </message>
    <message>
        <source>Reading file system...</source>
        <comment>32</comment>
        <translation>Luetaan tiedostojärjestelmää...</translation>
    </message>
    <message>
        <source>Closing previous session...</source>
        <comment>33</comment>
        <translation>Suljetaan edellistä istuntoa...</translation>
    </message>
    <message>
        <source>Closing track/session ...</source>
        <comment>35</comment>
        <translation>Suljetaan raitaa/istuntoa ...</translation>
    </message>
    <message>
        <source>Burning ...</source>
        <comment>36</comment>
        <translation>Poltetaan ...</translation>
    </message>
    <message>
        <source>Burning was cancelled</source>
        <comment>37</comment>
        <translation>Polttaminen peruutettiin</translation>
    </message>
    <message>
        <source>Please enter text for your label</source>
        <comment>47</comment>
        <translation>Kirjoita tarran teksti</translation>
    </message>
    <message>
        <source>Label Size</source>
        <comment>48</comment>
        <translation>Tarran koko</translation>
    </message>
    <message>
        <source>Please create Glyphring image first.</source>
        <comment>49</comment>
        <translation>Luo ensin Glyphring-kuva.</translation>
    </message>
    <message>
        <source>Preparing image for printing ...</source>
        <comment>50</comment>
        <translation>Valmistellaan kuvaa tulostusta varten ...</translation>
    </message>
    <message>
        <source>Eject Disc</source>
        <comment>51</comment>
        <translation>Poista levy asemasta</translation>
    </message>
    <message>
        <source>Error: Unable to set write parameter.</source>
        <comment>52</comment>
        <translation>Virhe: kirjoitusparametreja ei voi asettaa.</translation>
    </message>
    <message>
        <source>Error: Device not ready.</source>
        <comment>53</comment>
        <translation>Virhe: laite ei ole valmis.</translation>
    </message>
    <message>
        <source>Error: Glyphring can NOT be the first session on the disc. Please write your data before creating labels.</source>
        <comment>54</comment>
        <translation>Virhe: Glyphring EI voi olla levyn ensimmäinen istunto. Kirjoita tietosi ennen tarrojen luomista.</translation>
    </message>
    <message>
        <source>Error: Read error.</source>
        <comment>55</comment>
        <translation>Virhe: lukuvirhe.</translation>
    </message>
    <message>
        <source>Error: Unable to write.</source>
        <comment>56</comment>
        <translation>Virhe: kirjoittaminen ei onnistu.</translation>
    </message>
    <message>
        <source>Error: Write failure.</source>
        <comment>57</comment>
        <translation>Virhe: kirjoitus epäonnistui.</translation>
    </message>
    <message>
        <source>Do you want to quit editing?</source>
        <comment>61</comment>
        <translation>Haluatko lopettaa muokkaamisen?</translation>
    </message>
    <message>
        <source>Drive is not ready</source>
        <comment>62</comment>
        <translation>Asema ei ole valmis</translation>
    </message>
    <message>
        <source>Warning: No media detected, label setting will be reset.</source>
        <comment>63</comment>
        <translation>Varoitus: tallennetta ei löytynyt, tarran asetukset palautetaan.</translation>
    </message>
    <message>
        <source>NOTE: Original target disc is no longer present, reset preview ?</source>
        <comment>64</comment>
        <translation>HUOMAUTUS: alkuperäinen kohdelevy ei ole enää asemassa. Palautetaanko esikatselu?</translation>
    </message>
    <message>
        <source>Error: There is not enough free size to create Glyphring image.</source>
        <comment>65</comment>
        <translation>Virhe: vapaata tilaa ei ole tarpeeksi Glyphring-kuvan luomiseen.</translation>
    </message>
    <message>
        <source>Error: Target disc was finalized! Can not create Glyphring image.</source>
        <comment>66</comment>
        <translation>Virhe: kohdelevy on viimeistelty! Glyphring-kuvaa ei voi luoda.</translation>
    </message>
    <message>
        <source>Current media is not supported by Glyphring. Please reset your design.</source>
        <comment>67</comment>
        <translation>Glyphring ei tue nykyistä tallennetta. Palauta suunnitelmasi alkutilaan.</translation>
    </message>
    <message>
        <source>Do you want to cancel the burning ?</source>
        <comment>68</comment>
        <translation>Haluatko peruuttaa polttamisen?</translation>
    </message>
    <message>
        <source>Label Design View</source>
        <comment>69</comment>
        <translation>Tarran suunnittelunäkymä</translation>
    </message>
    <message>
        <source>&amp;OK</source>
        <comment>70</comment>
        <translation>&amp;OK</translation>
    </message>
    <message>
        <source>Informed</source>
        <comment>71</comment>
        <translation>Ymmärretty</translation>
    </message>
    <message>
        <source>Insert Image</source>
        <comment>72</comment>
        <translation>Lisää kuva</translation>
    </message>
    <message>
        <source>The full path of inserted image</source>
        <comment>73</comment>
        <translation>Lisätyn kuvan koko polku</translation>
    </message>
    <message>
        <source>NOTE: Glyphring will close the disc,  and it cannot be modified or edited afterward</source>
        <comment>74</comment>
        <translation>HUOMAUTUS: Glyphring sulkee levyn, eikä sitä voi sen jälkeen muuttaa tai muokata</translation>
    </message>
</context>
</TS>
