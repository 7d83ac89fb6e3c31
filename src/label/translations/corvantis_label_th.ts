<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="th" sourcelanguage="en">
<context>
    <name>LabelText</name>
    <message>
        <source>Enter your text here: </source>
        <comment>1</comment>
        <translation>ป้อนข้อความของคุณที่นี่: </translation>
    </message>
    <message>
        <source>Text Property</source>
        <comment>2</comment>
        <translation>คุณสมบัติข้อความ</translation>
    </message>
    <message>
        <source>Font</source>
        <comment>3</comment>
        <translation>แบบอักษร</translation>
    </message>
    <message>
        <source>Bold</source>
        <comment>4</comment>
        <translation>ตัวหนา</translation>
    </message>
    <message>
        <source>Italic</source>
        <comment>5</comment>
        <translation>ตัวเอียง</translation>
    </message>
    <message>
        <source>Underline</source>
        <comment>6</comment>
        <translation>ขีดเส้นใต้</translation>
    </message>
    <message>
        <source>Inverse the text</source>
        <comment>7</comment>
        <translation>กลับสีข้อความ</translation>
    </message>
    <message>
        <source>Font size</source>
        <comment>8</comment>
        <translation>ขนาดแบบอักษร</translation>
    </message>
    <message>
        <source>Layout Options</source>
        <comment>9</comment>
        <translation>ตัวเลือกการจัดวาง</translation>
    </message>
    <message>
        <source>Stretch Text into a complete circle</source>
        <comment>10</comment>
        <translation>ยืดข้อความให้เต็มวงกลม</translation>
    </message>
    <message>
        <source>Repeat</source>
        <comment>11</comment>
        <translation>ทำซ้ำ</translation>
    </message>
    <message>
        <source>Please enter the number of repetition desired</source>
        <comment>12</comment>
        <translation>โปรดป้อนจำนวนครั้งที่ต้องการให้ทำซ้ำ</translation>
    </message>
    <message>
        <source>Finalize disc</source>
        <comment>13</comment>
        <translation>ปิดแผ่นดิสก์</translation>
    </message>
    <message>
        <source>Warning : Once a disc is finalized, you may not add data to this disc</source>
        <comment>14</comment>
        <translation>คำเตือน: เมื่อปิดแผ่นดิสก์แล้ว คุณจะไม่สามารถเพิ่มข้อมูลลงในแผ่นนี้ได้อีก</translation>
    </message>
    <message>
        <source>Zoom</source>
        <comment>15</comment>
        <translation>ย่อ/ขยาย</translation>
    </message>
    <message>
        <source>Label Height</source>
        <comment>16</comment>
        <translation>ความสูงของฉลาก</translation>
    </message>
    <message>
        <source>Use the slide to adjust the label height you wish to create</source>
        <comment>17</comment>
        <translation>ใช้แถบเลื่อนเพื่อปรับความสูงของฉลากที่คุณต้องการสร้าง</translation>
    </message>
    <message>
        <source>Preview</source>
        <comment>18</comment>
        <translation>ตัวอย่าง</translation>
    </message>
    <message>
        <source>Use this slide to zoom in or out</source>
        <comment>19</comment>
        <translation>ใช้แถบเลื่อนนี้เพื่อขยายหรือย่อ</translation>
    </message>
    <message>
        <source>The optimized scale for current screen resolution</source>
        <comment>20</comment>
        <translation>มาตราส่วนที่เหมาะสมที่สุดสำหรับความละเอียดหน้าจอปัจจุบัน</translation>
    </message>
    <message>
        <source>Disc status</source>
        <comment>21</comment>
        <translation>สถานะแผ่นดิสก์</translation>
    </message>
    <message>
        <source>Disc Capacity: </source>
        <comment>22</comment>
        <translation>ความจุของแผ่นดิสก์: </translation>
    </message>
    <message>
        <source>Spaces Used (Data): </source>
        <comment>23</comment>
        <translation>พื้นที่ที่ใช้ (ข้อมูล): </translation>
    </message>
    <message>
        <source>Glyphring Image Size (estimate): </source>
        <comment>24</comment>
        <translation>ขนาดภาพ Glyphring (โดยประมาณ): </translation>
    </message>
    <message>
        <source>Free Space Left (estimate): </source>
        <comment>25</comment>
        <translation>พื้นที่ว่างที่เหลือ (โดยประมาณ): </translation>
    </message>
    <message>
        <source>&amp;Cancel</source>
        <comment>26</comment>
        <translation>ยกเลิก(&amp;C)</translation>
    </message>
    <message>
        <source>Exit from Glyphring Editor</source>
        <comment>27</comment>
        <translation>ออกจากโปรแกรมแก้ไข Glyphring</translation>
    </message>
    <message>
        <source>&amp;Burn</source>
        <comment>28</comment>
        <translation>เบิร์น(&amp;B)</translation>
    </message>
    <message>
        <source>Start Label burning</source>
        <comment>29</comment>
        <translation>เริ่มเบิร์นฉลาก</translation>
    </message>
    <message>
        <source>Due to the CD-R dye material can only genarate limited contrast, Glyphring image may not be as clear as media!</source>
        <comment>30</comment>
        <translation>เนื่องจากสีย้อมของแผ่น CD-R ให้ความเปรียบต่างได้จำกัด ภาพ Glyphring จึงอาจไม่คมชัดเท่ากับบนสื่ออื่น!</translation>
    </message>
    <message>
        <source>Glyphring images can NOT be copied from disc to disc. To copy datas from a disc with Glyphring images, please extract data to your hard disc drive</source>
        <comment>31</comment>
        <translation>ไม่สามารถคัดลอกภาพ Glyphring จากแผ่นหนึ่งไปยังอีกแผ่นหนึ่งได้ หากต้องการคัดลอกข้อมูลจากแผ่นที่มีภาพ Glyphring โปรดแยกข้อมูลไปไว้ในฮาร์ดดิสก์ของคุณก่อน</translation>
    </message>
    <message>
        <source>Reading file system...</source>
        <comment>32</comment>
        <translation>กำลังอ่านระบบไฟล์...</translation>
    </message>
    <message>
        <source>Closing previous session...</source>
        <comment>33</comment>
        <translation>กำลังปิดเซสชันก่อนหน้า...</translation>
    </message>
    <message>
        <source>Closing track/session ...</source>
        <comment>35</comment>
        <translation>กำลังปิดแทร็ก/เซสชัน ...</translation>
    </message>
    <message>
        <source>Burning ...</source>
        <comment>36</comment>
        <translation>กำลังเบิร์น ...</translation>
    </message>
    <message>
        <source>Burning was cancelled</source>
        <comment>37</comment>
        <translation>ยกเลิกการเบิร์นแล้ว</translation>
    </message>
    <message>
        <source>Please enter text for your label</source>
        <comment>47</comment>
        <translation>โปรดป้อนข้อความสำหรับฉลากของคุณ</translation>
    </message>
    <message>
        <source>Label Size</source>
        <comment>48</comment>
        <translation>ขนาดฉลาก</translation>
    </message>
    <message>
        <source>Please create Glyphring image first.</source>
        <comment>49</comment>
        <translation>โปรดสร้างภาพ Glyphring ก่อน</translation>
    </message>
    <message>
        <source>Preparing image for printing ...</source>
        <comment>50</comment>
        <translation>กำลังเตรียมภาพสำหรับการพิมพ์ ...</translation>
    </message>
    <message>
        <source>Eject Disc</source>
        <comment>51</comment>
        <translation>นำแผ่นออก</translation>
    </message>
    <message>
        <source>Error: Unable to set write parameter.</source>
        <comment>52</comment>
        <translation>ข้อผิดพลาด: ไม่สามารถตั้งค่าพารามิเตอร์การเขียนได้</translation>
    </message>
    <message>
        <source>Error: Device not ready.</source>
        <comment>53</comment>
        <translation>ข้อผิดพลาด: อุปกรณ์ยังไม่พร้อม</translation>
    </message>
    <message>
        <source>Error: Glyphring can NOT be the first session on the disc. Please write your data before creating labels.</source>
        <comment>54</comment>
        <translation>ข้อผิดพลาด: Glyphring ไม่สามารถเป็นเซสชันแรกบนแผ่นได้ โปรดเขียนข้อมูลของคุณก่อนสร้างฉลาก</translation>
    </message>
    <message>
        <source>Error: Read error.</source>
        <comment>55</comment>
        <translation>ข้อผิดพลาด: การอ่านผิดพลาด</translation>
    </message>
    <message>
        <source>Error: Unable to write.</source>
        <comment>56</comment>
        <translation>ข้อผิดพลาด: ไม่สามารถเขียนได้</translation>
    </message>
    <message>
        <source>Error: Write failure.</source>
        <comment>57</comment>
        <translation>ข้อผิดพลาด: การเขียนล้มเหลว</translation>
    </message>
    <message>
        <source>Do you want to quit editing?</source>
        <comment>61</comment>
        <translation>คุณต้องการเลิกแก้ไขหรือไม่?</translation>
    </message>
    <message>
        <source>Drive is not ready</source>
        <comment>62</comment>
        <translation>ไดรฟ์ยังไม่พร้อม</translation>
    </message>
    <message>
        <source>Warning: No media detected, label setting will be reset.</source>
        <comment>63</comment>
        <translation>คำเตือน: ไม่พบสื่อ การตั้งค่าฉลากจะถูกรีเซ็ต</translation>
    </message>
    <message>
        <source>NOTE: Original target disc is no longer present, reset preview ?</source>
        <comment>64</comment>
        <translation>หมายเหตุ: ไม่พบแผ่นเป้าหมายเดิมแล้ว ต้องการรีเซ็ตตัวอย่างหรือไม่?</translation>
    </message>
    <message>
        <source>Error: There is not enough free size to create Glyphring image.</source>
        <comment>65</comment>
        <translation>ข้อผิดพลาด: พื้นที่ว่างไม่เพียงพอสำหรับสร้างภาพ Glyphring</translation>
    </message>
    <message>
        <source>Error: Target disc was finalized! Can not create Glyphring image.</source>
        <comment>66</comment>
        <translation>ข้อผิดพลาด: แผ่นเป้าหมายถูกปิดแล้ว! ไม่สามารถสร้างภาพ Glyphring ได้</translation>
    </message>
    <message>
        <source>Current media is not supported by Glyphring. Please reset your design.</source>
        <comment>67</comment>
        <translation>Glyphring ไม่รองรับสื่อปัจจุบัน โปรดรีเซ็ตการออกแบบของคุณ</translation>
    </message>
    <message>
        <source>Do you want to cancel the burning ?</source>
        <comment>68</comment>
        <translation>คุณต้องการยกเลิกการเบิร์นหรือไม่?</translation>
    </message>
    <message>
        <source>Label Design View</source>
        <comment>69</comment>
        <translation>มุมมองการออกแบบฉลาก</translation>
    </message>
    <message>
        <source>&amp;OK</source>
        <comment>70</comment>
        <translation>ตกลง(&amp;O)</translation>
    </message>
    <message>
        <source>Informed</source>
        <comment>71</comment>
        <translation>รับทราบแล้ว</translation>
    </message>
    <message>
        <source>Insert Image</source>
        <comment>72</comment>
        <translation>แทรกรูปภาพ</translation>
    </message>
    <message>
        <source>The full path of inserted image</source>
        <comment>73</comment>
        <translation>พาธแบบเต็มของรูปภาพที่แทรก</translation>
    </message>
    <message>
        <source>NOTE: Glyphring will close the disc,  and it cannot be modified or edited afterward</source>
        <comment>74</comment>
        <translation>หมายเหตุ: Glyphring จะปิดแผ่นดิสก์ และจะไม่สามารถแก้ไขหรือเปลี่ยนแปลงได้ในภายหลัง</translation>
    </message>
</context>
</TS>
