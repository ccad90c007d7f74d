#include "screencursor.h"

namespace tavro {

TCursor& ScreenCursor() {
    static TCursor cell = crDefault;
    return cell;
}

Qt::CursorShape CursorShapeOf(TCursor id) {
    switch (id) {
    case crCross:
        return Qt::CrossCursor;
    case crSizeNESW:
        return Qt::SizeBDiagCursor;
    case crSizeNS:
        return Qt::SizeVerCursor;
    case crSizeNWSE:
        return Qt::SizeFDiagCursor;
    case crSizeWE:
        return Qt::SizeHorCursor;
    default:
        return Qt::ArrowCursor;
    }
}

} // namespace tavro
