// Tool dispatch: one routine per tool code, the locked variant of codes 2, 5, 6, 8, 9 and 10
// while lock mode is on.

#include "engine.h"

// Turns a tool code and the lock flag into a member function pointer, which RunTool then calls on
// its own engine. The choice depends on the two arguments alone, while RunTool reads ToolCode and
// LockOn afresh at each call, so both must be set before it. With the lock on, code 5 gives
// CircleInRectangleLocked, but code 3 gives ArcInRectangle either way.
TMeasure::TToolRoutine TMeasure::RoutineFor(int toolCode, bool lockOn) {
    switch (toolCode) {
    case 1:
        return &TMeasure::PointInRectangle;
    case 2:
        return lockOn ? &TMeasure::LineInRectangleLocked : &TMeasure::LineInRectangle;
    case 3:
        return &TMeasure::ArcInRectangle;
    case 5:
        return lockOn ? &TMeasure::CircleInRectangleLocked : &TMeasure::CircleInRectangle;
    case 6:
        return lockOn ? &TMeasure::EllipseInRectangleLocked : &TMeasure::EllipseInRectangle;
    case 7:
        return &TMeasure::ObjectOfPointMeasuring;
    case 8:
        return lockOn ? &TMeasure::ObjectOfLineMeasuringLocked : &TMeasure::ObjectOfLineMeasuring;
    case 9:
        return lockOn ? &TMeasure::ObjectOfCircleLocked : &TMeasure::ObjectOfCircleMeasuring;
    case 10:
        return lockOn ? &TMeasure::ObjectOfEllipseMeasuringLocked : &TMeasure::ObjectOfEllipseMeasuring;
    case 11:
        return &TMeasure::ObjectOfCentroidMeasuring;
    case 13:
        return &TMeasure::NoTool13;
    case 14:
        return &TMeasure::NoTool14;
    case 15:
        return &TMeasure::NoTool15;
    case 19:
        // These routines return bool, which the pointer type does not allow; Run wraps them and
        // drops the result.
        return &TMeasure::Run<&TMeasure::PickedPointsToPoint>;
    case 20:
        return &TMeasure::Run<&TMeasure::PickedPointsToLine>;
    case 21:
        return &TMeasure::Run<&TMeasure::PickedPointsToCircle>;
    case 22:
        return &TMeasure::PickedPointsToRectangle;
    case 23:
        return &TMeasure::Run<&TMeasure::PickedPointsToEllipse>;
    case 24:
        return &TMeasure::Run<&TMeasure::PickedPointsToArc>;
    default:
        return nullptr; // 0, 4, 12, 16 to 18, 25 and above, negative codes
    }
}

void TMeasure::RunTool() {
    // Null means nothing to run. Codes 13 to 15 and 22 pass this test and call empty routines.
    if (TToolRoutine routine = RoutineFor(ToolCode, LockOn)) (this->*routine)();
}
