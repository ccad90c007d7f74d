#pragma once
// The crossings of a line with a circle and of two circles, in vector form: the foot of the centre
// on the line and the common chord's foot on the line of centres stay exact for nearly vertical
// lines and for centres at nearly equal heights, far from the origin. The crossing classes, the
// distance segments, the crossing point's angle mark and the tangent constructions share them.

class TLine;

// Two crossing points, global positions.
struct TCrossingPair {
    double FirstX = 0.0;
    double FirstY = 0.0;
    double SecondX = 0.0;
    double SecondY = 0.0;
};

// Both crossings of the infinite line through line's global ends with the circle (cx, cy, r).
// A line whose ends have exactly the same X is vertical and gives the upper point first; any
// other line gives the point of larger X first. A line within 1e-10 of the radius from the centre
// is tangent and gives the foot of the centre twice. False, with out unchanged, when the line
// misses the circle or a result would not be finite.
bool CrossLineWithCircle(const TLine& line, double cx, double cy, double r, TCrossingPair& out);

// Both crossings of two circles. False for equal centres, centres within 1e-10 in both X and Y,
// circles more than 1e-10 apart or one inside the other (no tolerance), and results that would
// not be finite. Circles touching from outside within 1e-10 give the point that divides the
// centres in the ratio r1 : r2, twice. Otherwise, with centres more than 1e-10 apart in Y the
// point of larger X comes first, else the point of larger Y.
bool CrossCircles(double x1, double y1, double r1, double x2, double y2, double r2, TCrossingPair& out);
