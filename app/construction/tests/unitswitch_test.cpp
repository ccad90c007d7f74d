// A unit switch in the middle of a construction: whatever the tool holds follows the list's unit,
// so the result equals the one of the same picks made wholly in the new unit. Every tool that
// holds an input between picks is switched after each of its picks but the last, both ways.

#include "toolbench.h"

#include <cmath>
#include <sstream>

namespace {

// The part, in millimetres, well away from the origin so that a mixed unit cannot hide.
enum Slot { P1, P2, P3, Q1, Q2, Q3, Q4, Q5, L1, L2, C1, C2, kSlots };

struct Part {
    std::array<int, kSlots> index{};
    explicit Part(ToolBench& b) {
        const double r = 20, d = r / std::sqrt(2.0);
        index[P1] = b.Point(150, 100);
        index[P2] = b.Point(290, 240);
        index[P3] = b.Point(170, 60);
        // Five points on circle C1, centre (200, 150).
        index[Q1] = b.Point(200 + r, 150);
        index[Q2] = b.Point(200, 150 + r);
        index[Q3] = b.Point(200 - r, 150);
        index[Q4] = b.Point(200 + d, 150 - d);
        index[Q5] = b.Point(200 - d, 150 - d);
        index[L1] = b.Segment(150, 100, 290, 240);
        index[L2] = b.Segment(100, 160, 300, 160);
        index[C1] = b.Circle(200, 150, r);
        index[C2] = b.Circle(230, 150, 25);
    }
};

// One pick: a point at its own pixel, a line at its start (0) or end (1) pixel or away from
// both (-1), a circle away from its points.
struct PickOf {
    Slot slot;
    int end = -1;
};

void Pick(ToolBench& b, const Part& part, PickOf p) {
    const int index = part.index[p.slot];
    TElement& element = *b.set.Elements.at(static_cast<std::size_t>(index));
    if (auto* line = dynamic_cast<TLine*>(&element); line && p.end >= 0)
        b.PickNear(index, p.end == 0 ? line->StartPoint : line->EndPoint);
    else if (auto* point = dynamic_cast<TPoint2D*>(&element))
        b.PickNear(index, *point);
    else
        b.Pick(index, 1, 1);
}

struct SwitchCase {
    const char* what;
    std::int16_t mode;
    int needed;
    std::vector<PickOf> picks;
};

const SwitchCase kCases[] = {
    {"line by two points", 1, 2, {{P1}, {P2}}},
    {"circle by three points", 2, 3, {{Q1}, {Q2}, {Q3}}},
    {"rectangle", 3, 5, {{P3}, {Q1}, {P2}, {Q3}, {P1}}},
    {"ellipse", 4, 5, {{Q1}, {Q2}, {Q3}, {Q4}, {Q5}}},
    {"midpoint of two points", 5, 2, {{P1}, {P2}}},
    {"centre distance, picked", 6, 3, {{C1}, {C2}}},
    {"centre distance, points then picked", 6, 3, {{Q1}, {Q2}, {Q3}, {C2}}},
    {"crossing, picked", 7, 2, {{L1}, {L2}}},
    {"crossing, made then picked", 7, 2, {{P1}, {P2}, {L2}}},
    {"point to line, picked", 8, 2, {{P3}, {L2}}},
    {"centre to line, picked", 9, 3, {{C1}, {L2}}},
    {"centre to line, line then points", 9, 3, {{L2}, {Q1}, {Q2}, {Q3}}},
    {"circle and line, picked", 10, 3, {{C2}, {L1}}},
    {"circle and line, line then points", 10, 3, {{L2}, {Q1}, {Q4}, {Q5}}},
    {"two circles, picked", 11, 3, {{C1}, {C2}}},
    {"central line, picked", 12, 2, {{L1}, {L2}}},
    {"central line, made then picked", 12, 2, {{P1}, {P3}, {L2}}},
    {"point tangents, picked", 13, 3, {{P3}, {C1}}},
    {"point tangents, point then points", 13, 3, {{P3}, {Q1}, {Q2}, {Q3}}},
    {"regression line", 14, 3, {{P1}, {P3}, {P2}}},
    {"arc", 15, 3, {{Q1}, {Q2}, {Q3}}},
    {"b-spline", 16, 3, {{P3}, {P1}, {P2}}},
    {"point group", 17, 3, {{P1}, {P2}, {P3}}},
    {"width, picked", 18, 2, {{L1}, {L2}}},
    {"width, made then picked", 18, 2, {{P1}, {P2}, {L2}}},
    {"two-circle tangents, picked", 19, 3, {{C1}, {C2}}},
    {"two-circle tangents, points then picked", 19, 3, {{Q1}, {Q4}, {Q5}, {C2}}},
};

// The elements from first on in their text form, for a comparison number by number.
std::vector<std::string> Tokens(const ToolBench& b, std::size_t first) {
    std::ostringstream out;
    for (std::size_t i = first; i < b.set.Elements.size(); ++i)
        b.set.Elements[i]->Write(out);
    std::istringstream in(out.str());
    std::vector<std::string> tokens;
    for (std::string token; in >> token;)
        tokens.push_back(token);
    return tokens;
}

void ExpectSameValues(const std::vector<std::string>& actual, const std::vector<std::string>& expected) {
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < actual.size(); ++i) {
        char* end = nullptr;
        const double a = std::strtod(actual[i].c_str(), &end);
        if (end == actual[i].c_str() || *end != '\0') {
            EXPECT_EQ(actual[i], expected[i]) << "token " << i;
            continue;
        }
        const double e = std::strtod(expected[i].c_str(), nullptr);
        EXPECT_NEAR(a, e, 1e-9 * std::max(1.0, std::abs(e))) << "token " << i;
    }
}

// The part built in millimetres, switched `before` times, the first `split` picks made, switched
// once more when atSplit, the rest picked; the tool's new elements as text.
std::vector<std::string> RunTool(const SwitchCase& c, int before, std::size_t split, bool atSplit) {
    ToolBench b;
    const Part part(b);
    for (int i = 0; i < before; ++i)
        b.set.ToggleInchUnits();
    PointsNeeded = c.needed;
    b.Select(c.mode);
    const std::size_t first = b.set.Elements.size();
    for (std::size_t i = 0; i < c.picks.size(); ++i) {
        if (atSplit && i == split) b.set.ToggleInchUnits();
        Pick(b, part, c.picks[i]);
    }
    return Tokens(b, first);
}

TEST(UnitSwitch, EveryHeldInputFollowsTheUnit) {
    tavro::MessageBoxRecorder messages;
    for (const SwitchCase& c : kCases) {
        SCOPED_TRACE(c.what);
        // Millimetres to inches, and inches back to millimetres.
        for (int before : {0, 1}) {
            const std::vector<std::string> expected = RunTool(c, before + 1, 0, false);
            ASSERT_FALSE(expected.empty()) << "the picks build nothing";
            for (std::size_t split = 1; split < c.picks.size(); ++split) {
                SCOPED_TRACE("switched before pick " + std::to_string(split + 1) +
                             (before == 0 ? " to inch" : " to mm"));
                ExpectSameValues(RunTool(c, before, split, true), expected);
            }
        }
    }
    EXPECT_TRUE(messages.Calls().empty());
}

// The frame tools hold their picks too: the frame installed is the one of the new unit.
struct FrameCase {
    const char* what;
    std::int16_t mode;
    std::vector<PickOf> picks;
};

const FrameCase kFrameCases[] = {
    {"rotate by two points", 1003, {{P1}, {P3}}},
    {"point and line", 1004, {{P3}, {L1, 0}, {L1, 1}}},
    {"two lines' crossing", 1007, {{L1, 0}, {L1, 1}, {L2, 0}, {L2, 1}}},
};

struct Frame {
    double x, y, angle;
};

Frame RunFrame(const FrameCase& c, std::size_t split, bool atSplit) {
    ToolBench b;
    const Part part(b);
    if (!atSplit) b.set.ToggleInchUnits();
    b.set.StartCoordinateCommand(c.mode);
    for (std::size_t i = 0; i < c.picks.size(); ++i) {
        if (atSplit && i == split) b.set.ToggleInchUnits();
        Pick(b, part, c.picks[i]);
    }
    EXPECT_EQ(b.set.MeasureMode, TGeometricSet::IdleMode) << "no frame was installed";
    const TRotLocalOrigin& origin = b.set.Grid.RotOrigin;
    return {origin.GlobalX, origin.GlobalY, origin.GetAngle()};
}

TEST(UnitSwitch, FrameToolPicksFollowTheUnit) {
    for (const FrameCase& c : kFrameCases) {
        SCOPED_TRACE(c.what);
        const Frame expected = RunFrame(c, 0, false);
        for (std::size_t split = 1; split < c.picks.size(); ++split) {
            SCOPED_TRACE("switched before pick " + std::to_string(split + 1));
            const Frame actual = RunFrame(c, split, true);
            EXPECT_NEAR(actual.x, expected.x, 1e-9);
            EXPECT_NEAR(actual.y, expected.y, 1e-9);
            EXPECT_NEAR(actual.angle, expected.angle, 1e-12);
        }
    }
}

} // namespace
