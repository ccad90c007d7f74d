#include "jxtools.h"

namespace {

void NoteCursor(JxToolCommon& tool, int x, int y) {
    tool.cursorPoint.PixelX = x;
    tool.cursorPoint.PixelY = y;
}

} // namespace

// Handles and rubber bands arrive with each tool's outline; until then a move only notes where
// the cursor is.
void JxPointMeasure::MouseMove(int x, int y) {
    NoteCursor(*this, x, y);
}
void JxLineMeasure::MouseMove(int x, int y) {
    NoteCursor(*this, x, y);
}
void JxCircleMeasure::MouseMove(int x, int y) {
    NoteCursor(*this, x, y);
}
void JxArcMeasure::MouseMove(int x, int y) {
    NoteCursor(*this, x, y);
}
void JxEllipseMeasure::MouseMove(int x, int y) {
    NoteCursor(*this, x, y);
}
void JxPointGroupMeasure::MouseMove(int x, int y) {
    NoteCursor(*this, x, y);
}
void JxEdgePointMeasure::MouseMove(int x, int y) {
    NoteCursor(*this, x, y);
}
