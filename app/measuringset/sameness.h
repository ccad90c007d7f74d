#pragma once
// Whether two elements coincide, and whether a point lies on a line: constructions from two
// identical elements and from collinear input are refused. Every equality is exact; no tolerance
// applies.

class TPoint2D;
class TLine;
class TCircle;

// Same global position; pixel positions are not compared.
bool SamePoint(const TPoint2D& a, const TPoint2D& b);
// Same ends, in either order.
bool SameLine(const TLine& a, const TLine& b);
// Same centre and radius.
bool SameCircle(const TCircle& a, const TCircle& b);
// The point lies within 0.00005 of the infinite line through the line's ends (exactly 0.00005
// counts as on it).
bool IsPointOnLine(const TPoint2D& point, const TLine& line);
