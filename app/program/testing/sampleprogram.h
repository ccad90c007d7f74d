#pragma once
// A part program with one step of every kind a step can have, every field away from its start
// value and the elements of the element-producing kinds copied from a part of every type: the
// program file's tests and its fuzzing seeds write and read the same program. Free of the test
// framework, so that the seed program can use it.

#include "autoinspection.h"
#include "geometricset.h"
#include "oneofeach.h"
#include "programfile.h"

#include <numbers>

namespace sampleprogram {

inline TImgPoint Point(int k, double base) {
    TImgPoint p;
    p.PixelX = base + k;
    p.PixelY = base - k / 3.0;
    p.RealX = -base / 7.0 + k * 0.001;
    p.RealY = base / 9.0;
    p.RealZ = k * 0.25;
    p.Marked = k % 2 == 1;
    return p;
}

// Every kind the step list and the run know.
inline std::vector<int> Kinds() {
    std::vector<int> kinds;
    for (int k = 1; k <= 68; ++k)
        kinds.push_back(k);
    for (int k = 1001; k <= 1023; ++k)
        kinds.push_back(k);
    return kinds;
}

// The copy of the first element of the part from index on that lies within the machine's reach,
// and the middle of its box (mm with unit the millimetres per unit of the copy); null when none.
inline std::shared_ptr<TElement> ProductFrom(const TResourceVector& part, std::size_t index, double unit,
                                             TRealRect& box) {
    for (std::size_t k = 0; k < part.size(); ++k) {
        std::shared_ptr<TElement> copy = TAutoInspection::CopyElement(*part[(index + k) % part.size()]);
        if (!copy || !ProductInReach(*copy, unit, {})) continue;
        copy->UpdateRealBox();
        box = copy->RealBox;
        box.Left *= unit, box.Right *= unit, box.Top *= unit, box.Bottom *= unit;
        return copy;
    }
    return nullptr;
}

// unit: millimetres per unit of the part's elements, which the copies keep: the step was measured
// from stage positions beside its element.
inline TAutoMethodInspection Step(int kind, const TResourceVector& part, double unit = 1.0) {
    TAutoMethodInspection s;
    const double d = kind + std::numbers::pi / 10; // not a short decimal
    s.Kind = static_cast<std::int16_t>(kind);
    s.SubMode = static_cast<std::uint8_t>(kind % 3);
    s.ToolRect = {kind, kind + 1, kind + 20, kind + 30};
    s.StageX = -d / 3;
    s.StageY = d / 7;
    s.StageZ = 1.0 / d;
    s.Scale = 1.0 + 1.0 / d;
    s.ImagePoint1 = Point(kind, 11.5);
    s.ImagePoint2 = Point(kind, 12.5);
    s.EdgeSearchRect = {1, 2, 3, kind};
    s.EdgeLine = {kind, 4, 5, 6};
    s.FrameAngle = d / 100;
    s.PointTable = {{kind % 4, -1}, {kind % 5, 2}};
    s.RefX = d * 1e-7;
    s.RefY = -d * 1e5;
    s.ImageLine.StartPoint = Point(kind, 1.0);
    s.ImageLine.EndPoint = Point(kind, 2.0);
    s.ImageLine.MiddlePoint = Point(kind, 1.5);
    s.ImageLine.Length = d;
    s.ImageLine.MeanDistance = d / 1000;
    s.ImageLine.MaxDistance = d / 100;
    s.ImageLine.MinDistance = -d / 1000;
    s.PickX = kind * 3;
    s.PickY = -kind;
    s.DetectPixel = 7;
    s.Spc.ItemName = kind == 1015 ? "3 Line_Length" : "item " + std::to_string(kind);
    s.Spc.QuantityName = kind == 1015 ? "Line_Length" : "";
    s.Spc.SubgroupSize = 2 + kind % 5;
    s.Spc.ElementNumber = kind % 4 + 1;
    s.Spc.Nominal = d;
    s.Spc.UpperTolerance = 0.05;
    s.Spc.LowerTolerance = 0.02;
    s.Spc.UpperLimit = d + 0.05;
    s.Spc.LowerLimit = d - 0.02;
    s.SpcIndex = kind % 2;
    s.SpcDefined = kind % 2;
    s.PanTranslated = kind % 2;
    s.PanRotated = (kind + 1) % 2;
    s.PanRotatedTranslated = 1;
    s.AxisAngle = -d / 50;
    s.FrameNumber = kind % 9;
    for (int i = 0; i < 5; ++i)
        s.LampLevels[i] = 40 + i + kind % 7;
    s.LampSegments = static_cast<std::uint8_t>(kind & 0x1F);
    s.FromPointSets = kind % 2;
    s.CoordinateSetup = {0.5, -0.25, d / 360};
    s.Window = {{1, 2, 3, 4}, 11.0 + 1 / d, 0.2, 61, 0, kind};
    s.ZoomSection = {kind * 10, 6.0 + 1 / d};
    s.PartFrame = 1;
    for (int i = 0; i < 5; ++i)
        s.ImagePoints1[i] = Point(kind + i, 20.0);
    s.ToolValues[0] = 1;
    s.ToolValues[1] = -2;
    s.ToolValues[2] = kind;
    s.ToolFlag = 1;
    s.ElementCounter = kind * 2;
    s.ElementIndex = kind % 4;
    s.AngleMode = 1 + kind % 4;
    s.Selection.Index = kind % 3;
    s.Selection.PickPoint = Point(kind, 30.0);
    s.Selection.Flag = 1;
    s.SelectionTaken = 1;
    s.MatchPoint1 = Point(kind, 40.0);
    s.MatchPoint2 = Point(kind, 41.0);
    s.MatchValues[0] = 5;
    s.MatchValues[1] = -kind;
    for (int i = 0; i < 4; ++i)
        s.MatchCorners[i] = Point(kind + i, 50.0);
    s.MatchPoint3 = Point(kind, 42.0);
    s.MatchPoint4 = Point(kind, 43.0);
    s.ToolCode = 27;
    s.StageMode = 1000 - kind % 3;
    s.Threshold = kind % 2 ? -1 : 128;
    s.InvertBinary = kind % 2;
    s.Locked = (kind + 1) % 2;
    s.PointsNeeded = 3 + kind % 4;
    s.GestureOrdinal = kind % 3;
    // The element kinds keep a copy of what they made; the two-element ones two.
    TRealRect at{-3.8, -1.7, -3.8, -1.7};
    if (TAutoInspection::ElementsProduced(s, false) > 0 && !part.empty()) {
        s.FirstProduct = ProductFrom(part, static_cast<std::size_t>(kind), unit, at);
        s.FirstProductSet = s.FirstProduct ? 1 : 0;
    }
    for (int e = 0; e < 3; ++e) {
        TStepEvent event;
        event.Kind = static_cast<std::uint8_t>(e);
        event.Button = static_cast<std::uint8_t>(e % 2);
        event.Shift = static_cast<std::uint8_t>(8 << (e % 2));
        event.PixelX = 100 + e + kind;
        event.PixelY = 200 - e;
        event.RealX = -4.0 + d * 1e-3 * e;
        event.RealY = -1.8 - e / 3.0;
        // At the corners and the middle of the element's box.
        event.StageX = e == 0 ? at.Left : e == 1 ? at.Right : (at.Left + at.Right) / 2;
        event.StageY = (e == 0 ? at.Top : e == 1 ? at.Bottom : (at.Top + at.Bottom) / 2) + kind * 1e-6;
        event.StageZ = 0.125;
        s.Gesture.push_back(event);
    }
    if (s.FirstProduct && TAutoInspection::ElementsProduced(s, false) == 2) {
        // Beside the first one: a gesture's elements lie in its view.
        TRealRect second;
        s.SecondProduct = ProductFrom(part, static_cast<std::size_t>(kind) + 1, unit, second);
        if (s.SecondProduct && !ProductInReach(*s.SecondProduct, unit, s.Gesture))
            s.SecondProduct = ProductFrom(part, static_cast<std::size_t>(kind), unit, second);
        s.SecondProductSet = s.SecondProduct ? 1 : 0;
    }
    return s;
}

// The program over a part of every type, made in the set given; its copies in the unit given (mm
// per unit), which an earlier program in inch says it keeps.
inline TProgramFile Program(TGeometricSet& set, double unit = 1.0) {
    set.Clear();
    AddOneOfEachKind(set);
    TProgramFile program;
    program.InchUnits = unit != 1.0;
    for (int kind : Kinds())
        program.Steps.push_back(Step(kind, set.Elements, unit));
    return program;
}

} // namespace sampleprogram
