#pragma once
// A bound measuring set with the tools' inputs at hand: elements added as image results, a tool
// chosen as its button does, picks at an element's own pixels, and the prompt and the messages
// read back.

#include "distancemethod.h"
#include "picking.h"
#include "setbench.h"

#include "kdmessage.h"
#include "services.h"

#include <gtest/gtest.h>

#include <string>

struct ToolBench : SetBench {
    ToolBench() { PointsNeeded = 3; }
    ~ToolBench() { PointsNeeded = 0; }

    // What the tool button does: the preset, then the mode.
    void Select(std::int16_t mode) {
        const TGeometricSet::TToolButton* button = TGeometricSet::ToolButton(mode);
        ASSERT_NE(button, nullptr);
        if (button->Preset > 0) PointsNeeded = button->Preset;
        set.SetMeasureMode(mode);
        PointsTaken = 0;
    }
    // A right-button pick of element index at drawing pixel (x, y).
    void Pick(int index, int x, int y) {
        PickedIndex = index;
        set.RunMeasureMode(1, x, y);
    }
    // A pick of the element at pixel offset (dx, dy) from its point p, as the drawing shows it now.
    void PickNear(int index, const TPoint2D& p, int dx = 0, int dy = 0) {
        Pick(index, p.PixelX + dx, p.PixelY + dy);
    }
    // A point result, its list index returned.
    int Point(double x, double y) {
        AddPoint(x, y);
        return Last();
    }
    int Segment(double x1, double y1, double x2, double y2) {
        AddLine(x1, y1, x2, y2);
        return Last();
    }
    int Circle(double x, double y, double r) {
        TImgCircle record;
        record.Center = RealPoint(x, y);
        record.Radius = r;
        record.Diameter = 2 * r;
        EXPECT_TRUE(set.AddImageElement(record));
        return Last();
    }
    // The crossing point of two lines, as the crossing tool would list it.
    int Crossing(const TLine& first, const TLine& second) {
        TLine a = first, c = second;
        EXPECT_TRUE(set.WorkTwoLineCrossPoint.AddToSet(&a, &c, nullptr, &set));
        set.ShowNewElement();
        return Last();
    }
    // A parallel pair of the two lines, placed on the drawing.
    int Pair(const TLine& first, const TLine& second) {
        set.Elements.push_back(std::make_unique<TParallelLine>(first, second));
        set.Elements.back()->GlobalToPixel(&set.Grid);
        set.ShowNewElement();
        return Last();
    }
    int Last() const { return static_cast<int>(set.Elements.size()) - 1; }
    int Count() const { return static_cast<int>(set.Elements.size()); }
    template <class T> T& At(int index) {
        return dynamic_cast<T&>(*set.Elements.at(static_cast<std::size_t>(index)));
    }
    TCircle& CircleAt(int index) { return At<TCircle>(index); }
    std::string Prompt() const { return status.Caption(); }
    // Every element has exactly one tree node.
    void ExpectOneNodeEach() const {
        EXPECT_EQ(set.TreeNodes.size(), set.Elements.size());
        EXPECT_EQ(xtree.TopCount(), Count());
    }
};

// The distance dialog as the operator uses it: showing resets the choice to 0, then the operator
// clicks the scripted one.
struct DistanceDialog : TDistanceMethodSeam {
    int Choice = 0;
    bool TwoCircleDefault = false;
    bool CircleLineDefault = false;
    int Shown = 0;
    bool TwoCircleCbTicked() const override { return TwoCircleDefault; }
    bool CircleLineCbTicked() const override { return CircleLineDefault; }
    int ShowModal() override {
        ++Shown;
        Solution = 0;
        Solution = Choice;
        return 1;
    }
};

// The message texts shown while it lives, in order.
struct Messages {
    tavro::MessageBoxRecorder recorder;
    std::vector<std::string> Texts() const {
        std::vector<std::string> texts;
        for (const auto& call : recorder.Calls())
            texts.push_back(call.text);
        return texts;
    }
    static std::string Text(int index) { return MessageTable().Text(index); }
};

inline void ExpectAt(const TPoint2D& p, double x, double y, double tolerance = 1e-9) {
    EXPECT_NEAR(p.GlobalX, x, tolerance);
    EXPECT_NEAR(p.GlobalY, y, tolerance);
}
