<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_TW" sourcelanguage="en">
<context>
    <name>LabelText</name>
    <message>
        <source>Enter your text here: </source>
        <comment>1</comment>
        <translation>請在此輸入文字： </translation>
    </message>
    <message>
        <source>Text Property</source>
        <comment>2</comment>
        <translation>文字屬性</translation>
    </message>
    <message>
        <source>Font</source>
        <comment>3</comment>
        <translation>字型</translation>
    </message>
    <message>
        <source>Bold</source>
        <comment>4</comment>
        <translation>粗體</translation>
    </message>
    <message>
        <source>Italic</source>
        <comment>5</comment>
        <translation>斜體</translation>
    </message>
    <message>
        <source>Underline</source>
        <comment>6</comment>
        <translation>底線</translation>
    </message>
    <message>
        <source>Inverse the text</source>
        <comment>7</comment>
        <translation>反轉文字</translation>
    </message>
    <message>
        <source>Font size</source>
        <comment>8</comment>
        <translation>字型大小</translation>
    </message>
    <message>
        <source>Layout Options</source>
        <comment>9</comment>
        <translation>版面配置選項</translation>
    </message>
    <message>
        <source>Stretch Text into a complete circle</source>
        <comment>10</comment>
        <translation>將文字延展成完整的圓環</translation>
    </message>
    <message>
        <source>Repeat</source>
        <comment>11</comment>
        <translation>重複</translation>
    </message>
    <message>
        <source>Please enter the number of repetition desired</source>
        <comment>12</comment>
        <translation>請輸入所需的重複次數</translation>
    </message>
    <message>
        <source>Finalize disc</source>
        <comment>13</comment>
        <translation>封閉光碟</translation>
    </message>
    <message>
        <source>Warning : Once a disc is finalized, you may not add data to this disc</source>
        <comment>14</comment>
        <translation>警告：光碟封閉後，將無法再寫入資料</translation>
    </message>
    <message>
        <source>Zoom</source>
        <comment>15</comment>
        <translation>縮放</translation>
    </message>
    <message>
        <source>Label Height</source>
        <comment>16</comment>
        <translation>標籤高度</translation>
    </message>
    <message>
        <source>Use the slide to adjust the label height you wish to create</source>
        <comment>17</comment>
        <translation>拖曳滑桿以調整要建立的標籤高度</translation>
    </message>
    <message>
        <source>Preview</source>
        <comment>18</comment>
        <translation>預覽</translation>
    </message>
    <message>
        <source>Use this slide to zoom in or out</source>
        <comment>19</comment>
        <translation>拖曳此滑桿以放大或縮小</translation>
    </message>
    <message>
        <source>The optimized scale for current screen resolution</source>
        <comment>20</comment>
        <translation>適合目前螢幕解析度的最佳比例</translation>
    </message>
    <message>
        <source>Disc status</source>
        <comment>21</comment>
        <translation>光碟狀態</translation>
    </message>
    <message>
        <source>Disc Capacity: </source>
        <comment>22</comment>
        <translation>光碟容量： </translation>
    </message>
    <message>
        <source>Spaces Used (Data): </source>
        <comment>23</comment>
        <translation>已使用空間（資料）： </translation>
    </message>
    <message>
        <source>Glyphring Image Size (estimate): </source>
        <comment>24</comment>
        <translation>Glyphring 影像大小（估計）： </translation>
    </message>
    <message>
        <source>Free Space Left (estimate): </source>
        <comment>25</comment>
        <translation>剩餘空間（估計）： </translation>
    </message>
    <message>
        <source>&amp;Cancel</source>
        <comment>26</comment>
        <translation>取消(&amp;C)</translation>
    </message>
    <message>
        <source>Exit from Glyphring Editor</source>
        <comment>27</comment>
        <translation>結束 Glyphring 編輯器</translation>
    </message>
    <message>
        <source>&amp;Burn</source>
        <comment>28</comment>
        <translation>燒錄(&amp;B)</translation>
    </message>
    <message>
        <source>Start Label burning</source>
        <comment>29</comment>
        <translation>開始燒錄標籤</translation>
    </message>
    <message>
        <source>Due to the CD-R dye material can only genarate limited contrast, Glyphring image may not be as clear as media!</source>
        <comment>30</comment>
        <translation>由於 CD-R 的染料只能產生有限的對比，Glyphring 影像可能不如其他媒體上的清晰！</translation>
    </message>
    <message>
        <source>Glyphring images can NOT be copied from disc to disc. To copy datas from a disc with Glyphring images, please extract data to your hard disc drive</source>
        <comment>31</comment>
        <translation>Glyphring 影像無法從一片光碟複製到另一片光碟。若要複製含有 Glyphring 影像之光碟上的資料，請先將資料擷取到硬碟</translation>
    </message>
    <message>
        <source>Reading file system...</source>
        <comment>32</comment>
        <translation>正在讀取檔案系統...</translation>
    </message>
    <message>
        <source>Closing previous session...</source>
        <comment>33</comment>
        <translation>正在關閉前一個工作階段...</translation>
    </message>
    <message>
        <source>Closing track/session ...</source>
        <comment>35</comment>
        <translation>正在關閉軌/工作階段 ...</translation>
    </message>
    <message>
        <source>Burning ...</source>
        <comment>36</comment>
        <translation>正在燒錄 ...</translation>
    </message>
    <message>
        <source>Burning was cancelled</source>
        <comment>37</comment>
        <translation>燒錄已取消</translation>
    </message>
    <message>
        <source>Please enter text for your label</source>
        <comment>47</comment>
        <translation>請輸入標籤文字</translation>
    </message>
    <message>
        <source>Label Size</source>
        <comment>48</comment>
        <translation>標籤大小</translation>
    </message>
    <message>
        <source>Please create Glyphring image first.</source>
        <comment>49</comment>
        <translation>請先建立 Glyphring 影像。</translation>
    </message>
    <message>
        <source>Preparing image for printing ...</source>
        <comment>50</comment>
        <translation>正在準備列印影像 ...</translation>
    </message>
    <message>
        <source>Eject Disc</source>
        <comment>51</comment>
        <translation>退出光碟</translation>
    </message>
    <message>
        <source>Error: Unable to set write parameter.</source>
        <comment>52</comment>
        <translation>錯誤：無法設定寫入參數。</translation>
    </message>
    <message>
        <source>Error: Device not ready.</source>
        <comment>53</comment>
        <translation>錯誤：裝置尚未就緒。</translation>
    </message>
    <message>
        <source>Error: Glyphring can NOT be the first session on the disc. Please write your data before creating labels.</source>
        <comment>54</comment>
        <translation>錯誤：Glyphring 不能是光碟上的第一個工作階段。請先寫入資料，再建立標籤。</translation>
    </message>
    <message>
        <source>Error: Read error.</source>
        <comment>55</comment>
        <translation>錯誤：讀取錯誤。</translation>
    </message>
    <message>
        <source>Error: Unable to write.</source>
        <comment>56</comment>
        <translation>錯誤：無法寫入。</translation>
    </message>
    <message>
        <source>Error: Write failure.</source>
        <comment>57</comment>
        <translation>錯誤：寫入失敗。</translation>
    </message>
    <message>
        <source>Do you want to quit editing?</source>
        <comment>61</comment>
        <translation>確定要結束編輯嗎？</translation>
    </message>
    <message>
        <source>Drive is not ready</source>
        <comment>62</comment>
        <translation>光碟機尚未就緒</translation>
    </message>
    <message>
        <source>Warning: No media detected, label setting will be reset.</source>
        <comment>63</comment>
        <translation>警告：未偵測到光碟，標籤設定將會重設。</translation>
    </message>
    <message>
        <source>NOTE: Original target disc is no longer present, reset preview ?</source>
        <comment>64</comment>
        <translation>注意：原本的目標光碟已不在光碟機中，是否重設預覽？</translation>
    </message>
    <message>
        <source>Error: There is not enough free size to create Glyphring image.</source>
        <comment>65</comment>
        <translation>錯誤：可用空間不足，無法建立 Glyphring 影像。</translation>
    </message>
    <message>
        <source>Error: Target disc was finalized! Can not create Glyphring image.</source>
        <comment>66</comment>
        <translation>錯誤：目標光碟已封閉！無法建立 Glyphring 影像。</translation>
    </message>
    <message>
        <source>Current media is not supported by Glyphring. Please reset your design.</source>
        <comment>67</comment>
        <translation>Glyphring 不支援目前的光碟。請重設您的設計。</translation>
    </message>
    <message>
        <source>Do you want to cancel the burning ?</source>
        <comment>68</comment>
        <translation>確定要取消燒錄嗎？</translation>
    </message>
    <message>
        <source>Label Design View</source>
        <comment>69</comment>
        <translation>標籤設計檢視</translation>
    </message>
    <message>
        <source>&amp;OK</source>
        <comment>70</comment>
        <translation>確定(&amp;O)</translation>
    </message>
    <message>
        <source>Informed</source>
        <comment>71</comment>
        <translation>我已了解</translation>
    </message>
    <message>
        <source>Insert Image</source>
        <comment>72</comment>
        <translation>插入圖片</translation>
    </message>
    <message>
        <source>The full path of inserted image</source>
        <comment>73</comment>
        <translation>所插入圖片的完整路徑</translation>
    </message>
    <message>
        <source>NOTE: Glyphring will close the disc,  and it cannot be modified or edited afterward</source>
        <comment>74</comment>
        <translation>注意：Glyphring 將會封閉光碟，之後無法再修改或編輯</translation>
    </message>
</context>
</TS>
