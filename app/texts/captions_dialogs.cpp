// The captions of the small dialogs.
#include "captionsets.h"

namespace {
// clang-format off
const TCaptionRow Digits[] = {
    {"TMethodSetUpFm", "TMethodSetUpFm", "Caption", -1, {"Digit after Dot", "小數點後位數設定", "小数点后位数设定", "Digit after Dot"}},
    {"TMethodSetUpFm", "lbNoDRO", "Caption", -1, {"Digit after Dot", "小數點後位數", "小数点后位数", "Digit after Dot"}},
    {"TMethodSetUpFm", "btnOK", "Caption", -1, {"OK", "確定", "确定", "OK"}},
    {"TMethodSetUpFm", "btnCancel", "Caption", -1, {"Cancel", "取消", "取消", "Cancel"}},
};
// Three buttons carry the same "Input" texts, yet each has its own row, because a row addresses
// one control by its window, object, property and item. A change of wording has to be made in all
// three.
const TCaptionRow ManualInput[] = {
    {"TManualInput", "TManualInput", "Caption", -1, {"Manual Input", "手動輸入", "手动输入", "Manual Input"}},
    {"TManualInput", "GroupBox1", "Caption", -1, {"Point Input", "點輸入", "点输入", "Point Input"}},
    {"TManualInput", "GroupBox2", "Caption", -1, {"Line Input", "線輸入", "线输入", "Line Input"}},
    {"TManualInput", "GroupBox3", "Caption", -1, {"Circle Input", "圓輸入", "圆输入", "Circle Input"}},
    {"TManualInput", "Button1", "Caption", -1, {"Input", "輸入", "输入", "Input"}},
    {"TManualInput", "Button2", "Caption", -1, {"Input", "輸入", "输入", "Input"}},
    {"TManualInput", "Button3", "Caption", -1, {"Input", "輸入", "输入", "Input"}},
    {"TManualInput", "Button4", "Caption", -1, {"Close", "結束", "结束", "Close"}},
};
// The fourth text is written out here and repeats the English one, as in the digits, manual input
// and password sets. The sets that leave it null behave differently: the caption test expects the
// Traditional Chinese text there when it asks for DesignCaptions.
const TCaptionRow CoorSetupFm[] = {
    {"TCoorSetupFm", "TCoorSetupFm", "Caption", -1, {"Coordinate Setup", "坐標系設定", "坐标系设定", "Coordinate Setup"}},
    {"TCoorSetupFm", "gbTranslate", "Caption", -1, {"Translate", "平移", "平移", "Translate"}},
    {"TCoorSetupFm", "gbRotate", "Caption", -1, {"Rotate", "旋轉", "旋转", "Rotate"}},
    {"TCoorSetupFm", "cbDefault", "Caption", -1, {"Default", "預設值", "预设值", "Default"}},
    {"TCoorSetupFm", "Btn_OK", "Caption", -1, {"OK", "確定", "确定", "OK"}},
    {"TCoorSetupFm", "Btn_Cancel", "Caption", -1, {"Cancel", "取消", "取消", "Cancel"}},
};
// RadioGroup1 has three rows that differ only in property and item: its own caption with item -1,
// then its choices as "Items" 0 and 1. The item is the place in the list, so reordering the
// choices in the dialog means renumbering these rows, or each choice gets the other's text.
const TCaptionRow ReCoorSetupForm[] = {
    {"TReCoorSetupForm", "TReCoorSetupForm", "Caption", -1, {"Coordinate Setup", "座標設定", "座标设定", nullptr}},
    {"TReCoorSetupForm", "RadioGroup1", "Caption", -1, {"Setup", "設定", "设定", nullptr}},
    {"TReCoorSetupForm", "RadioGroup1", "Items", 0, {"Set current coordinate to 0, to construct relative coordinate", "將目前座標設為 0，建立相對座標系", "将目前座标设为 0，建立相对座标系", nullptr}},
    {"TReCoorSetupForm", "RadioGroup1", "Items", 1, {"Set current coordinate to 1/2", "將座標顯示設為1/2", "将座标显示设为1/2", nullptr}},
    {"TReCoorSetupForm", "Btn_Cancel", "Caption", -1, {"Cancel", "取消", "取消", nullptr}},
    {"TReCoorSetupForm", "Btn_OK", "Caption", -1, {"OK", "確定", "确定", nullptr}},
};
// The buttons are plainly named "Cancel" and "OK" here, without the "Btn_" of the neighbouring
// dialogs. The object text has to match the control's name and is not a caption to translate.
const TCaptionRow BSSmoothFm[] = {
    {"TBSSmoothFm", "TBSSmoothFm", "Caption", -1, {"Smooth Setup", "平滑度設定", "平滑度设定", nullptr}},
    {"TBSSmoothFm", "Cancel", "Caption", -1, {"Cancel", "取消", "取消", nullptr}},
    {"TBSSmoothFm", "OK", "Caption", -1, {"OK", "確定", "确定", nullptr}},
};
// A row whose object repeats the window's name stands for the window itself, so this one sets the
// title.
const TCaptionRow AngleSetupFm[] = {
    {"TAngleSetupFm", "TAngleSetupFm", "Caption", -1, {"Angle Setup", "角度設定", "角度设定", nullptr}},
};
// Both check boxes read alike and still need a row each, as a row reaches a single object.
const TCaptionRow DistanceMethodFm[] = {
    {"TDistanceMethodFm", "TDistanceMethodFm", "Caption", -1, {"Circle-Circle Distance Setup", "圓-圓距設定", "圆-圆距设定", nullptr}},
    {"TDistanceMethodFm", "TwoCircleCb", "Caption", -1, {"Set Default", "設為預設解法", "设为预设解法", nullptr}},
    {"TDistanceMethodFm", "CircleLineCb", "Caption", -1, {"Set Default", "設為預設解法", "设为预设解法", nullptr}},
    {"TDistanceMethodFm", "Btn_OK", "Caption", -1, {"OK", "確定", "确定", nullptr}},
};
// The design text is given in English here, so it does not fall back on the Chinese wording.
const TCaptionRow PasswordForm[] = {
    {"TPasswordForm", "TPasswordForm", "Caption", -1, {"Engineer password", "工程師密碼", "工程师密码", "Engineer password"}},
    {"TPasswordForm", "Label1", "Caption", -1, {"Please enter password.", "請輸入密碼。", "请输入密码。", "Please enter password."}},
};
// clang-format on
} // namespace

// The span only points at the constant array, which lasts for the whole run, so a caller may keep
// it. Its length comes from the array's type, so a row added above is picked up without a change
// here.
std::span<const TCaptionRow> DigitsCaptionRows() { return Digits; }
std::span<const TCaptionRow> ManualInputCaptionRows() { return ManualInput; }
std::span<const TCaptionRow> CoorSetupCaptionRows() { return CoorSetupFm; }
std::span<const TCaptionRow> ReCoorSetupCaptionRows() { return ReCoorSetupForm; }
std::span<const TCaptionRow> SmoothCaptionRows() { return BSSmoothFm; }
std::span<const TCaptionRow> AngleSetupCaptionRows() { return AngleSetupFm; }
std::span<const TCaptionRow> DistanceMethodCaptionRows() { return DistanceMethodFm; }
std::span<const TCaptionRow> PasswordCaptionRows() { return PasswordForm; }
