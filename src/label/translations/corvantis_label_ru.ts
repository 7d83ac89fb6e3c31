<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ru" sourcelanguage="en">
<context>
    <name>LabelText</name>
    <message>
        <source>Enter your text here: </source>
        <comment>1</comment>
        <translation>Введите текст здесь: </translation>
    </message>
    <message>
        <source>Text Property</source>
        <comment>2</comment>
        <translation>Свойства текста</translation>
    </message>
    <message>
        <source>Font</source>
        <comment>3</comment>
        <translation>Шрифт</translation>
    </message>
    <message>
        <source>Bold</source>
        <comment>4</comment>
        <translation>Полужирный</translation>
    </message>
    <message>
        <source>Italic</source>
        <comment>5</comment>
        <translation>Курсив</translation>
    </message>
    <message>
        <source>Underline</source>
        <comment>6</comment>
        <translation>Подчёркнутый</translation>
    </message>
    <message>
        <source>Inverse the text</source>
        <comment>7</comment>
        <translation>Инвертировать текст</translation>
    </message>
    <message>
        <source>Font size</source>
        <comment>8</comment>
        <translation>Размер шрифта</translation>
    </message>
    <message>
        <source>Layout Options</source>
        <comment>9</comment>
        <translation>Параметры макета</translation>
    </message>
    <message>
        <source>Stretch Text into a complete circle</source>
        <comment>10</comment>
        <translation>Растянуть текст по всей окружности</translation>
    </message>
    <message>
        <source>Repeat</source>
        <comment>11</comment>
        <translation>Повтор</translation>
    </message>
    <message>
        <source>Please enter the number of repetition desired</source>
        <comment>12</comment>
        <translation>Введите нужное число повторений</translation>
    </message>
    <message>
        <source>Finalize disc</source>
        <comment>13</comment>
        <translation>Финализировать диск</translation>
    </message>
    <message>
        <source>Warning : Once a disc is finalized, you may not add data to this disc</source>
        <comment>14</comment>
        <translation>Внимание: после финализации на диск больше нельзя будет добавить данные</translation>
    </message>
    <message>
        <source>Zoom</source>
        <comment>15</comment>
        <translation>Масштаб</translation>
    </message>
    <message>
        <source>Label Height</source>
        <comment>16</comment>
        <translation>Высота этикетки</translation>
    </message>
    <message>
        <source>Use the slide to adjust the label height you wish to create</source>
        <comment>17</comment>
        <translation>Перемещайте ползунок, чтобы задать высоту создаваемой этикетки</translation>
    </message>
    <message>
        <source>Preview</source>
        <comment>18</comment>
        <translation>Просмотр</translation>
    </message>
    <message>
        <source>Use this slide to zoom in or out</source>
        <comment>19</comment>
        <translation>Перемещайте этот ползунок, чтобы увеличить или уменьшить масштаб</translation>
    </message>
    <message>
        <source>The optimized scale for current screen resolution</source>
        <comment>20</comment>
        <translation>Оптимальный масштаб для текущего разрешения экрана</translation>
    </message>
    <message>
        <source>Disc status</source>
        <comment>21</comment>
        <translation>Состояние диска</translation>
    </message>
    <message>
        <source>Disc Capacity: </source>
        <comment>22</comment>
        <translation>Ёмкость диска: </translation>
    </message>
    <message>
        <source>Spaces Used (Data): </source>
        <comment>23</comment>
        <translation>Занято (данные): </translation>
    </message>
    <message>
        <source>Glyphring Image Size (estimate): </source>
        <comment>24</comment>
        <translation>Размер изображения Glyphring (оценка): </translation>
    </message>
    <message>
        <source>Free Space Left (estimate): </source>
        <comment>25</comment>
        <translation>Осталось свободного места (оценка): </translation>
    </message>
    <message>
        <source>&amp;Cancel</source>
        <comment>26</comment>
        <translation>&amp;Отмена</translation>
    </message>
    <message>
        <source>Exit from Glyphring Editor</source>
        <comment>27</comment>
        <translation>Выйти из редактора Glyphring</translation>
    </message>
    <message>
        <source>&amp;Burn</source>
        <comment>28</comment>
        <translation>&amp;Записать</translation>
    </message>
    <message>
        <source>Start Label burning</source>
        <comment>29</comment>
        <translation>Начать запись этикетки</translation>
    </message>
    <message>
        <source>Due to the CD-R dye material can only genarate limited contrast, Glyphring image may not be as clear as media!</source>
        <comment>30</comment>
        <translation>Краситель дисков CD-R даёт лишь ограниченный контраст, поэтому изображение Glyphring может оказаться менее чётким, чем на других носителях!</translation>
    </message>
    <message>
        <source>Glyphring images can NOT be copied from disc to disc. To copy datas from a disc with Glyphring images, please extract data to your hard disc drive</source>
        <comment>31</comment>
        <translation>Изображения Glyphring НЕЛЬЗЯ копировать с диска на диск. Чтобы скопировать данные с диска с изображениями Glyphring, сначала перенесите данные на жёсткий диск</translation>
    </message>
    <message>
        <source>Reading file system...</source>
        <comment>32</comment>
        <translation>Чтение файловой системы...</translation>
    </message>
    <message>
        <source>Closing previous session...</source>
        <comment>33</comment>
        <translation>Закрытие предыдущей сессии...</translation>
    </message>
    <message>
        <source>Closing track/session ...</source>
        <comment>35</comment>
        <translation>Закрытие дорожки/сессии ...</translation>
    </message>
    <message>
        <source>Burning ...</source>
        <comment>36</comment>
        <translation>Запись ...</translation>
    </message>
    <message>
        <source>Burning was cancelled</source>
        <comment>37</comment>
        <translation>Запись отменена</translation>
    </message>
    <message>
        <source>Please enter text for your label</source>
        <comment>47</comment>
        <translation>Введите текст этикетки</translation>
    </message>
    <message>
        <source>Label Size</source>
        <comment>48</comment>
        <translation>Размер этикетки</translation>
    </message>
    <message>
        <source>Please create Glyphring image first.</source>
        <comment>49</comment>
        <translation>Сначала создайте изображение Glyphring.</translation>
    </message>
    <message>
        <source>Preparing image for printing ...</source>
        <comment>50</comment>
        <translation>Подготовка изображения к печати ...</translation>
    </message>
    <message>
        <source>Eject Disc</source>
        <comment>51</comment>
        <translation>Извлечь диск</translation>
    </message>
    <message>
        <source>Error: Unable to set write parameter.</source>
        <comment>52</comment>
        <translation>Ошибка: не удалось задать параметры записи.</translation>
    </message>
    <message>
        <source>Error: Device not ready.</source>
        <comment>53</comment>
        <translation>Ошибка: устройство не готово.</translation>
    </message>
    <message>
        <source>Error: Glyphring can NOT be the first session on the disc. Please write your data before creating labels.</source>
        <comment>54</comment>
        <translation>Ошибка: Glyphring НЕ может быть первой сессией на диске. Запишите данные, прежде чем создавать этикетки.</translation>
    </message>
    <message>
        <source>Error: Read error.</source>
        <comment>55</comment>
        <translation>Ошибка: ошибка чтения.</translation>
    </message>
    <message>
        <source>Error: Unable to write.</source>
        <comment>56</comment>
        <translation>Ошибка: запись невозможна.</translation>
    </message>
    <message>
        <source>Error: Write failure.</source>
        <comment>57</comment>
        <translation>Ошибка: сбой записи.</translation>
    </message>
    <message>
        <source>Do you want to quit editing?</source>
        <comment>61</comment>
        <translation>Завершить редактирование?</translation>
    </message>
    <message>
        <source>Drive is not ready</source>
        <comment>62</comment>
        <translation>Привод не готов</translation>
    </message>
    <message>
        <source>Warning: No media detected, label setting will be reset.</source>
        <comment>63</comment>
        <translation>Внимание: носитель не обнаружен, настройки этикетки будут сброшены.</translation>
    </message>
    <message>
        <source>NOTE: Original target disc is no longer present, reset preview ?</source>
        <comment>64</comment>
        <translation>ПРИМЕЧАНИЕ: исходного целевого диска больше нет в приводе. Сбросить просмотр?</translation>
    </message>
    <message>
        <source>Error: There is not enough free size to create Glyphring image.</source>
        <comment>65</comment>
        <translation>Ошибка: недостаточно свободного места для создания изображения Glyphring.</translation>
    </message>
    <message>
        <source>Error: Target disc was finalized! Can not create Glyphring image.</source>
        <comment>66</comment>
        <translation>Ошибка: целевой диск финализирован! Невозможно создать изображение Glyphring.</translation>
    </message>
    <message>
        <source>Current media is not supported by Glyphring. Please reset your design.</source>
        <comment>67</comment>
        <translation>Текущий носитель не поддерживается Glyphring. Сбросьте свой макет.</translation>
    </message>
    <message>
        <source>Do you want to cancel the burning ?</source>
        <comment>68</comment>
        <translation>Отменить запись?</translation>
    </message>
    <message>
        <source>Label Design View</source>
        <comment>69</comment>
        <translation>Макет этикетки</translation>
    </message>
    <message>
        <source>&amp;OK</source>
        <comment>70</comment>
        <translation>&amp;ОК</translation>
    </message>
    <message>
        <source>Informed</source>
        <comment>71</comment>
        <translation>Понятно</translation>
    </message>
    <message>
        <source>Insert Image</source>
        <comment>72</comment>
        <translation>Вставить изображение</translation>
    </message>
    <message>
        <source>The full path of inserted image</source>
        <comment>73</comment>
        <translation>Полный путь к вставленному изображению</translation>
    </message>
    <message>
        <source>NOTE: Glyphring will close the disc,  and it cannot be modified or edited afterward</source>
        <comment>74</comment>
        <translation>ПРИМЕЧАНИЕ: Glyphring закроет диск, и после этого его нельзя будет изменить или отредактировать</translation>
    </message>
</context>
</TS>
