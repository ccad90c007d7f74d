// The captions of the windows that live for the whole run besides the main window: the camera
// set-up, the plane calibration, the image-processing settings and the tolerance window.
#include "captionsets.h"

namespace {
// clang-format off
const TCaptionRow AcquisitionDevice[] = {
    {"TAcquisitionDeviceForm", "TAcquisitionDeviceForm", "Caption", -1, {"CCD Setup", "CCD 設定", "CCD 设定", nullptr}},
    {"TAcquisitionDeviceForm", "gbAcqDeviceSetting", "Caption", -1, {"CCD Setting", "CCD 設定值", "CCD 设定值", nullptr}},
    {"TAcquisitionDeviceForm", "gbCamera2", "Caption", -1, {"CCD 1", "CCD 1", "CCD 1", nullptr}},
    {"TAcquisitionDeviceForm", "cbEnableCamera2", "Caption", -1, {"Enable CCD", "啟用 CCD", "启用 CCD", nullptr}},
    {"TAcquisitionDeviceForm", "rgSyncTypeCamera2", "Caption", -1, {"Sync Type", "同步方式", "同步方式", nullptr}},
    {"TAcquisitionDeviceForm", "rgCamera2ImageType", "Caption", -1, {"Image Type", "影像類型", "影像类型", nullptr}},
    {"TAcquisitionDeviceForm", "rgCamera2ImageType", "Items", 0, {"Color", "彩色", "彩色", nullptr}},
    {"TAcquisitionDeviceForm", "rgCamera2ImageType", "Items", 1, {"Grayscale", "灰階", "灰阶", nullptr}},
    {"TAcquisitionDeviceForm", "btnDefault", "Caption", -1, {"Reset", "重設", "重设", nullptr}},
    {"TAcquisitionDeviceForm", "btnClose", "Caption", -1, {"OK", "確定", "确定", nullptr}},
};
// The title is the one text of this window that the switch writes. The caption test counts exactly
// 1 row for it, so captioning another control here also means raising that count.
const TCaptionRow PlaneCab[] = {
    {"TPlaneCabForm", "TPlaneCabForm", "Caption", -1, {"Plane Calibration", "平面校正", "平面校正", nullptr}},
};
// Rows are matched by object name, and the numbers in those names follow no order: RadioButton7
// stands before RadioButton5, and GroupBox4 after GroupBox7. Check the name and not the position
// when changing a text. "Choice" serves both GroupBox2 and GroupBox5, one row each. The null
// fourth text makes the Traditional Chinese wording the design caption: for GroupBox1 the test
// asks for DesignCaptions and expects the same text as for language 1.
const TCaptionRow MeasureSetup[] = {
    {"TMeasureSetupForm", "TMeasureSetupForm", "Caption", -1, {"Image Process Configuration", "影像處理設定", "影像处理设定", nullptr}},
    {"TMeasureSetupForm", "GroupBox1", "Caption", -1, {"Noise Filter Control", "毛邊雜點控制", "毛边杂点控制", nullptr}},
    {"TMeasureSetupForm", "GroupBox2", "Caption", -1, {"Choice", "選擇", "选择", nullptr}},
    {"TMeasureSetupForm", "RadioButton3", "Caption", -1, {"Filter Noise Points", "過濾雜點", "过滤杂点", nullptr}},
    {"TMeasureSetupForm", "RadioButton4", "Caption", -1, {"Non Filter", "不過濾", "不过滤", nullptr}},
    {"TMeasureSetupForm", "Label19", "Caption", -1, {"Filter Difference", "過濾差值", "过滤差值", nullptr}},
    {"TMeasureSetupForm", "GroupBox3", "Caption", -1, {"Gray Scale Control", "灰度值控制", "灰度值控制", nullptr}},
    {"TMeasureSetupForm", "GroupBox5", "Caption", -1, {"Choice", "選擇", "选择", nullptr}},
    {"TMeasureSetupForm", "RadioButton7", "Caption", -1, {"Auto", "自動", "自动", nullptr}},
    {"TMeasureSetupForm", "RadioButton5", "Caption", -1, {"Manual", "手動", "手动", nullptr}},
    {"TMeasureSetupForm", "Label16", "Caption", -1, {"Manual Gray Scale", "手動灰度值", "手动灰度值", nullptr}},
    {"TMeasureSetupForm", "GroupBox6", "Caption", -1, {"The Measure of Area Control", "面積控制", "面积控制", nullptr}},
    {"TMeasureSetupForm", "Label15", "Caption", -1, {"The Measure of Area", "面積", "面积", nullptr}},
    {"TMeasureSetupForm", "GroupBox7", "Caption", -1, {"Sampling Control", "取樣點控制", "取样点控制", nullptr}},
    {"TMeasureSetupForm", "Label18", "Caption", -1, {"Sampling Rate", "取樣率", "取样率", nullptr}},
    {"TMeasureSetupForm", "GroupBox4", "Caption", -1, {"Sensitive Area", "邊界敏感範圍", "边界敏感范围", nullptr}},
    {"TMeasureSetupForm", "DetectSectionShow", "Caption", -1, {"Show Area", "顯示範圍", "显示范围", nullptr}},
    {"TMeasureSetupForm", "GroupBox8", "Caption", -1, {"Delay Time", "延遲時間", "延迟时间", nullptr}},
    {"TMeasureSetupForm", "DelayLabel", "Caption", -1, {"Medium", "中速", "中速", nullptr}},
    {"TMeasureSetupForm", "GroupBox9", "Caption", -1, {"Cross Line", "十字線", "十字线", nullptr}},
    {"TMeasureSetupForm", "RadioButton1", "Caption", -1, {"Line", "直線", "直线", nullptr}},
    {"TMeasureSetupForm", "RadioButton2", "Caption", -1, {"Dotted Line", "虛線", "虚线", nullptr}},
    {"TMeasureSetupForm", "GroupBox10", "Caption", -1, {"Cross Line color", "十字線顏色", "十字线颜色", nullptr}},
    {"TMeasureSetupForm", "RadioButton6", "Caption", -1, {"Red", "紅", "红", nullptr}},
    {"TMeasureSetupForm", "RadioButton8", "Caption", -1, {"Yellow", "黃", "黄", nullptr}},
    {"TMeasureSetupForm", "RadioButton9", "Caption", -1, {"Green", "綠", "绿", nullptr}},
    {"TMeasureSetupForm", "GroupBox11", "Caption", -1, {"Cross Line Function", "十字線功能", "十字线功能", nullptr}},
    {"TMeasureSetupForm", "CheckBox1", "Caption", -1, {"Scale Mark", "刻度標記", "刻度标记", nullptr}},
    {"TMeasureSetupForm", "CheckBox2", "Caption", -1, {"Edge Finder", "邊緣尋找", "边缘寻找", nullptr}},
    {"TMeasureSetupForm", "GroupBox12", "Caption", -1, {"Degree Limit", "角度限制", "角度限制", nullptr}},
    {"TMeasureSetupForm", "Label1", "Caption", -1, {"Degree", "角度", "角度", nullptr}},
    {"TMeasureSetupForm", "GroupBox13", "Caption", -1, {"Real Time Plot Resolution", "即時繪圖解析度", "即时绘图解析度", nullptr}},
    {"TMeasureSetupForm", "Button1", "Caption", -1, {"OK", "確定", "确定", nullptr}},
};
// A row may name a message-table slot after its texts, and a null text is then taken from that
// slot. PositionTbs gives its own English and Simplified texts, while Traditional comes from slot
// 2080, where the test expects the word with a space on either side. Label9 gives none, so all
// languages come from slot 1509, "Beyond Tolerance" in English. Slots are shared: rewording 582
// changes Label12, 14, 18, 22, 27 and 31 in every language, and the window title and Label8 in
// Chinese. The "Tbs" rows write hints, not captions.
const TCaptionRow Shape[] = {
    {"TShapeFm", "TShapeFm", "Caption", -1, {"Tolerance", nullptr, nullptr, nullptr}, 582},
    {"TShapeFm", "Btn_OK", "Caption", -1, {"OK", "確定", "确定", nullptr}},
    {"TShapeFm", "ContentTbs", "Hint", -1, {"Detail", "詳細內容", "详细内容", nullptr}},
    {"TShapeFm", "PositionTbs", "Hint", -1, {"Position Tolerance", nullptr, "位置度", nullptr}, 2080},
    {"TShapeFm", "Label2", "Caption", -1, {"Measure Value", "量測值", "量测值", nullptr}},
    {"TShapeFm", "Label3", "Caption", -1, {"Standard Value", "標準值", "标准值", nullptr}},
    {"TShapeFm", "Label4", "Caption", -1, {"Error", "誤差", "误差", nullptr}},
    {"TShapeFm", "Label6", "Caption", -1, {"Diameter Band", "直徑帶", "直径带", nullptr}},
    {"TShapeFm", "Label7", "Caption", -1, {"Measuring Tolerance", "量測公差", "量测公差", nullptr}},
    {"TShapeFm", "Label8", "Caption", -1, {"Tolerance", nullptr, nullptr, nullptr}, 582},
    {"TShapeFm", "Label9", "Caption", -1, {nullptr, nullptr, nullptr, nullptr}, 1509},
    {"TShapeFm", "StraightnessTbs", "Hint", -1, {nullptr, nullptr, nullptr, nullptr}, 8738},
    {"TShapeFm", "Label11", "Caption", -1, {nullptr, nullptr, nullptr, nullptr}, 8738},
    {"TShapeFm", "Label12", "Caption", -1, {nullptr, nullptr, nullptr, nullptr}, 582},
    {"TShapeFm", "Label13", "Caption", -1, {nullptr, nullptr, nullptr, nullptr}, 1509},
    {"TShapeFm", "ParallelismTbs", "Hint", -1, {"Parallelism", nullptr, "平行度", nullptr}, 2077},
    {"TShapeFm", "Label24", "Caption", -1, {"Reference Object", "參考物件", "参考物件", nullptr}},
    {"TShapeFm", "Label10", "Caption", -1, {"Parallelism", nullptr, "平行度", nullptr}, 2077},
    {"TShapeFm", "Label14", "Caption", -1, {nullptr, nullptr, nullptr, nullptr}, 582},
    {"TShapeFm", "Label15", "Caption", -1, {nullptr, nullptr, nullptr, nullptr}, 1509},
    {"TShapeFm", "AngularityTbs", "Hint", -1, {"Angularity", "傾斜度", "倾斜度", nullptr}},
    {"TShapeFm", "Label16", "Caption", -1, {"Reference Object", "參考物件", "参考物件", nullptr}},
    {"TShapeFm", "Label25", "Caption", -1, {"Angle", "角度", "角度", nullptr}},
    {"TShapeFm", "Label17", "Caption", -1, {"Angularity", "傾斜度", "倾斜度", nullptr}},
    {"TShapeFm", "Label18", "Caption", -1, {nullptr, nullptr, nullptr, nullptr}, 582},
    {"TShapeFm", "Label19", "Caption", -1, {nullptr, nullptr, nullptr, nullptr}, 1509},
    {"TShapeFm", "PerpendicularityTbs", "Hint", -1, {"Perpendicularity", nullptr, "垂直度", nullptr}, 2079},
    {"TShapeFm", "Label20", "Caption", -1, {"Reference Object", "參考物件", "参考物件", nullptr}},
    {"TShapeFm", "Label21", "Caption", -1, {"Perpendicularity", nullptr, "垂直度", nullptr}, 2079},
    {"TShapeFm", "Label22", "Caption", -1, {nullptr, nullptr, nullptr, nullptr}, 582},
    {"TShapeFm", "Label23", "Caption", -1, {nullptr, nullptr, nullptr, nullptr}, 1509},
    {"TShapeFm", "CircularityTbs", "Hint", -1, {"Roundness", "真圓度", "真圆度", nullptr}},
    {"TShapeFm", "Label26", "Caption", -1, {"Roundness", "真圓度", "真圆度", nullptr}},
    {"TShapeFm", "Label27", "Caption", -1, {nullptr, nullptr, nullptr, nullptr}, 582},
    {"TShapeFm", "Label28", "Caption", -1, {nullptr, nullptr, nullptr, nullptr}, 1509},
    {"TShapeFm", "ConcentricityTbs", "Hint", -1, {"Concentricity", nullptr, "同心度", nullptr}, 2081},
    {"TShapeFm", "Label29", "Caption", -1, {"Reference Object", "參考物件", "参考物件", nullptr}},
    {"TShapeFm", "Label30", "Caption", -1, {"Concentricity", nullptr, "同心度", nullptr}, 2081},
    {"TShapeFm", "Label31", "Caption", -1, {nullptr, nullptr, nullptr, nullptr}, 582},
    {"TShapeFm", "Label32", "Caption", -1, {nullptr, nullptr, nullptr, nullptr}, 1509},
};
// clang-format on
} // namespace

// Ten rows, the count the caption test holds for this window. The image-type group needs three of
// them: its caption and the items 0 "Color" and 1 "Grayscale". "CCD 1" reads the same in all three
// languages, which the test accepts only because that text is on its list of meant exceptions;
// another untranslated text would have to be listed there too.
std::span<const TCaptionRow> AcquisitionDeviceCaptionRows() { return AcquisitionDevice; }
// A set of one row goes out as a span like the others, so callers loop over it in the same way.
std::span<const TCaptionRow> PlaneCabCaptionRows() { return PlaneCab; }
// The test counts 33 rows here and adds them to a total of 566 over seven windows. A row added to
// or removed from this set has to be followed in both numbers.
std::span<const TCaptionRow> MeasureSetupCaptionRows() { return MeasureSetup; }
// These rows cannot be shown by reading their texts directly, since many are null and stand for a
// message-table slot. CaptionText resolves them for the language asked for: the test gets " 直线度 "
// for StraightnessTbs in language 2 without switching the global table first. The row count held
// by the test is 40.
std::span<const TCaptionRow> ShapeCaptionRows() { return Shape; }
