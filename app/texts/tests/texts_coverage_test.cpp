// The three text sets: which indices they fill, the texts that must read exactly, and the layout
// that translations keep.
#include "kdmessage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

// Every index some operation shows (2063-2068 aside), as inclusive ranges.
const std::pair<int, int> ShownRanges[] = {
    {0, 3},
    {8, 10},
    {12, 14},
    {500, 510},
    {512, 520},
    {523, 524},
    {526, 558},
    {560, 568},
    {572, 586},
    {1000, 1004},
    {1500, 1502},
    {1504, 1504},
    {1506, 1510},
    {2000, 2002},
    {2004, 2038},
    {2041, 2062},
    {2069, 2081},
    {2500, 2532},
    {2534, 2545},
    {2548, 2551},
    {2553, 2553},
    {2555, 2561},
    {2563, 2592},
    {2594, 2611},
    {2614, 2614},
    {3000, 3000},
    {3004, 3004},
    {3008, 3015},
    {3029, 3029},
    {3050, 3082},
    {3086, 3105},
    {3107, 3166},
    {3172, 3208},
    {3210, 3211},
    // the program's own messages, by subject
    // the first start and the main window's layout
    {6000, 6001},
    // the main window's commands and their files
    {6050, 6057},
    // tolerance verdicts
    {6120, 6120},
    // exchange files and reports
    {6150, 6166},
    // devices and start-up checks
    {6200, 6202},
    // part programs
    {6230, 6255},
    // part programs: questions, verdicts, the run's ownership and the program's SPC file
    {6270, 6279},
    // part programs: a program whose features cannot show a part's turn; teaching at level 0
    {6280, 6281},
    // ending, backups and settings
    {6330, 6357},
    {6360, 6375},
    // the tools and machine set-up
    {6400, 6401},
    // the stick and the ports refused at start, the signs following the card
    {6410, 6414},
    // the dialogs' explanations and the commands' answers
    {6450, 6464},
    {6480, 6482},
    {8738, 8738},
    {9210, 9210},
};

std::vector<int> ShownIndices() {
    std::vector<int> indices;
    for (auto [first, last] : ShownRanges)
        for (int i = first; i <= last; ++i)
            indices.push_back(i);
    return indices;
}

std::vector<int> IndicesOf(std::span<const TKdText> set) {
    std::vector<int> indices;
    for (const TKdText& t : set)
        indices.push_back(t.Index);
    return indices;
}

std::map<int, std::string> MapOf(std::span<const TKdText> set) {
    std::map<int, std::string> texts;
    for (const TKdText& t : set)
        texts[t.Index] = t.Text;
    return texts;
}

bool IsUtf8(std::string_view s) {
    for (std::size_t i = 0; i < s.size();) {
        const unsigned c = static_cast<unsigned char>(s[i]);
        const std::size_t length = c < 0x80                ? 1
                                   : c >= 0xC2 && c < 0xE0 ? 2
                                   : c >= 0xE0 && c < 0xF0 ? 3
                                   : c >= 0xF0 && c < 0xF5 ? 4
                                                           : 0;
        if (length == 0 || i + length > s.size()) return false;
        for (std::size_t k = 1; k < length; ++k)
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
        i += length;
    }
    return true;
}

constexpr const char* Blanks = " \n\t";

std::string_view Leading(std::string_view s) {
    return s.substr(0, s.find_first_not_of(Blanks));
}
std::string_view Trailing(std::string_view s) {
    const std::size_t last = s.find_last_not_of(Blanks);
    return last == std::string_view::npos ? s : s.substr(last + 1);
}
long Count(std::string_view s, char c) {
    long n = 0;
    for (char x : s)
        n += x == c;
    return n;
}

TEST(TextSets, ListTheShownIndicesInOrder) {
    const std::vector<int> shown = ShownIndices();
    EXPECT_EQ(IndicesOf(EnglishTexts()), shown);
    EXPECT_EQ(IndicesOf(SimplifiedChineseTexts()), shown);

    std::vector<int> traditional = shown;
    for (int i = 2063; i <= 2068; ++i)
        traditional.push_back(i);
    std::sort(traditional.begin(), traditional.end());
    EXPECT_EQ(IndicesOf(TraditionalChineseTexts()), traditional); // sorted, so no index twice
}

TEST(TextSets, EveryShownTextIsNonEmptyUtf8) {
    for (std::uint8_t language : {0, 1, 2}) {
        TKdMessage table(language);
        for (int i : ShownIndices()) {
            EXPECT_TRUE(IsUtf8(table.Text(i))) << int(language) << ": " << i;
            if (i == 2500)
                EXPECT_EQ(table.Text(i), "") << int(language); // clears the status line
            else
                EXPECT_FALSE(table.Text(i).empty()) << int(language) << ": " << i;
        }
        for (int i : {4, 7, 11, 511, 559, 1503, 2003, 2533, 2615, 3001, 3106, 3212, 8200, 8737, 9200, 9299})
            EXPECT_EQ(table.Text(i), "") << int(language) << ": " << i;
    }
}

// Texts that must read exactly as given, blanks included; nullptr where a language's text is free.
// The Chinese labels of the reports and the tolerance window are quoted by those windows, so
// their wording (and for a few their blanks) is fixed too.
struct GivenText {
    int Index;
    const char* English;
    const char* Traditional;
    const char* Simplified;
};
const GivenText GivenTexts[] = {
    {2, "Same Points Exsist in Data Structure!!", nullptr, nullptr},
    {12, "No Tangent Line!!", "兩圓無外切線!!", "两圆无外切线!!"},
    {13, "Unit : Inch", "單位 : 英吋", "单位 : 英吋"},
    {14, "Unit : mm", "單位 : 毫米", "单位 : 毫米"},
    {503, "Spec Uppter Limitation", nullptr, nullptr},
    {518, "Ca", "Ca", "Ca"},
    {520, "CpK", "CpK", "CpK"},
    {516, "UCL R", "UCL R", "UCL R"},
    {558, "Name", "姓名 :", "姓名 :"},
    {565, "Sample6", nullptr, nullptr},
    {568,
     "Serial Number\tSample1\t\tSample2\t\tSample3\t\tSample4\t\tSample5\t\tAverageValue X\t\tR Distance",
     "序號   樣本1   樣本2   樣本3   樣本4   樣本5   樣本6   平均值X   R距",
     "序号   样本1   样本2   样本3   样本4   样本5   平均值X   R距"},
    {573, "±", "±", "±"},
    {574, "成型首件板測量記錄表", "成型首件板測量記錄表", "成型首件板测量记录表"},
    {575, "日期:", "日期:", "日期:"},
    {576, "時間:", "時間:", "时间:"},
    {577, "廠內料號:", "廠內料號:", "厂内料号:"},
    {578, "外型公差", "外型公差", "外型公差"},
    {579, "規格", "規格", "规格"},
    {580, "檢驗", "檢驗", "检验"},
    {581, "呎寸", "呎寸", "尺寸"},
    {582, "Tolerance", "公差", "公差"},
    {583, "核准:_______________", "核准:_______________", "核准:_______________"},
    {584, "檢驗者:_______________", "檢驗者:_______________", "检验者:_______________"},
    {585, "備註:P.S.呎寸超出公差者以紅筆著明呎寸及超出規格之數值.",
     "備註:P.S.呎寸超出公差者以紅筆著明呎寸及超出規格之數值.",
     "备注:P.S.尺寸超出公差者以红笔着明尺寸及超出规格之数值."},
    {586, " <Control Item ", nullptr, nullptr},
    {1000, "Calibration Fail!!", "校正失敗!!", nullptr},
    {1001, "Calibration Suceed!!", nullptr, nullptr},
    {1501, "\n File Doesn't Exsit. \n Please Check File Name. \n", nullptr, nullptr},
    {1506, "Content", "內容", "内容"},
    {1509, "Beyond Tolerance", "超出公差", "超出公差"},
    {1510, "Object ", nullptr, nullptr},
    // Kind names in the tolerance window's reference lists, without the English trailing blank.
    {2000, "Point ", "點", nullptr},
    {2001, "Line ", "直線", nullptr},
    {2004, "Two Lines Intersection ", "兩線交點", nullptr},
    {2008, "Circle ", "圓", nullptr},
    {2015, "Arc", "弧", nullptr},
    {2027, "Regression Line", "回歸直線", nullptr},
    {2070, "Ellipse", "橢圓", nullptr},
    // Tolerance grid labels; the line's length carries a leading blank like the other labels.
    {2002, "Distance ", " 長度 ", nullptr},
    {2011, " Large Radius ", " 大半徑 ", nullptr},
    {2033, " First Line Length ", " 第一線長度 ", nullptr},
    {2057, " Center X ", " 圓心 X ", nullptr},
    {2073, "Major Axis", "長軸", nullptr},
    {2074, "Minor Axis", "短軸", nullptr},
    {2006, " X ", " 交點 X ", " 交点 X "},
    {2053, "   Start X ", nullptr, nullptr},
    {2061, " DX ", " DX ", " DX "},
    {2077, " Parallelism ", " 平行度 ", nullptr},
    {2079, " Perpendicularity ", " 垂直度 ", nullptr},
    {2080, " Position tolerance ", " 位置度 ", nullptr},
    {2081, " Concentricity ", " 同心度 ", nullptr},
    {2515, nullptr,
     "先輸入第一點為弧的起點，再輸入第二點為弧的終點，最後再輸入其他的點，可計算出圓心，半徑，弧長及夾角",
     "先输入第一点为弧的起点，再输入第二点为弧的终点，最后再输入其它的点，可计算出圆心，半径，弧长及夹"
     "角"},
    {2522, "Tool of Point Auto Measuring", "自動判別點的資料", "自动判别点的资料"},
    {2523, "Tool of Line Auto Measuring", "自動判別線物件邊緣，按滑鼠右鍵結束",
     "自动判别线物件边缘，按鼠标器右键结束"},
    {2536, "Rotate Coordinate", "座標旋轉：輸入兩點（1、2）使坐標系旋轉，兩點連線為新的X軸，原點不變",
     "坐标旋转：输入两点（1、2）使坐标系旋转，两点联机为新的X轴，原点不变"},
    {2541, "Exit ", nullptr, nullptr},
    {2549, "Set X axis completed!!", "X 軸原點定位完成!!", "X 轴原点定位完成!!"},
    {2564, "Two Points Form Y Axis",
     "呼出一點(1)使成為新座標原點，再呼出第二點(1)"
     "，1、2點連線方向為新的Y軸，方向以第一點至第二點為正方向",
     "呼出一点(1)使成为新座标基点，再呼出第二点(1)"
     "，1、2点连线方向为新的Y轴，方向以第一点至第二点为正方向"},
    // Report and tolerance window column titles and captions.
    {2578, "Measuring Value", "量測值", "量测值"},
    {2579, "Standard Value", "標準值", "标准值"},
    {2580, "Positive Tolerance", "正公差", "正公差"},
    {2581, "Negative Tolerance", "負公差", "负公差"},
    {2582, "Error", "誤差", nullptr},
    {2583, "Object", "物件", "物件"},
    {2584, ": Point", ": 點", nullptr},
    {2585, ": Intersection", ": 兩線交點", nullptr},
    {2586, ": Depth", ": 高度", nullptr},
    {2587, ": Line", ": 直線", nullptr},
    {2588, ": Regression Line", ": 回歸直線", nullptr},
    {2589, ": Ellipse", ": 橢圓", nullptr},
    {2590, ": Arc", ": 弧", nullptr},
    {2591, ": Distance of 2Lines", ": 兩線平均距離", nullptr},
    {2592, ": Circle", ": 圓", nullptr},
    {2599, "Set Z axis completed!!", "Z 軸原點定位完成!!", "Z 轴基点定位完成!!"},
    {3068, " : [Geometric Central Line]", " : [幾何 角平分線量測]", " : [几何 角平分线量测]"},
    {3181, " : [Define Fundamental Circle-Line : Line] ", nullptr, nullptr},
    {3205, " : [Image Object", nullptr, nullptr},
    {3210, ": [Match a circle]", nullptr, nullptr},
    // The measured straightness beside the tolerance entry, not the tolerance itself.
    {8738, " Line tolerance ", " 直線度 ", " 直线度 "},
    {9210, " Distance of Point to Point:Measure the distance of 2 points. ", nullptr, nullptr},
};

// The given text of an index in a language (0, 1, 2), or nullptr.
const char* GivenFor(int index, int language) {
    for (const GivenText& g : GivenTexts)
        if (g.Index == index) return language == 0 ? g.English : language == 1 ? g.Traditional : g.Simplified;
    return nullptr;
}

TEST(TextSets, GivenTextsReadExactly) {
    TKdMessage table(0);
    for (const GivenText& row : GivenTexts) {
        const char* expected[] = {row.English, row.Traditional, row.Simplified};
        for (std::uint8_t language : {0, 1, 2}) {
            if (!expected[language]) continue;
            table.SetLanguage(language);
            EXPECT_EQ(table.Text(row.Index), expected[language]) << int(language) << ": " << row.Index;
        }
    }
}

// The given texts fix one term per concept (回歸直線, 弧, 直線度, 物件, 量測 ...); the rest of each
// set must not bring in a second word for the same thing.
TEST(TextSets, EachChineseSetNamesAConceptOneWay) {
    // Second words for things each set already names.
    const std::vector<const char*> strays[] = {
        {},
        {"迴歸", "真直度", "圓弧", "最大半徑", "最小半徑", "交叉線", "深度", "標準規格", "測量", "?"},
        {"对象", "测量", "圆弧", "最大半径", "最小半径", "交叉线", "深度", "标准规格", "上公差", "超差", "?"},
    };
    for (int language : {1, 2})
        for (const TKdText& t : language == 1 ? TraditionalChineseTexts() : SimplifiedChineseTexts()) {
            if (GivenFor(t.Index, language)) continue; // the customer form keeps its own wording
            for (const char* term : strays[language])
                EXPECT_EQ(std::string_view(t.Text).find(term), std::string_view::npos)
                    << language << ": " << t.Index << " " << t.Text;
        }
}

TEST(TextSets, CentralLinePromptNamesTheBisectorItBuilds) {
    const auto traditional = MapOf(TraditionalChineseTexts());
    const auto simplified = MapOf(SimplifiedChineseTexts());
    EXPECT_NE(traditional.at(2507).find("角平分線"), std::string::npos);
    EXPECT_NE(simplified.at(2507).find("角平分线"), std::string::npos);
    EXPECT_EQ(traditional.at(2507).find("中點"), std::string::npos); // no line through midpoints
    EXPECT_EQ(simplified.at(2507).find("中点"), std::string::npos);
}

TEST(TextSets, EnglishHoldsTheTraditionalFormLabels) {
    const auto english = MapOf(EnglishTexts());
    const auto traditional = MapOf(TraditionalChineseTexts());
    for (int i : {573, 574, 575, 576, 577, 578, 579, 580, 581, 583, 584, 585})
        EXPECT_EQ(english.at(i), traditional.at(i)) << i;
}

TEST(TextSets, TranslationsKeepTheFragmentLayout) {
    const auto english = MapOf(EnglishTexts());
    for (int language : {1, 2})
        for (const TKdText& t : language == 1 ? TraditionalChineseTexts() : SimplifiedChineseTexts()) {
            if (t.Index >= 2063 && t.Index <= 2068) continue;
            const std::string& en = english.at(t.Index);
            const std::string_view text = t.Text;
            if (!GivenFor(t.Index, language)) { // a given form brings its own blanks
                EXPECT_EQ(Leading(text), Leading(en)) << t.Index;
                EXPECT_EQ(Trailing(text), Trailing(en)) << t.Index;
            }
            EXPECT_EQ(Count(text, '\n'), Count(en, '\n')) << t.Index;
            if (t.Index != 568) { // the Chinese column lists are blank-separated
                EXPECT_EQ(Count(text, '\t'), Count(en, '\t')) << t.Index;
            }
            if (en.starts_with(" : [")) {
                EXPECT_TRUE(text.starts_with(" : [")) << t.Index;
            }
            EXPECT_EQ(en.ends_with(']'), text.ends_with(']')) << t.Index;
        }
}

class TraditionalOnlyTexts : public testing::TestWithParam<int> {};

TEST_P(TraditionalOnlyTexts, StayAsTheStartLeftThem) {
    TKdMessage table(1);
    table.SetLanguage(static_cast<std::uint8_t>(GetParam()));
    for (int i = 2063; i <= 2068; ++i)
        EXPECT_EQ(table.Text(i), i % 2 ? "    DX " : "    DY ") << i;
    const auto own = MapOf(GetParam() == 0 ? EnglishTexts() : SimplifiedChineseTexts());
    EXPECT_EQ(table.Text(2000), own.at(2000)); // the set's own texts did switch
}

INSTANTIATE_TEST_SUITE_P(English, TraditionalOnlyTexts, testing::Values(0));
INSTANTIATE_TEST_SUITE_P(SimplifiedChinese, TraditionalOnlyTexts, testing::Values(2));

} // namespace
