#include "jxtools.h"

// Until each tool's outline arrives, a move only records where the cursor is, as every tool does
// while its first anchor is placed.
void JxArcMeasure::MouseMove(int x, int y) { cursorPoint = PointAt(x, y); }
void JxEllipseMeasure::MouseMove(int x, int y) { cursorPoint = PointAt(x, y); }
void JxPointGroupMeasure::MouseMove(int x, int y) { cursorPoint = PointAt(x, y); }
void JxEdgePointMeasure::MouseMove(int x, int y) { cursorPoint = PointAt(x, y); }
