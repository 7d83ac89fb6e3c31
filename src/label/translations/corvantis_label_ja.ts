<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ja" sourcelanguage="en">
<context>
    <name>LabelText</name>
    <message>
        <source>Enter your text here: </source>
        <comment>1</comment>
        <translation>ここにテキストを入力してください： </translation>
    </message>
    <message>
        <source>Text Property</source>
        <comment>2</comment>
        <translation>テキストのプロパティ</translation>
    </message>
    <message>
        <source>Font</source>
        <comment>3</comment>
        <translation>フォント</translation>
    </message>
    <message>
        <source>Bold</source>
        <comment>4</comment>
        <translation>太字</translation>
    </message>
    <message>
        <source>Italic</source>
        <comment>5</comment>
        <translation>斜体</translation>
    </message>
    <message>
        <source>Underline</source>
        <comment>6</comment>
        <translation>下線</translation>
    </message>
    <message>
        <source>Inverse the text</source>
        <comment>7</comment>
        <translation>テキストを反転</translation>
    </message>
    <message>
        <source>Font size</source>
        <comment>8</comment>
        <translation>フォント サイズ</translation>
    </message>
    <message>
        <source>Layout Options</source>
        <comment>9</comment>
        <translation>レイアウト オプション</translation>
    </message>
    <message>
        <source>Stretch Text into a complete circle</source>
        <comment>10</comment>
        <translation>テキストを円周全体に引き伸ばす</translation>
    </message>
    <message>
        <source>Repeat</source>
        <comment>11</comment>
        <translation>繰り返し</translation>
    </message>
    <message>
        <source>Please enter the number of repetition desired</source>
        <comment>12</comment>
        <translation>繰り返しの回数を入力してください</translation>
    </message>
    <message>
        <source>Finalize disc</source>
        <comment>13</comment>
        <translation>ディスクをファイナライズ</translation>
    </message>
    <message>
        <source>Warning : Once a disc is finalized, you may not add data to this disc</source>
        <comment>14</comment>
        <translation>警告: ディスクをファイナライズすると、このディスクにはデータを追加できなくなります</translation>
    </message>
    <message>
        <source>Zoom</source>
        <comment>15</comment>
        <translation>ズーム</translation>
    </message>
    <message>
        <source>Label Height</source>
        <comment>16</comment>
        <translation>ラベルの高さ</translation>
    </message>
    <message>
        <source>Use the slide to adjust the label height you wish to create</source>
        <comment>17</comment>
        <translation>スライダーで作成するラベルの高さを調整します</translation>
    </message>
    <message>
        <source>Preview</source>
        <comment>18</comment>
        <translation>プレビュー</translation>
    </message>
    <message>
        <source>Use this slide to zoom in or out</source>
        <comment>19</comment>
        <translation>このスライダーで拡大・縮小します</translation>
    </message>
    <message>
        <source>The optimized scale for current screen resolution</source>
        <comment>20</comment>
        <translation>現在の画面解像度に最適な倍率</translation>
    </message>
    <message>
        <source>Disc status</source>
        <comment>21</comment>
        <translation>ディスクの状態</translation>
    </message>
    <message>
        <source>Disc Capacity: </source>
        <comment>22</comment>
        <translation>ディスク容量: </translation>
    </message>
    <message>
        <source>Spaces Used (Data): </source>
        <comment>23</comment>
        <translation>使用済み領域 (データ): </translation>
    </message>
    <message>
        <source>Glyphring Image Size (estimate): </source>
        <comment>24</comment>
        <translation>Glyphring イメージ サイズ (推定): </translation>
    </message>
    <message>
        <source>Free Space Left (estimate): </source>
        <comment>25</comment>
        <translation>空き領域 (推定): </translation>
    </message>
    <message>
        <source>&amp;Cancel</source>
        <comment>26</comment>
        <translation>キャンセル(&amp;C)</translation>
    </message>
    <message>
        <source>Exit from Glyphring Editor</source>
        <comment>27</comment>
        <translation>Glyphring エディタを終了します</translation>
    </message>
    <message>
        <source>&amp;Burn</source>
        <comment>28</comment>
        <translation>書き込み(&amp;B)</translation>
    </message>
    <message>
        <source>Start Label burning</source>
        <comment>29</comment>
        <translation>ラベルの書き込みを開始します</translation>
    </message>
    <message>
        <source>Due to the CD-R dye material can only genarate limited contrast, Glyphring image may not be as clear as media!</source>
        <comment>30</comment>
        <translation>CD-R の色素では限られたコントラストしか得られないため、Glyphring イメージは他のメディアほど鮮明にならない場合があります！</translation>
    </message>
    <message>
        <source>Glyphring images can NOT be copied from disc to disc. To copy datas from a disc with Glyphring images, please extract data to your hard disc drive</source>
        <comment>31</comment>
        <translation>Glyphring イメージはディスクからディスクへコピーできません。Glyphring イメージのあるディスクからデータをコピーするには、データをハード ディスクに取り出してください</translation>
    </message>
    <message>
        <source>Reading file system...</source>
        <comment>32</comment>
        <translation>ファイル システムを読み込んでいます...</translation>
    </message>
    <message>
        <source>Closing previous session...</source>
        <comment>33</comment>
        <translation>前のセッションをクローズしています...</translation>
    </message>
    <message>
        <source>Closing track/session ...</source>
        <comment>35</comment>
        <translation>トラック/セッションをクローズしています ...</translation>
    </message>
    <message>
        <source>Burning ...</source>
        <comment>36</comment>
        <translation>書き込み中 ...</translation>
    </message>
    <message>
        <source>Burning was cancelled</source>
        <comment>37</comment>
        <translation>書き込みはキャンセルされました</translation>
    </message>
    <message>
        <source>Please enter text for your label</source>
        <comment>47</comment>
        <translation>ラベルのテキストを入力してください</translation>
    </message>
    <message>
        <source>Label Size</source>
        <comment>48</comment>
        <translation>ラベル サイズ</translation>
    </message>
    <message>
        <source>Please create Glyphring image first.</source>
        <comment>49</comment>
        <translation>先に Glyphring イメージを作成してください。</translation>
    </message>
    <message>
        <source>Preparing image for printing ...</source>
        <comment>50</comment>
        <translation>印刷用のイメージを準備しています ...</translation>
    </message>
    <message>
        <source>Eject Disc</source>
        <comment>51</comment>
        <translation>ディスクの取り出し</translation>
    </message>
    <message>
        <source>Error: Unable to set write parameter.</source>
        <comment>52</comment>
        <translation>エラー: 書き込みパラメータを設定できません。</translation>
    </message>
    <message>
        <source>Error: Device not ready.</source>
        <comment>53</comment>
        <translation>エラー: デバイスの準備ができていません。</translation>
    </message>
    <message>
        <source>Error: Glyphring can NOT be the first session on the disc. Please write your data before creating labels.</source>
        <comment>54</comment>
        <translation>エラー: Glyphring をディスクの最初のセッションにすることはできません。ラベルを作成する前にデータを書き込んでください。</translation>
    </message>
    <message>
        <source>Error: Read error.</source>
        <comment>55</comment>
        <translation>エラー: 読み込みエラーです。</translation>
    </message>
    <message>
        <source>Error: Unable to write.</source>
        <comment>56</comment>
        <translation>エラー: 書き込みできません。</translation>
    </message>
    <message>
        <source>Error: Write failure.</source>
        <comment>57</comment>
        <translation>エラー: 書き込みに失敗しました。</translation>
    </message>
    <message>
        <source>Do you want to quit editing?</source>
        <comment>61</comment>
        <translation>編集を終了しますか?</translation>
    </message>
    <message>
        <source>Drive is not ready</source>
        <comment>62</comment>
        <translation>ドライブの準備ができていません</translation>
    </message>
    <message>
        <source>Warning: No media detected, label setting will be reset.</source>
        <comment>63</comment>
        <translation>警告: メディアが検出されません。ラベルの設定はリセットされます。</translation>
    </message>
    <message>
        <source>NOTE: Original target disc is no longer present, reset preview ?</source>
        <comment>64</comment>
        <translation>注意: 元の書き込み先ディスクが見つかりません。プレビューをリセットしますか?</translation>
    </message>
    <message>
        <source>Error: There is not enough free size to create Glyphring image.</source>
        <comment>65</comment>
        <translation>エラー: Glyphring イメージを作成するための空き容量が足りません。</translation>
    </message>
    <message>
        <source>Error: Target disc was finalized! Can not create Glyphring image.</source>
        <comment>66</comment>
        <translation>エラー: 書き込み先ディスクはファイナライズされています。Glyphring イメージを作成できません。</translation>
    </message>
    <message>
        <source>Current media is not supported by Glyphring. Please reset your design.</source>
        <comment>67</comment>
        <translation>現在のメディアは Glyphring に対応していません。デザインをリセットしてください。</translation>
    </message>
    <message>
        <source>Do you want to cancel the burning ?</source>
        <comment>68</comment>
        <translation>書き込みをキャンセルしますか?</translation>
    </message>
    <message>
        <source>Label Design View</source>
        <comment>69</comment>
        <translation>ラベル デザイン ビュー</translation>
    </message>
    <message>
        <source>&amp;OK</source>
        <comment>70</comment>
        <translation>OK(&amp;O)</translation>
    </message>
    <message>
        <source>Informed</source>
        <comment>71</comment>
        <translation>確認しました</translation>
    </message>
    <message>
        <source>Insert Image</source>
        <comment>72</comment>
        <translation>画像の挿入</translation>
    </message>
    <message>
        <source>The full path of inserted image</source>
        <comment>73</comment>
        <translation>挿入した画像のフル パス</translation>
    </message>
    <message>
        <source>NOTE: Glyphring will close the disc,  and it cannot be modified or edited afterward</source>
        <comment>74</comment>
        <translation>注意: Glyphring はディスクをクローズします。以後、変更や編集はできません</translation>
    </message>
</context>
</TS>
