<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr" sourcelanguage="en">
<context>
    <name>LabelText</name>
    <message>
        <source>Enter your text here: </source>
        <comment>1</comment>
        <translation>Entrez votre texte ici : </translation>
    </message>
    <message>
        <source>Text Property</source>
        <comment>2</comment>
        <translation>Propriétés du texte</translation>
    </message>
    <message>
        <source>Font</source>
        <comment>3</comment>
        <translation>Police</translation>
    </message>
    <message>
        <source>Bold</source>
        <comment>4</comment>
        <translation>Gras</translation>
    </message>
    <message>
        <source>Italic</source>
        <comment>5</comment>
        <translation>Italique</translation>
    </message>
    <message>
        <source>Underline</source>
        <comment>6</comment>
        <translation>Souligné</translation>
    </message>
    <message>
        <source>Inverse the text</source>
        <comment>7</comment>
        <translation>Inverser le texte</translation>
    </message>
    <message>
        <source>Font size</source>
        <comment>8</comment>
        <translation>Taille de police</translation>
    </message>
    <message>
        <source>Layout Options</source>
        <comment>9</comment>
        <translation>Options de mise en page</translation>
    </message>
    <message>
        <source>Stretch Text into a complete circle</source>
        <comment>10</comment>
        <translation>Étirer le texte sur un cercle complet</translation>
    </message>
    <message>
        <source>Repeat</source>
        <comment>11</comment>
        <translation>Répéter</translation>
    </message>
    <message>
        <source>Please enter the number of repetition desired</source>
        <comment>12</comment>
        <translation>Veuillez entrer le nombre de répétitions souhaité</translation>
    </message>
    <message>
        <source>Finalize disc</source>
        <comment>13</comment>
        <translation>Finaliser le disque</translation>
    </message>
    <message>
        <source>Warning : Once a disc is finalized, you may not add data to this disc</source>
        <comment>14</comment>
        <translation>Avertissement : une fois un disque finalisé, vous ne pourrez plus y ajouter de données</translation>
    </message>
    <message>
        <source>Zoom</source>
        <comment>15</comment>
        <translation>Agrandissement</translation>
    </message>
    <message>
        <source>Label Height</source>
        <comment>16</comment>
        <translation>Hauteur de l'étiquette</translation>
    </message>
    <message>
        <source>Use the slide to adjust the label height you wish to create</source>
        <comment>17</comment>
        <translation>Utilisez le curseur pour régler la hauteur de l'étiquette à créer</translation>
    </message>
    <message>
        <source>Preview</source>
        <comment>18</comment>
        <translation>Aperçu</translation>
    </message>
    <message>
        <source>Use this slide to zoom in or out</source>
        <comment>19</comment>
        <translation>Utilisez ce curseur pour zoomer ou dézoomer</translation>
    </message>
    <message>
        <source>The optimized scale for current screen resolution</source>
        <comment>20</comment>
        <translation>L'échelle optimale pour la résolution d'écran actuelle</translation>
    </message>
    <message>
        <source>Disc status</source>
        <comment>21</comment>
        <translation>État du disque</translation>
    </message>
    <message>
        <source>Disc Capacity: </source>
        <comment>22</comment>
        <translation>Capacité du disque : </translation>
    </message>
    <message>
        <source>Spaces Used (Data): </source>
        <comment>23</comment>
        <translation>Espace utilisé (données) : </translation>
    </message>
    <message>
        <source>Glyphring Image Size (estimate): </source>
        <comment>24</comment>
        <translation>Taille de l'image Glyphring (estimation) : </translation>
    </message>
    <message>
        <source>Free Space Left (estimate): </source>
        <comment>25</comment>
        <translation>Espace libre restant (estimation) : </translation>
    </message>
    <message>
        <source>&amp;Cancel</source>
        <comment>26</comment>
        <translation>&amp;Annuler</translation>
    </message>
    <message>
        <source>Exit from Glyphring Editor</source>
        <comment>27</comment>
        <translation>Quitter l'éditeur Glyphring</translation>
    </message>
    <message>
        <source>&amp;Burn</source>
        <comment>28</comment>
        <translation>&amp;Graver</translation>
    </message>
    <message>
        <source>Start Label burning</source>
        <comment>29</comment>
        <translation>Lancer la gravure de l'étiquette</translation>
    </message>
    <message>
        <source>Due to the CD-R dye material can only genarate limited contrast, Glyphring image may not be as clear as media!</source>
        <comment>30</comment>
        <translation>Le colorant des CD-R ne pouvant produire qu'un contraste limité, l'image Glyphring risque d'être moins nette que sur d'autres supports !</translation>
    </message>
    <message>
        <source>Glyphring images can NOT be copied from disc to disc. To copy datas from a disc with Glyphring images, please extract data to your hard disc drive</source>
        <comment>31</comment>
        <translation>Les images Glyphring ne peuvent PAS être copiées d'un disque à un autre. Pour copier les données d'un disque portant des images Glyphring, extrayez-les d'abord sur votre disque dur</translation>
    </message>
    <message>
        <source>Reading file system...</source>
        <comment>32</comment>
        <translation>Lecture du système de fichiers...</translation>
    </message>
    <message>
        <source>Closing previous session...</source>
        <comment>33</comment>
        <translation>Fermeture de la session précédente...</translation>
    </message>
    <message>
        <source>Closing track/session ...</source>
        <comment>35</comment>
        <translation>Fermeture de la piste/session ...</translation>
    </message>
    <message>
        <source>Burning ...</source>
        <comment>36</comment>
        <translation>Gravure ...</translation>
    </message>
    <message>
        <source>Burning was cancelled</source>
        <comment>37</comment>
        <translation>La gravure a été annulée</translation>
    </message>
    <message>
        <source>Please enter text for your label</source>
        <comment>47</comment>
        <translation>Veuillez entrer le texte de votre étiquette</translation>
    </message>
    <message>
        <source>Label Size</source>
        <comment>48</comment>
        <translation>Taille de l'étiquette</translation>
    </message>
    <message>
        <source>Please create Glyphring image first.</source>
        <comment>49</comment>
        <translation>Veuillez d'abord créer une image Glyphring.</translation>
    </message>
    <message>
        <source>Preparing image for printing ...</source>
        <comment>50</comment>
        <translation>Préparation de l'image pour l'impression ...</translation>
    </message>
    <message>
        <source>Eject Disc</source>
        <comment>51</comment>
        <translation>Éjecter le disque</translation>
    </message>
    <message>
        <source>Error: Unable to set write parameter.</source>
        <comment>52</comment>
        <translation>Erreur : impossible de définir les paramètres d'écriture.</translation>
    </message>
    <message>
        <source>Error: Device not ready.</source>
        <comment>53</comment>
        <translation>Erreur : périphérique non prêt.</translation>
    </message>
    <message>
        <source>Error: Glyphring can NOT be the first session on the disc. Please write your data before creating labels.</source>
        <comment>54</comment>
        <translation>Erreur : Glyphring ne peut PAS être la première session du disque. Veuillez écrire vos données avant de créer des étiquettes.</translation>
    </message>
    <message>
        <source>Error: Read error.</source>
        <comment>55</comment>
        <translation>Erreur : erreur de lecture.</translation>
    </message>
    <message>
        <source>Error: Unable to write.</source>
        <comment>56</comment>
        <translation>Erreur : écriture impossible.</translation>
    </message>
    <message>
        <source>Error: Write failure.</source>
        <comment>57</comment>
        <translation>Erreur : échec de l'écriture.</translation>
    </message>
    <message>
        <source>Do you want to quit editing?</source>
        <comment>61</comment>
        <translation>Voulez-vous quitter l'édition ?</translation>
    </message>
    <message>
        <source>Drive is not ready</source>
        <comment>62</comment>
        <translation>Le lecteur n'est pas prêt</translation>
    </message>
    <message>
        <source>Warning: No media detected, label setting will be reset.</source>
        <comment>63</comment>
        <translation>Avertissement : aucun support détecté, les réglages de l'étiquette vont être réinitialisés.</translation>
    </message>
    <message>
        <source>NOTE: Original target disc is no longer present, reset preview ?</source>
        <comment>64</comment>
        <translation>REMARQUE : le disque cible d'origine n'est plus présent. Réinitialiser l'aperçu ?</translation>
    </message>
    <message>
        <source>Error: There is not enough free size to create Glyphring image.</source>
        <comment>65</comment>
        <translation>Erreur : l'espace libre est insuffisant pour créer l'image Glyphring.</translation>
    </message>
    <message>
        <source>Error: Target disc was finalized! Can not create Glyphring image.</source>
        <comment>66</comment>
        <translation>Erreur : le disque cible a été finalisé ! Impossible de créer l'image Glyphring.</translation>
    </message>
    <message>
        <source>Current media is not supported by Glyphring. Please reset your design.</source>
        <comment>67</comment>
        <translation>Le support actuel n'est pas pris en charge par Glyphring. Veuillez réinitialiser votre création.</translation>
    </message>
    <message>
        <source>Do you want to cancel the burning ?</source>
        <comment>68</comment>
        <translation>Voulez-vous annuler la gravure ?</translation>
    </message>
    <message>
        <source>Label Design View</source>
        <comment>69</comment>
        <translation>Conception de l'étiquette</translation>
    </message>
    <message>
        <source>&amp;OK</source>
        <comment>70</comment>
        <translation>&amp;OK</translation>
    </message>
    <message>
        <source>Informed</source>
        <comment>71</comment>
        <translation>J'ai compris</translation>
    </message>
    <message>
        <source>Insert Image</source>
        <comment>72</comment>
        <translation>Insérer une image</translation>
    </message>
    <message>
        <source>The full path of inserted image</source>
        <comment>73</comment>
        <translation>Chemin complet de l'image insérée</translation>
    </message>
    <message>
        <source>NOTE: Glyphring will close the disc,  and it cannot be modified or edited afterward</source>
        <comment>74</comment>
        <translation>REMARQUE : Glyphring va fermer le disque ; il ne pourra plus être modifié ni édité par la suite</translation>
    </message>
</context>
</TS>
