/*
 * Answers whether Shift is held through a replaceable handler, which ShiftKeyOverride swaps in and
 * out.
 */
#include "shiftstate.h"

#include <QGuiApplication>
#include <utility>

namespace tavro {
namespace {

bool QtShiftKeyDown() {
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return false;
    // Queries the keyboard state now, whereas keyboardModifiers would give the state as of the
    // last event received.
    return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ShiftModifier);
}

ShiftKeyHandler& CurrentShiftKey() {
    static ShiftKeyHandler handler = QtShiftKeyDown;
    return handler;
}

} // namespace

bool ShiftKeyDown() {
    return CurrentShiftKey()();
}

ShiftKeyHandler SetShiftKeyHandler(ShiftKeyHandler handler) {
    if (!handler) handler = QtShiftKeyDown;
    return std::exchange(CurrentShiftKey(), std::move(handler));
}

ShiftKeyOverride::ShiftKeyOverride(bool down) : down_(down) {
    // The lambda reads down_ at each call, so Set takes effect without a new handler.
    previous_ = SetShiftKeyHandler([this] { return down_; });
}

ShiftKeyOverride::~ShiftKeyOverride() {
    SetShiftKeyHandler(std::move(previous_));
}

} // namespace tavro
