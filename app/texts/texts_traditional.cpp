// The Traditional Chinese text set.
#include "kdmessage.h"

namespace {
// Of the three sets only this one fills 2063 to 2068, so those entries outlive a switch to another
// language.
const TKdText Set[] = {
    {0, "未定義繪圖區域!!"}, {1, "輸入點相同!!"}, {2, "資料結構中已有相同點!!"},
    {3, "資料結構錯誤!!"},   {8, "無交點!!"},     {9, "同一直線!!"},
    {1000, "校正失敗!!"},    {2063, "    DX "},   {2064, "    DY "},
    {2065, "    DX "},       {2066, "    DY "},   {2067, "    DX "},
    {2068, "    DY "},
};
} // namespace

std::span<const TKdText> TraditionalChineseTexts() {
    return Set;
}
