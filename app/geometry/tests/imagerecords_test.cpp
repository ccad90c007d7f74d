/*
 * Tests the image records for arithmetic, comparison, cloning, copying and their text form.
 * Records are built with MakePoint, turned into text by Written and read back from string streams,
 * so text serves both as the expected result and as a snapshot of a record's state. The failure
 * tests rely on this: they write a filled record, let a bad read run over it and write it again.
 * Fields outside the text form are checked separately where they matter.
 */
#include "geometry.h"
#include "imagerecords.h"

#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <memory>
#include <sstream>
#include <typeinfo>

namespace {

// The mark comes last and defaults to false, so a point expected to be unmarked can leave it out.
TImgPoint MakePoint(double px, double py, double rx, double ry, double rz, bool marked = false) {
    TImgPoint p;
    p.PixelX = px;
    p.PixelY = py;
    p.RealX = rx;
    p.RealY = ry;
    p.RealZ = rz;
    p.Marked = marked;
    return p;
}

// Compares name, mark, pixels and height too, which the point's own equality ignores; EXPECT_EQ on
// whole points would miss differences there.
void ExpectSamePoint(const TImgPoint& a, const TImgPoint& b) {
    EXPECT_EQ(a.Name, b.Name);
    EXPECT_EQ(a.Marked, b.Marked);
    EXPECT_EQ(a.PixelX, b.PixelX);
    EXPECT_EQ(a.PixelY, b.PixelY);
    EXPECT_EQ(a.RealX, b.RealX);
    EXPECT_EQ(a.RealY, b.RealY);
    EXPECT_EQ(a.RealZ, b.RealZ);
}

std::string Written(const TImageElement& record) {
    std::ostringstream out;
    // Twelve significant digits decide which values survive a round trip exactly.
    out.precision(12);
    record.Write(out);
    // A record holding a value that cannot be written fails the test here, before its text is used
    // for a comparison.
    EXPECT_TRUE(out.good());
    return out.str();
}

TEST(ImageRecords, MidpointAndDivision) {
    const TImgPoint p = MakePoint(10, 20, 1, 2, 3, true);
    const TImgPoint q = MakePoint(30, 40, 5, 6, 7, true);
    const TImgPoint sum = p + q;
    EXPECT_FALSE(sum.Marked);
    // Both operands are marked, yet the expected point is not: the addition drops the mark and the
    // division has none to pass on.
    ExpectSamePoint((p + q) / 2.0, MakePoint(20, 30, 3, 4, 5));

    EXPECT_TRUE((p / 4.0).Marked);
    ExpectSamePoint(p / 4.0, MakePoint(2.5, 5, 0.25, 0.5, 0.75, true));
    // Negative zero compares equal to zero, and NaN needs its own check in the operator; all three
    // must give an unmarked default point although p is marked.
    for (double zero : {0.0, -0.0, std::numeric_limits<double>::quiet_NaN()})
        ExpectSamePoint(p / zero, TImgPoint());
}

TEST(ImageRecords, PointsCompareByMachinePositionOnly) {
    struct Case {
        TImgPoint a, b;
        bool equal;
    };
    // The first pair differs in pixels, height and mark and must still be equal; the second
    // differs by a millionth in RealY and must not be.
    const Case cases[] = {
        {MakePoint(1, 2, 3, 4, 5), MakePoint(9, 9, 3, 4, 7, true), true},
        {MakePoint(1, 2, 3, 4, 5), MakePoint(1, 2, 3, 4.000001, 5), false},
        {MakePoint(1, 2, 3, 4, 5), MakePoint(1, 2, -3, 4, 5), false},
        {MakePoint(0, 0, 0.0, 0, 0), MakePoint(0, 0, -0.0, 0, 0), true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.a == c.b, c.equal);
    // Real X and Y differ by 3 and 4, giving 5; the pixel offset of 100 and the height difference
    // of 9 would change the result if they entered.
    EXPECT_DOUBLE_EQ(ImgPointDistance(MakePoint(100, 100, 1, 2, 0), MakePoint(0, 0, 4, 6, 9)), 5.0);
}

TEST(ImageRecords, NamesAndCreateThroughTheBase) {
    struct Case {
        std::unique_ptr<TImageElement> record;
        const char* name;
    };
    Case cases[] = {
        {std::make_unique<TImgPoint>(), "Point"},
        {std::make_unique<TImgLine>(), "Line"},
        {std::make_unique<TImgCircle>(), "Circle"},
        {std::make_unique<TImgArc>(), "Arc"},
        {std::make_unique<TImgEllipse>(), "Ellipse"},
        {std::make_unique<TImgPointGroup>(), "PointGroup"},
        {std::make_unique<TImgBSpline>(), "BSpline"},
        {std::make_unique<TImgRegressionLine>(), "RegressionLine"},
        {std::make_unique<TImgRect>(), "Rectangle"},
    };
    for (auto& c : cases) {
        EXPECT_EQ(c.record->GetName(), c.name);
        EXPECT_FALSE(c.record->Marked);
        // Marking the source first shows that Create builds a default record and does not clone
        // the state.
        c.record->Marked = true;
        std::unique_ptr<TImageElement> made = c.record->Create();
        // typeid on the dereferenced pointers yields the dynamic class, so a Create inherited from
        // or returning another record would be noticed.
        EXPECT_EQ(typeid(*made), typeid(*c.record)) << c.name;
        EXPECT_EQ(made->GetName(), c.name);
        EXPECT_FALSE(made->Marked);
    }
    // Records nested in other records must also carry the names of their own classes.
    EXPECT_EQ(TImgRegressionLine().Line.GetName(), "Line");
    EXPECT_EQ(TImgRect().Corners[3].GetName(), "Point");
}

TEST(ImageRecords, CopiesAreDeep) {
    TImgBSpline spline;
    spline.Marked = true;
    spline.InputPoints = {MakePoint(1, 1, 1, 1, 1), MakePoint(2, 2, 2, 2, 2)};
    spline.CurvePoints = {MakePoint(3, 3, 3, 3, 3)};
    TImgBSpline copy = spline;
    TImgBSpline assigned;
    // The target starts with seven points, so the size of 2 checked below proves that assignment
    // replaces the old contents.
    assigned.InputPoints.resize(7);
    assigned = spline;
    // The source changes after both copies were made; a shared buffer would show 99 or an empty
    // curve in them.
    spline.InputPoints[0].RealX = 99;
    spline.CurvePoints.clear();
    for (const TImgBSpline* c : {&copy, &assigned}) {
        EXPECT_TRUE(c->Marked);
        ASSERT_EQ(c->InputPoints.size(), 2u);
        EXPECT_EQ(c->InputPoints[0].RealX, 1);
        ASSERT_EQ(c->CurvePoints.size(), 1u);
    }

    TImgRegressionLine line;
    line.Line.EndPoint = MakePoint(5, 6, 7, 8, 9, true);
    line.InputPoints.push_back(MakePoint(1, 2, 3, 4, 5));
    line.AverageShift = 0.5;
    TImgRegressionLine lineCopy(line);
    // Only the source's vector element changes, so the copy must still hold 1.
    line.InputPoints[0].PixelX = -1;
    ExpectSamePoint(lineCopy.Line.EndPoint, line.Line.EndPoint);
    EXPECT_EQ(lineCopy.InputPoints[0].PixelX, 1);
    EXPECT_EQ(lineCopy.AverageShift, 0.5);

    TImgRect rect;
    rect.Corners[2] = MakePoint(1, 2, 3, 4, 5);
    rect.Width = 3;
    TImgRect rectCopy;
    rectCopy = rect;
    ExpectSamePoint(rectCopy.Corners[2], rect.Corners[2]);
    EXPECT_EQ(rectCopy.Width, 3);
}

TEST(ImageRecords, TextFormsRoundTripAtTwelveDigits) {
    TImgLine line;
    line.StartPoint = MakePoint(1.0 / 3, 2.5, 100.123456789012, -0.000123456789012, 7);
    line.EndPoint = MakePoint(640, 480, 1e-9, 12345678.9012, 0);
    // Set to a value unlike the default so that the check after reading can show it never went
    // through the text.
    line.MiddlePoint = MakePoint(5, 5, 5, 5, 5);
    line.Length = 2.0 / 3;
    line.MeanDistance = 0.1;
    line.MaxDistance = 0.2;
    line.MinDistance = 0.05;
    const std::string text = Written(line);
    // 100.123456789012 has fifteen significant digits and is cut to twelve, giving 100.123456789.
    // The 33 characters are the first three lines with their line ends: 15 + 4 + 14.
    EXPECT_EQ(text.substr(0, 33), "0.333333333333\n2.5\n100.123456789\n");

    TImgLine back;
    std::istringstream in(text);
    back.Read(in);
    ASSERT_TRUE(in);
    // One third does not fit in twelve digits, so it is compared with a tolerance; the values
    // below have at most twelve and must return exactly.
    EXPECT_NEAR(back.StartPoint.PixelX, 1.0 / 3, 1e-12);
    EXPECT_EQ(back.StartPoint.RealY, -0.000123456789012);
    EXPECT_EQ(back.EndPoint.RealY, 12345678.9012);
    EXPECT_NEAR(back.Length, 2.0 / 3, 1e-12);
    EXPECT_EQ(back.MinDistance, 0.05);
    ExpectSamePoint(back.MiddlePoint, TImgPoint());
    // Writing the reread record must reproduce the text, which covers the fields not compared one
    // by one.
    EXPECT_EQ(Written(back), text);

    TImgCircle circle;
    circle.Center = MakePoint(320.5, 240.25, 10, 20, 0);
    circle.Radius = 1.5;
    circle.Diameter = 3;
    circle.Area = 7.0685775;
    circle.MaxRadius = 1.51;
    circle.MinRadius = 1.49;
    circle.Deviation = 0.004;
    circle.PixelRadius = 150;
    TImgCircle circleBack;
    std::istringstream circleIn(Written(circle));
    circleBack.Read(circleIn);
    ASSERT_TRUE(circleIn);
    // Comparing texts checks all the written fields at once, and a swapped pair in Read would show
    // because the seven numbers differ.
    EXPECT_EQ(Written(circleBack), Written(circle));
    EXPECT_EQ(circleBack.PixelRadius, 150);
}

TEST(ImageRecords, PointGroupReadAppends) {
    TImgPointGroup three;
    for (int i = 0; i < 3; ++i)
        three.Points.push_back(MakePoint(i, i, i, i, i));
    TImgPointGroup group;
    // The two points already present have negative pixels, so their place ahead of the three read
    // ones can be recognised.
    group.Points = {MakePoint(-1, 0, 0, 0, 0), MakePoint(-2, 0, 0, 0, 0)};
    std::istringstream in(Written(three));
    group.Read(in);
    ASSERT_TRUE(in);
    ASSERT_EQ(group.Points.size(), 5u);
    EXPECT_EQ(group.Points[1].PixelX, -2);
    // Index 4 is the third point read, the one made with i = 2.
    EXPECT_EQ(group.Points[4].RealZ, 2);
    // The name is not in the text; it comes from the default point that each read starts with.
    EXPECT_EQ(group.Points[4].GetName(), "Point");

    // Neither count may fail the stream or touch the group, and the 1 behind it must remain for
    // the next reader.
    for (const char* text : {"0\n1\n", "-3\n1\n"}) {
        std::istringstream none(text);
        group.Read(none);
        EXPECT_TRUE(none) << text;
        EXPECT_EQ(group.Points.size(), 5u);
        double next = 0;
        none >> next;
        EXPECT_EQ(next, 1) << "a count of none consumes only itself";
    }
}

TEST(ImageRecords, RecordsWithoutTextFormReadAndWriteNothing) {
    const std::unique_ptr<TImageElement> records[] = {
        std::make_unique<TImgArc>(), std::make_unique<TImgEllipse>(), std::make_unique<TImgBSpline>(),
        std::make_unique<TImgRegressionLine>(), std::make_unique<TImgRect>()};
    for (const auto& record : records) {
        EXPECT_EQ(Written(*record), "") << record->GetName();
        std::istringstream in("1.5 2");
        record->Read(in);
        double next = 0;
        in >> next;
        // Getting 1.5 shows that the empty Read took no characters from the stream.
        EXPECT_EQ(next, 1.5) << record->GetName();
    }
}

TEST(ImageRecords, MalformedReadsFailAndKeepTheRecord) {
    // The valid texts from which the broken ones are cut: five numbers for a point, two points and
    // four numbers for a line, a point and seven numbers for a circle.
    const std::string point = "1\n2\n3\n4\n5\n";
    const std::string line = point + point + "6\n7\n8\n9\n";
    const std::string circle = point + "1\n2\n3\n4\n5\n6\n7\n";
    struct Case {
        const char* what;
        // A factory instead of a record, so each case starts from a freshly filled one.
        std::function<std::unique_ptr<TImageElement>()> make;
        std::string text;
    };
    // The filled values differ from those in the texts, so a partly applied read would change the
    // written form.
    auto filledPoint = [] { return std::make_unique<TImgPoint>(MakePoint(9, 8, 7, 6, 5, true)); };
    auto filledLine = [] {
        auto l = std::make_unique<TImgLine>();
        l->StartPoint = MakePoint(1, 1, 1, 1, 1);
        l->Length = 42;
        return l;
    };
    auto filledCircle = [] {
        auto c = std::make_unique<TImgCircle>();
        c->Center = MakePoint(3, 3, 3, 3, 3);
        c->PixelRadius = 17;
        return c;
    };
    auto filledGroup = [] {
        auto g = std::make_unique<TImgPointGroup>();
        g->Points = {MakePoint(1, 2, 3, 4, 5)};
        return g;
    };
    // The faults sit at different depths: in a nested point, in the trailing numbers, in the count
    // or in a later point of a group. Cutting two characters from line or circle removes the last
    // digit and its line end.
    const Case cases[] = {
        {"point cut short", filledPoint, "1\n2\n3\n4\n"},
        {"point nan", filledPoint, "1\n2\nnan\n4\n5\n"},
        {"point inf", filledPoint, "1\n2\n3\n4\ninf\n"},
        {"point comma", filledPoint, "1\n2,5\n3\n4\n5\n"},
        {"line end point bad", filledLine, point + "1\n2\nx\n4\n5\n6\n7\n8\n9\n"},
        {"line distances cut", filledLine, point + point + "6\n7\n"},
        {"line last inf", filledLine, line.substr(0, line.size() - 2) + "-inf\n"},
        {"circle radius nan", filledCircle, point + "nan\n2\n3\n4\n5\n6\n7\n"},
        {"circle cut", filledCircle, circle.substr(0, circle.size() - 2)},
        {"group count beyond data", filledGroup, "3\n" + point + point},
        {"group huge count", filledGroup, "2000000000\n" + point},
        {"group bad point", filledGroup, "2\n" + point + "1\n2\n3\nnan\n5\n"},
        {"group count not a number", filledGroup, "two\n" + point},
    };
    for (const auto& c : cases) {
        const std::unique_ptr<TImageElement> record = c.make();
        // Taken before the read, this snapshot is what the record must still write afterwards; it
        // covers only the fields that have a text form.
        const std::string before = Written(*record);
        std::istringstream in(c.text);
        record->Read(in);
        EXPECT_TRUE(in.fail()) << c.what;
        EXPECT_EQ(Written(*record), before) << c.what;
    }
}

TEST(ImageRecords, NonFiniteValuesFailTheWrite) {
    TImgCircle circle;
    circle.Area = std::numeric_limits<double>::infinity();
    std::ostringstream out;
    circle.Write(out);
    // The infinite area must fail the stream without leaving its text in the output.
    EXPECT_TRUE(out.fail());
    EXPECT_EQ(out.str().find("inf"), std::string::npos);

    // The number format belongs to the stream: with fixed and three decimals 0.12345 becomes 0.123
    // and 2 becomes 2.000.
    std::ostringstream fixed;
    fixed.setf(std::ios::fixed);
    fixed.precision(3);
    MakePoint(1.5, 2, 0.12345, -4, 0).Write(fixed);
    EXPECT_EQ(fixed.str(), "1.500\n2.000\n0.123\n-4.000\n0.000\n");
}

} // namespace
