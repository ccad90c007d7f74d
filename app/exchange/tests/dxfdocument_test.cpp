/*
 * Checks how DXF text is written and read back. Numbers, handles and entities are put out as pairs
 * of a code line and a value line, and the result is compared with fixed text, once under a
 * process locale with German number signs. For reading, small files are assembled from string
 * helpers and fed to TDxfObj through a string stream; the entities kept, the line of a fault, the
 * handle counters and the header values are then compared. Scaling is a separate step after
 * reading.
 */
#include "dxfcheck.h"
#include "dxfdocument.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <clocale>
#include <limits>
#include <locale>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace dxfcheck;

// A comma as decimal separator and grouped thousands, as a German desktop sets them.
struct CommaNumbers : std::numpunct<char> {
    char do_decimal_point() const override { return ','; }
    char do_thousands_sep() const override { return '.'; }
    // Each character's value is a group size, so this means groups of three digits: an integer
    // 1200 would come out as 1.200.
    std::string do_grouping() const override { return "\3"; }
};

// Puts the earlier locale back when the object goes, even if an ASSERT leaves the test early.
// std::locale::global returns the locale it replaces, and that is what previous_ keeps.
class GermanProcessLocale {
public:
    GermanProcessLocale()
        : previous_(std::locale::global(std::locale(std::locale::classic(), new CommaNumbers))) {}
    ~GermanProcessLocale() { std::locale::global(previous_); }

private:
    std::locale previous_;
};

TEST(DxfText, NumbersReadBackExactlyWhateverTheProcessLocale) {
    const GermanProcessLocale german;
    // The expected texts are the shortest that read back as the same double: 1e6 becomes 1e+06,
    // five characters against seven, while 0.1 + 0.2 needs seventeen digits because 0.3 is a
    // different double.
    const struct {
        double value;
        const char* text;
    } cases[] = {{12.5, "12.5"},
                 {123.456789, "123.456789"},
                 {150.0003, "150.0003"},
                 {0, "0"},
                 {1e6, "1e+06"},
                 {1e-5, "1e-05"},
                 {-2.5, "-2.5"},
                 {1234567, "1234567"},
                 {0.1 + 0.2, "0.30000000000000004"},
                 {6.283185307179586, "6.283185307179586"}};
    for (const auto& c : cases)
        EXPECT_EQ(FormatDxfNumber(c.value), c.text) << c.value;
    // Every double reads back as itself, far from the table and near it.
    for (double v = 1e-7; v < 1e7; v *= 1.000371) {
        // The third value lies between 1000 and 1001, where the small addition reaches into the
        // last digits a double can hold.
        for (const double x : {v, -v, 1000 + v / 1e7}) {
            const std::string text = FormatDxfNumber(x);
            double back = 0;
            std::from_chars(text.data(), text.data() + text.size(), back);
            ASSERT_EQ(back, x) << text;
        }
    }
    EXPECT_EQ(FormatDxfHandle(0x2b), "2b");
    EXPECT_EQ(FormatDxfHandle(0xABCDEF0123ull), "abcdef0123");

    // A whole entity through a stream that carries the process's locale.
    TdxfSpline spline;
    spline.Handle = 0x2b;
    // 1200 knots make the count under code 72 an integer above 999, which the facet would group as
    // 1.200; the knot 1234.5 would likewise turn into 1.234,5.
    for (int i = 0; i < 1200; ++i)
        spline.Record.Knots.push_back(1234.5);
    // A stream takes the global locale when it is constructed, so this one has to be made after
    // the locale was swapped.
    std::ostringstream out;
    spline.WriteEntity(out);
    EXPECT_NE(out.str().find("\n72\n1200\n"), std::string::npos);
    EXPECT_NE(out.str().find("\n40\n1234.5\n"), std::string::npos);
}

TEST(DxfText, UnitCodesConvertToInchesOrMillimetres) {
    // The code decides whether the result is in inches or millimetres: 1 foot (code 2) gives 12
    // inches, 2.5 centimetres (code 5) give 25 millimetres. Codes 0, 1, 4, 18, 20, 21 and -3
    // return the value unchanged.
    const struct {
        float value;
        int code;
        float expected;
    } cases[] = {{2.5f, 5, 25.0f}, {1, 2, 12},   {1e6f, 8, 1},   {7, 21, 7},    {7, -3, 7},
                 {7, 0, 7},        {7, 1, 7},    {7, 4, 7},      {1, 3, 63360}, {0.5f, 6, 500},
                 {2, 7, 2e6f},     {1000, 9, 1}, {1, 10, 36},    {1e7f, 11, 1}, {1e6f, 12, 1},
                 {1000, 13, 1},    {1, 14, 100}, {1, 15, 10000}, {1, 16, 1e5f}, {1, 17, 1e12f},
                 {7, 18, 7},       {7, 20, 7}};
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(ConvertDxfUnits(c.value, static_cast<std::int8_t>(c.code)), c.expected)
            << c.value << " in unit " << c.code;
}

// The lines of each kind exactly: what CAD readers rely on, where a blank or a missing line
// shifts every pair behind it.
TEST(DxfText, EachKindWritesItsOwnLines) {
    TDxfObj document;
    auto point = std::make_unique<TdxfPoint>();
    point->Handle = 0x2b;
    point->Position = {10, 20, 0};
    auto line = std::make_unique<TdxfLine>();
    line->Handle = 0x2c;
    line->End = {1, 2, 0};
    auto circle = std::make_unique<TdxfCircle>();
    circle->Handle = 0x2d;
    circle->Radius = 2;
    auto arc = std::make_unique<TdxfArc>();
    arc->Handle = 0x2e;
    arc->Radius = 3;
    arc->StartAngle = 350;
    arc->EndAngle = 10;
    auto ellipse = std::make_unique<TdxfEllipse>();
    ellipse->Handle = 0x2f;
    ellipse->MajorAxis = {4, 0, 0};
    ellipse->Ratio = 0.5;
    auto spline = std::make_unique<TdxfSpline>();
    spline->Handle = 0x30;
    spline->Record.Knots = {0, 0, 0, 0, 1, 1, 1, 1};
    for (double x : {0.0, 1.0, 2.0, 3.0})
        spline->Record.ControlPoints.push_back(At(x, x * x));
    spline->Record.InputPoints = {At(0, 0), At(3, 9)};
    spline->Record.EndTangent = At(1, 0);
    std::ostringstream out;
    for (TdxfEntity* e : std::initializer_list<TdxfEntity*>{point.get(), line.get(), circle.get(), arc.get(),
                                                            ellipse.get(), spline.get()})
        e->WriteEntity(out);
    const std::string common = "330\n1f\n100\nAcDbEntity\n8\n0\n";
    // Compared byte by byte, padding included: four kinds open with an indented code 0, ELLIPSE
    // and SPLINE with a bare one. In the spline, 72 to 74 count its 8 knots, 4 control points and
    // 2 fit points.
    const std::string expected =
        "  0\nPOINT\n5\n2b\n" + common + "100\nAcDbPoint\n10\n10\n20\n20\n30\n0\n" + "  0\nLINE\n5\n2c\n" +
        common + "62\n0\n100\nAcDbLine\n10\n0\n20\n0\n30\n0\n11\n1\n21\n2\n31\n0\n" + "  0\nCIRCLE\n5\n2d\n" +
        common + "62\n0\n100\nAcDbCircle\n10\n0\n20\n0\n30\n0\n40\n2\n210\n0\n220\n0\n230\n1\n" +
        "  0\nARC\n5\n2e\n" + common +
        "62\n0\n100\nAcDbCircle\n10\n0\n20\n0\n30\n0\n40\n3\n100\nAcDbArc\n50\n350\n51\n10\n" +
        "0\nELLIPSE\n5\n2f\n" + common +
        "100\nAcDbEllipse\n10\n0\n20\n0\n30\n0\n11\n4\n21\n0\n31\n0\n210\n0\n220\n0\n230\n1\n40\n0.5\n41\n0\n"
        "42\n6.283185307179586\n" +
        "0\nSPLINE\n5\n30\n" + common +
        "100\nAcDbSpline\n210\n0\n220\n0\n230\n1\n70\n8\n71\n3\n72\n8\n73\n4\n74\n2\n"
        " 42\n0.0000000001\n 43\n0.0000000001\n 44\n0.0000000001\n13\n1\n23\n0\n33\n0\n"
        "40\n0\n40\n0\n40\n0\n40\n0\n40\n1\n40\n1\n40\n1\n40\n1\n"
        " 10\n0\n 20\n0\n 30\n0\n 10\n1\n 20\n1\n 30\n0\n 10\n2\n 20\n4\n 30\n0\n 10\n3\n 20\n9\n 30\n0\n"
        " 11\n0\n 21\n0\n 31\n0\n 11\n3\n 21\n9\n 31\n0\n";
    EXPECT_EQ(out.str(), expected);
}

// An entity section with the given body, in a file of the given unit code.
std::string FileWith(const std::string& body, const std::string& header = "9\n$INSUNITS\n70\n4\n") {
    // The body goes in unchecked, so it has to consist of whole pairs ending in a line feed. The
    // header argument replaces the default variables altogether.
    return "0\nSECTION\n2\nHEADER\n" + header + "0\nENDSEC\n0\nSECTION\n2\nENTITIES\n" + body +
           "0\nENDSEC\n0\nEOF\n";
}

std::string LineAt(double x, const std::string& handle = "2b", const std::string& layer = "0",
                   const std::string& extra = "") {
    std::ostringstream text;
    text << "0\nLINE\n5\n"
         << handle << "\n8\n"
         << layer << "\n"
         << extra << "10\n"
         << x << "\n20\n0\n30\n0\n11\n"
         << x + 1 << "\n21\n0\n31\n0\n";
    return text.str();
}

std::string Crlf(const std::string& text) {
    std::string out;
    for (const char c : text) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

struct ReaderCase {
    const char* name;
    std::string text;
    std::vector<double> lineStarts; // the X of each LINE read
    int faultLine;                  // 0: read to its end
    // The three lines used in most cases end with handle 2d, hence the default. The counter must
    // hold the handle of the last entity kept, or 0x2b (43) when there is none.
    std::uint64_t lastHandle = 0x2d;
};

// The 1-based line on which marker starts; the line after the last for "".
int LineOf(const std::string& text, const std::string& marker) {
    // The marker has to occur in the text, as the position found is used unchecked. In a text of
    // two full lines the empty marker gives 3.
    const std::size_t at = marker.empty() ? text.size() : text.find(marker);
    return 1 + static_cast<int>(std::count(text.begin(), text.begin() + static_cast<long>(at), '\n'));
}

TEST(DxfReading, PairsAreReadLineByLine) {
    const std::string threeLines = LineAt(1, "2b") + LineAt(2, "2c") + LineAt(3, "2d");
    const std::string full = FileWith(threeLines);
    // Ends after the 11 pair of the second LINE, before its 21; running the search text on into
    // handle 2d singles out that place. The second line is still kept.
    const std::string cut = full.substr(0, full.find("21\n0\n31\n0\n0\nLINE\n5\n2d"));
    const std::string cutAfterCode = full.substr(0, full.find("\n1\n20\n0\n30") + 1);
    // std::from_chars takes nan for a number, so it needs refusing by itself. Here and in the next
    // two texts the broken entity already has its handle 2c, yet the counter stays at 2b and the
    // sound third LINE is not read.
    const std::string nan = FileWith(LineAt(1, "2b") + "0\nLINE\n5\n2c\n10\nnan\n" + LineAt(3, "2d"));
    const std::string junk = FileWith(LineAt(1, "2b") + "0\nLINE\n5\n2c\n10\n1.5mm\n" + LineAt(3, "2d"));
    const std::string word = FileWith(LineAt(1, "2b") + "0\nLINE\n5\n2c\nten\n1\n" + LineAt(3, "2d"));
    const std::string noEntities = "0\nSECTION\n2\nHEADER\n9\n$INSUNITS\n70\n6\n0\nENDSEC\n0\nEOF\n";
    // Several texts would mislead a reader going by words instead of pairs: LINE as a value under
    // code 1, blanks inside and around values. Handle 12345abcde needs more than 32 bits; the file
    // goes on with 2d and the counter ends there, so it follows the last handle, not the largest.
    const ReaderCase cases[] = {
        {"a plain file", full, {1, 2, 3}, 0},
        {"a layer with a blank",
         FileWith(LineAt(1, "2b") + LineAt(2, "2c", "My Layer") + LineAt(3, "2d")),
         {1, 2, 3},
         0},
        {"a TEXT whose value is LINE",
         FileWith(LineAt(1, "2b") + "0\nTEXT\n5\n2c\n8\n0\n1\nLINE\n10\n0\n20\n0\n" + LineAt(3, "2d")),
         {1, 3},
         0},
        {"xdata with blanks",
         FileWith(LineAt(1, "2b") + LineAt(2, "2c", "0", "1001\nMY APP\n1000\n  some text here \n") +
                  LineAt(3, "2d")),
         {1, 2, 3},
         0},
        {"a ten-digit handle",
         FileWith(LineAt(1, "2b") + LineAt(2, "12345abcde") + LineAt(3, "2d")),
         {1, 2, 3},
         0},
        {"the last handle of ten digits",
         FileWith(LineAt(1, "2b") + LineAt(2, "2c") + LineAt(3, "fedcba9876")),
         {1, 2, 3},
         0,
         0xfedcba9876ull},
        {"CRLF line ends and indented codes", Crlf(FileWith("  " + threeLines)), {1, 2, 3}, 0},
        // A fault ends the reading at its line; the entities before it stay.
        {"nan", nan, {1}, LineOf(nan, "nan"), 0x2b},
        {"a value with junk", junk, {1}, LineOf(junk, "1.5mm"), 0x2b},
        {"a code that is no number", word, {1}, LineOf(word, "ten"), 0x2b},
        // The file's last whole pair ends the entity it belongs to.
        {"cut inside an entity", cut, {1, 2}, LineOf(cut, ""), 0x2c},
        {"cut after a code line", cutAfterCode, {}, LineOf(cutAfterCode, "") - 1, 43},
        {"no ENTITIES section", noEntities, {}, LineOf(noEntities, ""), 43},
        {"an empty file", "", {}, 1, 43},
    };
    for (const ReaderCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::istringstream in(c.text);
        TDxfObj document;
        document.ReadFromStream(in);
        std::vector<double> starts;
        for (const auto& e : document.Entities)
            if (const auto* line = dynamic_cast<const TdxfLine*>(e.get())) starts.push_back(line->Start.X);
        EXPECT_EQ(starts, c.lineStarts);
        EXPECT_EQ(document.Damaged, c.faultLine != 0) << document.Fault.Text();
        EXPECT_EQ(document.Fault.Line, c.faultLine) << document.Fault.Text();
        EXPECT_EQ(document.HandleCounter, c.lastHandle);
        EXPECT_EQ(document.EndHandle, c.lastHandle + 1);
    }
}

TEST(DxfReading, HeaderUnitsAndScaleAreRead) {
    // Neither the order of the variables nor blanks before a value matter. Unit 300 is expected as
    // -1, and 1e300 is beyond a float's range. Where $INSUNITS has no value, the following 9 opens
    // the next variable, so $DIMLFAC still counts.
    const struct {
        const char* header;
        int unit;
        double scale;
    } cases[] = {
        {"", 0, 1},
        {"9\n$INSUNITS\n70\n6\n9\n$DIMLFAC\n40\n2\n", 6, 2},
        {"9\n$DIMLFAC\n40\n0.5\n9\n$INSUNITS\n70\n     2\n", 2, 0.5},
        {"9\n$INSUNITS\n70\n300\n", -1, 1},
        // A variable without its value leaves the default.
        {"9\n$INSUNITS\n9\n$DIMLFAC\n40\n3\n", 0, 3},
        {"9\n$DIMLFAC\n40\n1e300\n", 0, 1e300},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.header);
        std::istringstream in(FileWith(LineAt(1), c.header));
        TDxfObj document;
        document.ReadFromStream(in);
        EXPECT_EQ(document.UnitCode, c.unit);
        EXPECT_EQ(document.LinearScale, c.scale);
        EXPECT_EQ(document.Entities.size(), 1u);
        EXPECT_FALSE(document.Damaged);
    }
}

TEST(DxfReading, AMissingFileLeavesAnEmptyDocumentThatSaysSo) {
    TDxfObj document;
    document.ReadEntities("/nonexistent/drawing.dxf");
    EXPECT_TRUE(document.Entities.empty());
    EXPECT_TRUE(document.Damaged);
    EXPECT_EQ(document.Fault.Line, 0);
}

TEST(DxfReading, ScalingMultipliesLengthsButNotAngles) {
    // Unit 6 is the metre and $DIMLFAC is 2, so a length grows by 1000 times 2: centre X 1 becomes
    // 2000 and radius 0.5 becomes 1000.
    std::istringstream in(FileWith("0\nARC\n5\n2b\n10\n1\n20\n2\n30\n0\n40\n0.5\n50\n350\n51\n10\n"
                                   "0\nELLIPSE\n5\n2c\n10\n1\n20\n0\n30\n0\n11\n0\n21\n3\n31\n0\n40\n0.5\n"
                                   "41\n0\n42\n6.283185307179586\n",
                                   "9\n$INSUNITS\n70\n6\n9\n$DIMLFAC\n40\n2\n"));
    TDxfObj document;
    document.ReadFromStream(in);
    ASSERT_EQ(document.Entities.size(), 2u);
    for (auto& e : document.Entities)
        e->ScaleUnits(document.LinearScale, document.UnitCode);
    const auto& arc = dynamic_cast<const TdxfArc&>(*document.Entities[0]);
    EXPECT_DOUBLE_EQ(arc.Centre.X, 2000);
    EXPECT_DOUBLE_EQ(arc.Centre.Y, 4000);
    EXPECT_DOUBLE_EQ(arc.Radius, 1000);
    EXPECT_DOUBLE_EQ(arc.StartAngle, 350);
    const auto& ellipse = dynamic_cast<const TdxfEllipse&>(*document.Entities[1]);
    EXPECT_DOUBLE_EQ(ellipse.MajorAxis.Y, 6000);
    EXPECT_DOUBLE_EQ(ellipse.Ratio, 0.5);
    EXPECT_DOUBLE_EQ(ellipse.EndParameter, 6.283185307179586);
}

} // namespace
