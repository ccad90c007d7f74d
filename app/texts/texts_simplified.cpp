// The Simplified Chinese text set.
#include "kdmessage.h"

namespace {
const TKdText Set[] = {
    {0, "未定义绘图区域!!"}, {1, "输入点相同!!"}, {2, "数据结构中已有相同点!!"}, {3, "数据结构错误!!"},
    {8, "无交点!!"},         {9, "同一直线!!"},   {1000, "校正失败!!"},
};
} // namespace

std::span<const TKdText> SimplifiedChineseTexts() {
    return Set;
}
