#include "measureui.h"
#include "overlaytesting.h"

#include "../../devices/tests/testcounter.h"
#include "arc.h"
#include "bspline.h"
#include "circle.h"
#include "combineimageelement.h"
#include "ellipse.h"
#include "geometricset.h"
#include "kdmessage.h"
#include "line.h"
#include "point2d.h"
#include "point2dcollect.h"
#include "rectangle.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <numbers>
#include <random>
#include <stdexcept>

using namespace overlaytest;

namespace {

// A part of every kind the element layer draws, spread over nine times the view's area about it,
// so elements lie inside, across the borders, just outside (within a label's reach) and far away.
// A few show their labels; a few are degenerate.
class CulledPart {
public:
    CulledPart() {
        for (int i = 0; i < 40; ++i) {
            AddLine(i % 3 == 0);
            AddCircle(i % 4 == 0);
            AddArc(i % 5 == 0, i % 7 != 0);
            AddEllipse(i % 6 == 0);
            AddRectangle();
            AddPoint(i % 2 == 0);
        }
        for (int i = 0; i < 8; ++i) {
            AddCloud();
            AddSpline();
        }
        auto huge = std::make_unique<TCircle>();
        huge->Center = At(160, 120);
        huge->Radius = 1000;
        set.Elements.push_back(std::move(huge));
        set.Elements.push_back(std::make_unique<TLine>()); // both ends at the stage origin
    }
    TGeometricSet set;

private:
    TPoint2D At(double x, double y, bool marked = false) const {
        TPoint2D point;
        point.GlobalX = x / 100;
        point.GlobalY = -y / 100;
        point.RecallMark = marked;
        return point;
    }
    // Pixel positions over three times the 320 x 240 view each way, the view in the middle.
    double X() { return std::uniform_real_distribution<double>(-320, 640)(random_); }
    double Y() { return std::uniform_real_distribution<double>(-240, 480)(random_); }
    double Size(double low, double high) {
        return std::uniform_real_distribution<double>(low, high)(random_);
    }

    void AddLine(bool labelled) {
        auto line = std::make_unique<TLine>();
        const double x = X(), y = Y(), length = Size(5, 200), a = Size(0, 2 * std::numbers::pi);
        line->StartPoint = At(x, y, labelled);
        line->EndPoint = At(x + length * std::cos(a), y + length * std::sin(a));
        line->Length = length / 100;
        line->RecallMark = labelled;
        set.Elements.push_back(std::move(line));
    }
    void AddCircle(bool labelled) {
        auto circle = std::make_unique<TCircle>();
        circle->Center = At(X(), Y(), labelled);
        circle->Radius = Size(5, 120) / 100;
        circle->RecallMark = labelled;
        set.Elements.push_back(std::move(circle));
    }
    void AddArc(bool labelled, bool withPoints) {
        auto arc = std::make_unique<TArc>();
        const double x = X(), y = Y(), r = Size(10, 120), start = Size(0, 360), sweep = Size(30, 300);
        arc->Center = At(x, y, labelled);
        arc->Radius = r / 100;
        arc->StartAngle = start;
        arc->EndAngle = std::fmod(start + sweep, 360.0);
        arc->ArcAngle = sweep;
        arc->RecallMark = labelled;
        if (withPoints)
            for (double a : {start, start + sweep / 2, start + sweep}) {
                const double t = a * std::numbers::pi / 180;
                arc->Points.push_back(At(x + r * std::cos(t), y - r * std::sin(t)));
            }
        set.Elements.push_back(std::move(arc));
    }
    void AddEllipse(bool labelled) {
        auto ellipse = std::make_unique<TEllipse>();
        const double x = X(), y = Y(), a = Size(10, 100), b = a * Size(0.4, 1),
                     angle = Size(0, std::numbers::pi);
        const double c = std::cos(angle), s = std::sin(angle);
        ellipse->Center = At(x, y, labelled);
        // The outline is drawn about the frame centre turned back by the angle.
        ellipse->FitCenter.GlobalX = (x / 100) * c + (-y / 100) * s;
        ellipse->FitCenter.GlobalY = -(x / 100) * s + (-y / 100) * c;
        ellipse->MA = a / 100;
        ellipse->MB = b / 100;
        ellipse->Angle = angle;
        ellipse->RecallMark = labelled;
        ellipse->AxisEnds = {At(x + a * c, y - a * s), At(x - a * c, y + a * s), At(x - b * s, y - b * c),
                             At(x + b * s, y + b * c)};
        set.Elements.push_back(std::move(ellipse));
    }
    void AddRectangle() {
        auto rectangle = std::make_unique<TRectangle>();
        const double x = X(), y = Y(), w = Size(5, 80), h = Size(5, 80);
        rectangle->Corners = {At(x, y), At(x, y + h), At(x + w, y + h), At(x + w, y)};
        set.Elements.push_back(std::move(rectangle));
    }
    void AddPoint(bool labelled) {
        set.Elements.push_back(std::make_unique<TPoint2D>(At(X(), Y(), labelled)));
    }
    void AddCloud() {
        TImgPointGroup group;
        const double x = X(), y = Y();
        for (int i = 0; i < 50; ++i) {
            TImgPoint point;
            point.RealX = (x + Size(-40, 40)) / 100;
            point.RealY = -(y + Size(-40, 40)) / 100;
            group.Points.push_back(point);
        }
        auto cloud = std::make_unique<TPoint2DCollect>();
        cloud->SetFromImgPointGroup(group);
        set.Elements.push_back(std::move(cloud));
    }
    void AddSpline() {
        auto spline = std::make_unique<TBSpline>();
        const double x = X(), y = Y();
        for (int i = 0; i < 30; ++i)
            spline->CurvePoints.push_back(At(x + 4 * i, y + 30 * std::sin(i / 4.0)));
        set.Elements.push_back(std::move(spline));
    }

    std::mt19937 random_{126};
};

class ElementCullingTest : public ::testing::Test {
protected:
    // Points in a row far outside the view: a part much larger than the slice a frame checks.
    void AddPointsFarAway(int count) {
        for (int i = 0; i < count; ++i) {
            auto point = std::make_unique<TPoint2D>();
            point->GlobalX = 200 + i * 0.01;
            point->GlobalY = 200;
            part.set.Elements.push_back(std::move(point));
        }
    }
    void SetUp() override {
        for (TMeasureUI* ui : {&culled, &whole}) {
            ui->GeometricSet = &part.set;
            ui->Calibrate = &calibration;
            ui->MousePoint.RealX = 1e6;
        }
        culled.LiveImage = &culledLive;
        culled.PlotImage = &culledPick;
        whole.LiveImage = &wholeLive;
        whole.PlotImage = &wholePick;
        whole.CullElements = false;
    }

    // One frame of both objects at the stage position; true when the two live images and the two
    // pick images are the same pixel for pixel.
    ::testing::AssertionResult SameFrames(double stageX, double stageY) {
        TImgPoint stage;
        stage.RealX = stageX;
        stage.RealY = stageY;
        for (TImage* image : {&culledLive, &wholeLive})
            FillCanvasBox(image, image->Width(), image->Height(), clWhite);
        culled.DrawLiveFrame(stage, nullptr, clWhite, false);
        whole.DrawLiveFrame(stage, nullptr, clWhite, false);
        if (culledLive.Picture() != wholeLive.Picture()) return ::testing::AssertionFailure() << "live image";
        if (culledPick.Picture() != wholePick.Picture()) return ::testing::AssertionFailure() << "pick image";
        return ::testing::AssertionSuccess();
    }

    CulledPart part;
    TCalibrate calibration = HundredPixelsPerMillimetre();
    TImage culledLive{320, 240}, culledPick{320, 240}, wholeLive{320, 240}, wholePick{320, 240};
    TMeasureUI culled, whole;
};

TEST_F(ElementCullingTest, CullingChangesNoPixelOfEitherImageUnderEveryModel) {
    struct Case {
        const char* name;
        std::function<void(TCalibrate&)> set;
    };
    const Case cases[] = {
        {"linear", [](TCalibrate&) {}},
        {"turned and sheared",
         [](TCalibrate& c) {
             const double a[6] = {0.008, 0.005, 0.3, 0.004, -0.009, -0.2};
             for (int i = 0; i < 6; ++i)
                 c.CoeffLinear(i, 0) = a[i];
         }},
        {"projective",
         [](TCalibrate& c) {
             c.CalibrateMethod = TCalibrate::MethodLinearMatrix;
             const double m[8] = {100, 2, 0, 1, -100, 0, 0.02, -0.01};
             for (int i = 0; i < 8; ++i)
                 c.InverCoeffLinearMatrix(i, 0) = m[i];
         }},
        {"quadratic",
         [](TCalibrate& c) {
             c.CalibrateMethod = TCalibrate::MethodNonLinear;
             const double q[12] = {0.4, 0.1, -0.3, 100, 1, 0, 0.2, -0.2, 0.3, 0.5, -100, 0};
             for (int i = 0; i < 12; ++i)
                 c.InverCoeffNonLinear(i, 0) = q[i];
         }},
        {"zoomed about the lens centre",
         [](TCalibrate& c) {
             c.bMotorized = true;
             c.bZoomSectionSelected = true;
             c.CurrentZoom.Ratio = 1.7;
             c.Rc = 1.0;
             c.LenCenter.PixelX = 150;
             c.LenCenter.PixelY = 110;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        calibration = HundredPixelsPerMillimetre();
        c.set(calibration);
        // Standing, then moved by a part of the view, then far, then back.
        for (const auto& [x, y] : {std::pair{0.0, 0.0}, {0.7, -0.4}, {-2.1, 1.3}, {40.0, 40.0}, {0.0, 0.0}}) {
            SCOPED_TRACE(x);
            EXPECT_TRUE(SameFrames(x, y));
        }
        EXPECT_GT(CountColoured(culledPick, clBlack) + CountColoured(culledLive, clRed), 100);
    }
    // And it does leave out what lies far from the view.
    EXPECT_LT(culled.DrawnElements.size(), culled.LiveElements.size() / 2);
}

TEST_F(ElementCullingTest, AnElementChangedOrReplacedWhereItStandsIsPlacedAnew) {
    ASSERT_TRUE(SameFrames(0, 0));
    // Far out of view, then moved into it in place: within the slices of checks of a few frames.
    auto* circle = dynamic_cast<TCircle*>(part.set.Elements[1].get());
    ASSERT_NE(circle, nullptr);
    circle->Center.GlobalX = circle->Center.GlobalY = 50;
    for (int frame = 0; frame < 3; ++frame)
        SameFrames(0, 0);
    circle->Center.GlobalX = 1.6;
    circle->Center.GlobalY = -1.2;
    circle->Radius = 0.5;
    bool shown = false;
    for (int frame = 0; frame < 4 && !shown; ++frame) {
        SameFrames(0, 0);
        shown = culledLive.Picture() == wholeLive.Picture();
    }
    EXPECT_TRUE(shown);
    // An element added by the interaction where another was: its own box, at once.
    part.set.Elements.Replace(part.set.Elements.size() - 1, std::make_unique<TCircle>());
    auto* added = dynamic_cast<TCircle*>(part.set.Elements.back().get());
    added->Center.GlobalX = 1.5;
    added->Center.GlobalY = -1.0;
    added->Radius = 0.3;
    for (TMeasureUI* ui : {&culled, &whole}) {
        ui->LiveElements.push_back(static_cast<std::uint32_t>(part.set.Elements.size() - 1));
        ui->LiveElementsStale = true;
    }
    EXPECT_TRUE(SameFrames(0, 0));
}

// On a part far larger than the slice a frame checks again: the change told by the list is
// drawn on the very next frame, not when the slice comes round to it.
TEST_F(ElementCullingTest, AnElementMovedIntoViewAndToldIsDrawnOnTheNextFrame) {
    AddPointsFarAway(20000);
    auto* circle = dynamic_cast<TCircle*>(part.set.Elements[1].get());
    ASSERT_NE(circle, nullptr);
    circle->Center.GlobalX = circle->Center.GlobalY = 50;
    part.set.Elements.ElementChanged();
    for (int frame = 0; frame < 3; ++frame)
        EXPECT_TRUE(SameFrames(0, 0)) << "out of view, frame " << frame;
    circle->Center.GlobalX = 1.6;
    circle->Center.GlobalY = -1.2;
    circle->Radius = 0.5;
    part.set.Elements.ElementChanged();
    EXPECT_TRUE(SameFrames(0, 0)) << "moved into view";
}

// A list cut through the plain vector, past its change counts (as a run drops what a failed step
// made): the shorter list is placed anew on the next frame all the same, however large the part.
TEST_F(ElementCullingTest, AListCutPastItsCountsIsPlacedAnewOnTheNextFrame) {
    AddPointsFarAway(20000);
    // First a point far away, then a circle in the middle of the view.
    auto circle = std::make_unique<TCircle>();
    circle->Center.GlobalX = 1.6;
    circle->Center.GlobalY = -1.2;
    circle->Radius = 0.5;
    part.set.Elements.insert(part.set.Elements.begin(), std::move(circle));
    auto far = std::make_unique<TPoint2D>();
    far->GlobalX = far->GlobalY = 100;
    part.set.Elements.insert(part.set.Elements.begin(), std::move(far));
    ASSERT_TRUE(SameFrames(0, 0));
    // The point goes; the circle takes its place.
    TResourceVector& plain = part.set.Elements;
    plain.erase(plain.begin());
    EXPECT_TRUE(SameFrames(0, 0));
}

// The boxes are held in floats: each bound rounded outward to the nearest float, so a box still
// holds all its element covers; beyond the floats' range the bound is infinite and the box
// unbounded, the element always drawn.
TEST_F(ElementCullingTest, BoxesInFloatsHoldTheirElementsAndAnUnboundedOneIsDrawn) {
    const double values[] = {0.1, 1.0 / 3, 123456.789, 1e-45, 3.0e38, 3.5e38, 1e300};
    const double radius = 0.3;
    for (const double value : values)
        for (const double v : {value, -value}) {
            SCOPED_TRACE(v);
            auto circle = std::make_unique<TCircle>();
            circle->Center.GlobalX = v;
            circle->Center.GlobalY = -v;
            circle->Radius = radius;
            const TMeasureUI::TElementBox box = culled.ElementBoxOf(circle.get());
            ASSERT_TRUE(box.Draws);
            EXPECT_EQ(box.Bounded, std::fabs(v) + radius <= std::numeric_limits<float>::max());
            // Low and high ends of both axes, as the box's builder reaches them in doubles.
            const std::pair<float, double> ends[] = {{box.MinX, std::min(v - radius, v)},
                                                     {box.MaxX, std::max(v + radius, v)},
                                                     {box.MinY, std::min(-v - radius, -v)},
                                                     {box.MaxY, std::max(-v + radius, -v)}};
            for (std::size_t k = 0; k < 4; ++k) {
                const auto [bound, end] = ends[k];
                const bool low = k % 2 == 0;
                EXPECT_TRUE(low ? bound <= end : bound >= end) << k;
                // The nearest float outward (beyond the floats' range, the infinity), no further.
                const float inward = std::nextafter(bound, low ? INFINITY : -INFINITY);
                EXPECT_TRUE(low ? inward > end : inward < end) << k;
            }
        }
    // About the view and far beyond the floats: drawn, and the frames are the same.
    auto huge = std::make_unique<TCircle>();
    huge->Center.GlobalX = 1.6;
    huge->Center.GlobalY = -1.2;
    huge->Radius = 1e39;
    part.set.Elements.push_back(std::move(huge));
    auto far = std::make_unique<TPoint2D>();
    far->GlobalX = far->GlobalY = 1e39;
    part.set.Elements.push_back(std::move(far));
    EXPECT_TRUE(SameFrames(0, 0));
    const std::size_t n = part.set.Elements.size();
    EXPECT_NE(std::find(culled.DrawnElements.begin(), culled.DrawnElements.end(), n - 2),
              culled.DrawnElements.end());
}

// What the culling keeps grows with the part and shrinks with it, to nothing for an empty part,
// whether elements come one by one between frames (as the interaction adds them) or a whole part
// at once: never at twice the part's size, and no copy of the list of live elements while that
// names every element in order.
TEST_F(ElementCullingTest, WhatTheCullingKeepsIsSizedByThePart) {
    const auto roomy = [this](const char* phase) {
        const std::size_t n = part.set.Elements.size();
        const std::size_t limit = n + n / 4 + 64;
        EXPECT_GE(culled.ElementBoxes.size(), n) << phase;
        EXPECT_LE(culled.ElementBoxes.capacity(), limit) << phase;
        EXPECT_LE(culled.LiveElements.capacity(), limit) << phase;
        EXPECT_LE(culled.DrawnElements.capacity(),
                  culled.DrawnElements.size() + culled.DrawnElements.size() / 4 + 64)
            << phase;
        EXPECT_EQ(culled.DrawnFor.Copy.capacity(), 0u) << phase;
    };
    const auto addPoint = [this](double x) {
        auto point = std::make_unique<TPoint2D>();
        point->GlobalX = x;
        point->GlobalY = -1.2;
        part.set.Elements.push_back(std::move(point));
    };
    ASSERT_TRUE(SameFrames(0, 0));
    roomy("the part as it came");
    for (int i = 0; i < 8000; ++i)
        addPoint(200 + i * 0.01);
    ASSERT_TRUE(SameFrames(0, 0));
    roomy("grown at once");
    for (int i = 0; i < 3000; ++i) {
        // The last few in view.
        addPoint(i < 2990 ? 500 + i * 0.01 : 0.1 * (i - 2990));
        for (TMeasureUI* ui : {&culled, &whole}) {
            ui->LiveElements.push_back(static_cast<std::uint32_t>(part.set.Elements.size() - 1));
            ui->LiveElementsStale = true;
        }
        if (i % 250 == 0 || i > 2990) {
            ASSERT_TRUE(SameFrames(0, 0)) << i;
        }
    }
    roomy("grown one by one");
    // Everything drawn while a calibration runs, then culled again.
    calibration.bCalibrating = true;
    ASSERT_TRUE(SameFrames(0, 0));
    EXPECT_EQ(culled.DrawnElements.size(), part.set.Elements.size());
    calibration.bCalibrating = false;
    ASSERT_TRUE(SameFrames(0, 0));
    roomy("culled again");
    while (part.set.Elements.size() > 300)
        part.set.Elements.pop_back();
    ASSERT_TRUE(SameFrames(0, 0));
    roomy("shrunk");
    // File > New: nothing is kept for the part that went.
    part.set.Elements.clear();
    ASSERT_TRUE(SameFrames(0, 0));
    roomy("emptied");
}

// The element layer laid as kept against the same layer drawn on every frame, over camera frames
// of noise that change on every frame, through every kind of change the layer is drawn from.
class KeptElementLayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (TMeasureUI* ui : {&kept, &drawn}) {
            ui->GeometricSet = &part.set;
            ui->Calibrate = &calibration;
            ui->CounterCard = &reader;
            ui->Combination = &combination;
            ui->MousePoint.RealX = 1e6;
        }
        kept.LiveImage = &keptLive;
        kept.PlotImage = &keptPick;
        drawn.LiveImage = &drawnLive;
        drawn.PlotImage = &drawnPick;
        drawn.KeepElementLayer = false;
        // In the middle of the view whatever the change: a circle with its radius and centre
        // labels, an ellipse with its semi-axis label.
        auto circle = std::make_unique<TCircle>();
        circle->Center.GlobalX = 1.6;
        circle->Center.GlobalY = -1.2;
        circle->Center.RecallMark = circle->RecallMark = true;
        circle->Radius = 0.5;
        part.set.Elements.push_back(std::move(circle));
        auto ellipse = std::make_unique<TEllipse>();
        ellipse->Center = ellipse->FitCenter = Stage(1.6, -1.2);
        ellipse->MA = 0.8;
        ellipse->MB = 0.4;
        ellipse->RecallMark = true;
        ellipse->AxisEnds = {Stage(2.4, -1.2), Stage(0.8, -1.2), Stage(1.6, -0.8), Stage(1.6, -1.6)};
        part.set.Elements.push_back(std::move(ellipse));
    }
    void TearDown() override { MessageTable().NumberFormat = format; }
    static TPoint2D Stage(double x, double y) {
        TPoint2D point;
        point.GlobalX = x;
        point.GlobalY = y;
        return point;
    }

    // Four frames, each compared pixel for pixel on both images: drawn, drawn again (from the
    // canvas state the first left, where a label takes on the font before it), kept, laid.
    ::testing::AssertionResult SameFrames() {
        for (int frame = 0; frame < 4; ++frame) {
            for (int y = 0; y < keptLive.Height(); ++y)
                for (int x = 0; x < keptLive.Width(); ++x) {
                    const TColor noise = random() & 0xFFFFFF;
                    keptLive.Canvas()->SetPixel(x, y, noise);
                    drawnLive.Canvas()->SetPixel(x, y, noise);
                }
            kept.DrawLiveFrame(stage, nullptr, picked, usePicked);
            drawn.DrawLiveFrame(stage, nullptr, picked, usePicked);
            if (keptLive.Picture() != drawnLive.Picture())
                return ::testing::AssertionFailure() << "live image, frame " << frame;
            if (keptPick.Picture() != drawnPick.Picture())
                return ::testing::AssertionFailure() << "pick image, frame " << frame;
        }
        return ::testing::AssertionSuccess();
    }
    template <typename Kind> Kind& First() {
        for (auto& element : part.set.Elements)
            if (auto* found = dynamic_cast<Kind*>(element.get());
                found && element->GetName() != "RegressionLine")
                return *found;
        throw std::logic_error("no such element");
    }
    // An element the interaction adds: its index enters both lists.
    void Added(std::unique_ptr<TElement> element) {
        part.set.Elements.push_back(std::move(element));
        for (TMeasureUI* ui : {&kept, &drawn}) {
            ui->LiveElements.push_back(static_cast<std::uint32_t>(part.set.Elements.size() - 1));
            ui->LiveElementsStale = true;
        }
    }

    void ThroughEveryChange();

    CulledPart part;
    TCalibrate calibration = HundredPixelsPerMillimetre();
    TTestCounter reader;
    TCombineImageElement combination;
    TImage keptLive{320, 240}, keptPick{320, 240}, drawnLive{320, 240}, drawnPick{320, 240};
    TMeasureUI kept, drawn;
    TImgPoint stage;
    TColor picked = clWhite;
    bool usePicked = false;
    std::mt19937 random{2026};
    const std::string format = MessageTable().NumberFormat;
};

TEST_F(KeptElementLayerTest, ALaidLayerHasEveryPixelOfTheDrawnOneThroughEveryChange) {
    ThroughEveryChange();
}

void KeptElementLayerTest::ThroughEveryChange() {
    struct Case {
        const char* name;
        std::function<void()> change;
    };
    const Case cases[] = {
        {"standing", [] {}},
        {"a circle moved by a pixel", [&] { First<TCircle>().Center.GlobalX += 0.01; }},
        {"a line given its length and end labels",
         [&] {
             auto& line = First<TLine>();
             line.RecallMark = !line.RecallMark;
             line.StartPoint.RecallMark = !line.StartPoint.RecallMark;
         }},
        {"an element added",
         [&] {
             auto circle = std::make_unique<TCircle>();
             circle->Center.GlobalX = 1.2;
             circle->Center.GlobalY = -0.9;
             circle->Radius = 0.4;
             circle->RecallMark = true;
             Added(std::move(circle));
         }},
        {"the last element removed", [&] { part.set.Elements.pop_back(); }},
        {"an element replaced by another kind where it stands",
         [&] { part.set.Elements.Replace(0, std::make_unique<TPoint2D>()); }},
        {"the element of pick colour 2 highlighted",
         [&] {
             picked = 2;
             usePicked = true;
         }},
        {"the mouse on the ellipse's axis end, which alone is marked then",
         [&] {
             for (TMeasureUI* ui : {&kept, &drawn}) {
                 ui->MousePoint.RealX = 2.4;
                 ui->MousePoint.RealY = -1.2;
             }
         }},
        {"the stage moved by a pixel", [&] { stage.RealX += 0.01; }},
        {"the calibration turned",
         [&] {
             calibration.CoeffLinear(1, 0) = 0.001;
             calibration.CoeffLinear(3, 0) = -0.001;
         }},
        {"zoomed about the lens centre",
         [&] {
             calibration.bMotorized = true;
             calibration.bZoomSectionSelected = true;
             calibration.CurrentZoom.Ratio = 1.7;
             calibration.LenCenter.PixelX = 150;
             calibration.LenCenter.PixelY = 110;
         }},
        {"another number format", [&] { MessageTable().NumberFormat = "0.00"; }},
        {"labels in a translated part frame",
         [&] {
             part.set.Grid.PartOrigin.GlobalX = 0.5;
             part.set.Grid.SetMode(TGridMode::Translated);
         }},
        {"a pick held for combination, merged points shown",
         [&] {
             combination.AddElement(TImgPoint{}, 1, TImgPoint{}, false);
             combination.mergedPoints1.push_back(AtPixel(50, 60));
         }},
        {"both images made smaller",
         [&] {
             for (TImage* image : {&keptLive, &keptPick, &drawnLive, &drawnPick})
                 image->SetSize(300, 200);
         }},
        // The part's millimetres taken as inch: little is left in view.
        {"shown in inch", [&] { reader.InchUnits = true; }},
    };
    int painted = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::uint64_t laid = kept.ElementLayer.Use().laid;
        c.change();
        EXPECT_TRUE(SameFrames());
        // A change is drawn, then kept and laid.
        EXPECT_GT(kept.ElementLayer.Use().laid, laid);
        painted = std::max(painted, keptPick.Width() * keptPick.Height() - CountColoured(keptPick, clWhite));
    }
    // Far from vacuous: the elements cover half the pick image.
    EXPECT_GT(painted, keptPick.Width() * keptPick.Height() / 2);
}

// The same without culling, where the list drawn stays whatever the calibration or the stage do.
TEST_F(KeptElementLayerTest, ALaidLayerHasEveryPixelOfTheDrawnOneWithoutCullingToo) {
    kept.CullElements = drawn.CullElements = false;
    ThroughEveryChange();
}

} // namespace
