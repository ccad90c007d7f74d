#pragma once
// Whether two elements coincide: a construction from two identical elements is refused. Every
// comparison is exact; no tolerance applies.

class TPoint2D;

// Same global position; pixel positions are not compared.
bool SamePoint(const TPoint2D& a, const TPoint2D& b);
