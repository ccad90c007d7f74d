#pragma once
// The interactive tool of an image tool code (25 to 31). The tools share no base class and no
// virtual operations, so the caller's action is a generic one, instantiated for each tool.

#include "engine.h"

#include <type_traits>

namespace interaction {

// Whether a tool has its outline operations yet (Attach, Reset, MouseDown, MouseUp). A tool still
// being built has only a move; it is driven as soon as its operations arrive.
template <class Tool>
inline constexpr bool kHasOutline = requires(std::remove_cvref_t<Tool>& tool) {
    tool.Reset();
    tool.MouseDown(0, 0, 0);
    tool.MouseUp(0, 0, 0);
};

inline bool IsInteractiveCode(int code) {
    return code >= 25 && code <= 31;
}

// The record a tool's successful MouseUp fills.
inline TImageElement& ResultOf(JxPointMeasure& tool) { return tool.resultPoint; }
inline TImageElement& ResultOf(JxLineMeasure& tool) { return tool.resultLine; }
inline TImageElement& ResultOf(JxCircleMeasure& tool) { return tool.resultCircle; }
inline TImageElement& ResultOf(JxArcMeasure& tool) { return tool.resultArc; }
inline TImageElement& ResultOf(JxEllipseMeasure& tool) { return tool.resultEllipse; }
inline TImageElement& ResultOf(JxPointGroupMeasure& tool) { return tool.resultGroup; }
inline TImageElement& ResultOf(JxEdgePointMeasure& tool) { return tool.resultPoint; }

// Calls action(tool) for the tool of the code; false (nothing called) for any other code.
template <class Action>
bool WithInteractiveTool(TMeasure& engine, int code, Action&& action) {
    switch (code) {
    case 25: action(engine.PointTool); return true;
    case 26: action(engine.LineTool); return true;
    case 27: action(engine.CircleTool); return true;
    case 28: action(engine.ArcTool); return true;
    case 29: action(engine.EllipseTool); return true;
    case 30: action(engine.PointGroupTool); return true;
    case 31: action(engine.EdgePointTool); return true;
    default: return false;
    }
}

// Calls action(tool) for each of the seven, in code order.
template <class Action>
void ForEachInteractiveTool(TMeasure& engine, Action&& action) {
    for (int code = 25; code <= 31; ++code)
        WithInteractiveTool(engine, code, action);
}

} // namespace interaction
