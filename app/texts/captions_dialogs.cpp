// The captions of the small dialogs that are made for one use.
#include "captionsets.h"

namespace {
// clang-format off
const TCaptionRow Digits[] = {
    {"TMethodSetUpFm", "TMethodSetUpFm", "Caption", -1, {"Digit after Dot", "小數點後位數設定", "小数点后位数设定", "Digit after Dot"}},
    {"TMethodSetUpFm", "lbNoDRO", "Caption", -1, {"Digit after Dot", "小數點後位數", "小数点后位数", "Digit after Dot"}},
    {"TMethodSetUpFm", "btnOK", "Caption", -1, {"OK", "確定", "确定", "OK"}},
    {"TMethodSetUpFm", "btnCancel", "Caption", -1, {"Cancel", "取消", "取消", "Cancel"}},
};
// clang-format on
} // namespace

std::span<const TCaptionRow> DigitsCaptionRows() { return Digits; }
