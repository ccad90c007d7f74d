#pragma once
// The distance of a circle from a line as a segment to the foot on the line: from the centre, or
// from the circle point farthest from or nearest to the line. It is appended as a plain line.

#include "circle.h"
#include "pointlinedis.h"

#include <cstdint>

class TCircleCenterLineDis : public TPointLineDis {
public:
    // The input circle as the tool filled it.
    TCircle SrcCircle;
    // The construction tool's pick progress; no operation of the class reads them.
    bool CircleFitted = false;
    bool CirclePicked = false;
    // 0 from the centre, 1 from the farthest circle point, any other value (the tool sets 2) from
    // the nearest.
    std::int32_t DistanceMode = 0;

    // point is SrcCircle's centre. The circle points are those across the line from the centre
    // (on the perpendicular through it, also when the centre lies on the line); on equal
    // distances the second crossing is the far point. False, with the segment unchanged, when
    // that perpendicular does not cross SrcCircle.
    bool Compute(const TPoint2D& point, const TLine& line) override;
};
