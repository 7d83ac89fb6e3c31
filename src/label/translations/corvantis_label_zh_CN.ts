<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN" sourcelanguage="en">
<context>
    <name>LabelText</name>
    <message>
        <source>Enter your text here: </source>
        <comment>1</comment>
        <translation>请在此输入文字： </translation>
    </message>
    <message>
        <source>Text Property</source>
        <comment>2</comment>
        <translation>文字属性</translation>
    </message>
    <message>
        <source>Font</source>
        <comment>3</comment>
        <translation>字体</translation>
    </message>
    <message>
        <source>Bold</source>
        <comment>4</comment>
        <translation>粗体</translation>
    </message>
    <message>
        <source>Italic</source>
        <comment>5</comment>
        <translation>斜体</translation>
    </message>
    <message>
        <source>Underline</source>
        <comment>6</comment>
        <translation>下划线</translation>
    </message>
    <message>
        <source>Inverse the text</source>
        <comment>7</comment>
        <translation>反转文字</translation>
    </message>
    <message>
        <source>Font size</source>
        <comment>8</comment>
        <translation>字号</translation>
    </message>
    <message>
        <source>Layout Options</source>
        <comment>9</comment>
        <translation>布局选项</translation>
    </message>
    <message>
        <source>Stretch Text into a complete circle</source>
        <comment>10</comment>
        <translation>将文字拉伸成完整的圆环</translation>
    </message>
    <message>
        <source>Repeat</source>
        <comment>11</comment>
        <translation>重复</translation>
    </message>
    <message>
        <source>Please enter the number of repetition desired</source>
        <comment>12</comment>
        <translation>请输入所需的重复次数</translation>
    </message>
    <message>
        <source>Finalize disc</source>
        <comment>13</comment>
        <translation>终结光盘</translation>
    </message>
    <message>
        <source>Warning : Once a disc is finalized, you may not add data to this disc</source>
        <comment>14</comment>
        <translation>警告：光盘终结后，将无法再向其中添加数据</translation>
    </message>
    <message>
        <source>Zoom</source>
        <comment>15</comment>
        <translation>缩放</translation>
    </message>
    <message>
        <source>Label Height</source>
        <comment>16</comment>
        <translation>标签高度</translation>
    </message>
    <message>
        <source>Use the slide to adjust the label height you wish to create</source>
        <comment>17</comment>
        <translation>拖动滑块以调整要创建的标签高度</translation>
    </message>
    <message>
        <source>Preview</source>
        <comment>18</comment>
        <translation>预览</translation>
    </message>
    <message>
        <source>Use this slide to zoom in or out</source>
        <comment>19</comment>
        <translation>拖动此滑块以放大或缩小</translation>
    </message>
    <message>
        <source>The optimized scale for current screen resolution</source>
        <comment>20</comment>
        <translation>适合当前屏幕分辨率的最佳比例</translation>
    </message>
    <message>
        <source>Disc status</source>
        <comment>21</comment>
        <translation>光盘状态</translation>
    </message>
    <message>
        <source>Disc Capacity: </source>
        <comment>22</comment>
        <translation>光盘容量： </translation>
    </message>
    <message>
        <source>Spaces Used (Data): </source>
        <comment>23</comment>
        <translation>已用空间（数据）： </translation>
    </message>
    <message>
        <source>Glyphring Image Size (estimate): </source>
        <comment>24</comment>
        <translation>Glyphring 图像大小（估计）： </translation>
    </message>
    <message>
        <source>Free Space Left (estimate): </source>
        <comment>25</comment>
        <translation>剩余空间（估计）： </translation>
    </message>
    <message>
        <source>&amp;Cancel</source>
        <comment>26</comment>
        <translation>取消(&amp;C)</translation>
    </message>
    <message>
        <source>Exit from Glyphring Editor</source>
        <comment>27</comment>
        <translation>退出 Glyphring 编辑器</translation>
    </message>
    <message>
        <source>&amp;Burn</source>
        <comment>28</comment>
        <translation>刻录(&amp;B)</translation>
    </message>
    <message>
        <source>Start Label burning</source>
        <comment>29</comment>
        <translation>开始刻录标签</translation>
    </message>
    <message>
        <source>Due to the CD-R dye material can only genarate limited contrast, Glyphring image may not be as clear as media!</source>
        <comment>30</comment>
        <translation>由于 CD-R 的染料只能产生有限的对比度，Glyphring 图像可能不如其他介质上的清晰！</translation>
    </message>
    <message>
        <source>Glyphring images can NOT be copied from disc to disc. To copy datas from a disc with Glyphring images, please extract data to your hard disc drive</source>
        <comment>31</comment>
        <translation>Glyphring 图像无法在光盘之间复制。若要复制带有 Glyphring 图像的光盘上的数据，请先将数据提取到硬盘中</translation>
    </message>
    <message>
        <source>Reading file system...</source>
        <comment>32</comment>
        <translation>正在读取文件系统...</translation>
    </message>
    <message>
        <source>Closing previous session...</source>
        <comment>33</comment>
        <translation>正在关闭上一个会话...</translation>
    </message>
    <message>
        <source>Closing track/session ...</source>
        <comment>35</comment>
        <translation>正在关闭轨道/会话 ...</translation>
    </message>
    <message>
        <source>Burning ...</source>
        <comment>36</comment>
        <translation>正在刻录 ...</translation>
    </message>
    <message>
        <source>Burning was cancelled</source>
        <comment>37</comment>
        <translation>刻录已取消</translation>
    </message>
    <message>
        <source>Please enter text for your label</source>
        <comment>47</comment>
        <translation>请输入标签文字</translation>
    </message>
    <message>
        <source>Label Size</source>
        <comment>48</comment>
        <translation>标签尺寸</translation>
    </message>
    <message>
        <source>Please create Glyphring image first.</source>
        <comment>49</comment>
        <translation>请先创建 Glyphring 图像。</translation>
    </message>
    <message>
        <source>Preparing image for printing ...</source>
        <comment>50</comment>
        <translation>正在准备打印图像 ...</translation>
    </message>
    <message>
        <source>Eject Disc</source>
        <comment>51</comment>
        <translation>弹出光盘</translation>
    </message>
    <message>
        <source>Error: Unable to set write parameter.</source>
        <comment>52</comment>
        <translation>错误：无法设置写入参数。</translation>
    </message>
    <message>
        <source>Error: Device not ready.</source>
        <comment>53</comment>
        <translation>错误：设备未就绪。</translation>
    </message>
    <message>
        <source>Error: Glyphring can NOT be the first session on the disc. Please write your data before creating labels.</source>
        <comment>54</comment>
        <translation>错误：Glyphring 不能作为光盘上的第一个会话。请先写入数据，再创建标签。</translation>
    </message>
    <message>
        <source>Error: Read error.</source>
        <comment>55</comment>
        <translation>错误：读取错误。</translation>
    </message>
    <message>
        <source>Error: Unable to write.</source>
        <comment>56</comment>
        <translation>错误：无法写入。</translation>
    </message>
    <message>
        <source>Error: Write failure.</source>
        <comment>57</comment>
        <translation>错误：写入失败。</translation>
    </message>
    <message>
        <source>Do you want to quit editing?</source>
        <comment>61</comment>
        <translation>确定要退出编辑吗？</translation>
    </message>
    <message>
        <source>Drive is not ready</source>
        <comment>62</comment>
        <translation>驱动器未就绪</translation>
    </message>
    <message>
        <source>Warning: No media detected, label setting will be reset.</source>
        <comment>63</comment>
        <translation>警告：未检测到光盘，标签设置将被重置。</translation>
    </message>
    <message>
        <source>NOTE: Original target disc is no longer present, reset preview ?</source>
        <comment>64</comment>
        <translation>注意：原目标光盘已不在驱动器中，是否重置预览？</translation>
    </message>
    <message>
        <source>Error: There is not enough free size to create Glyphring image.</source>
        <comment>65</comment>
        <translation>错误：剩余空间不足，无法创建 Glyphring 图像。</translation>
    </message>
    <message>
        <source>Error: Target disc was finalized! Can not create Glyphring image.</source>
        <comment>66</comment>
        <translation>错误：目标光盘已终结！无法创建 Glyphring 图像。</translation>
    </message>
    <message>
        <source>Current media is not supported by Glyphring. Please reset your design.</source>
        <comment>67</comment>
        <translation>Glyphring 不支持当前光盘。请重置您的设计。</translation>
    </message>
    <message>
        <source>Do you want to cancel the burning ?</source>
        <comment>68</comment>
        <translation>确定要取消刻录吗？</translation>
    </message>
    <message>
        <source>Label Design View</source>
        <comment>69</comment>
        <translation>标签设计视图</translation>
    </message>
    <message>
        <source>&amp;OK</source>
        <comment>70</comment>
        <translation>确定(&amp;O)</translation>
    </message>
    <message>
        <source>Informed</source>
        <comment>71</comment>
        <translation>我已知晓</translation>
    </message>
    <message>
        <source>Insert Image</source>
        <comment>72</comment>
        <translation>插入图片</translation>
    </message>
    <message>
        <source>The full path of inserted image</source>
        <comment>73</comment>
        <translation>所插入图片的完整路径</translation>
    </message>
    <message>
        <source>NOTE: Glyphring will close the disc,  and it cannot be modified or edited afterward</source>
        <comment>74</comment>
        <translation>注意：Glyphring 将关闭光盘，之后将无法再修改或编辑</translation>
    </message>
</context>
</TS>
