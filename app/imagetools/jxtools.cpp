#include "jxtools.h"

// Mouse handling arrives with each tool's outline; until then a move changes nothing.
void JxPointGroupMeasure::MouseMove(int, int) {}
void JxEdgePointMeasure::MouseMove(int, int) {}
