/*
 * Routes message boxes, beeps and system sounds through three replaceable handlers, each held in a
 * function-local static that starts with the desktop version. The public calls just forward to the
 * current handler, and the setters swap it and hand back the old one. The recorders use that swap:
 * they install a lambda on construction and put the previous handler back on destruction.
 * Recorders of one kind that overlap must therefore end in reverse order, or a handler that points
 * to a destroyed recorder is put back.
 */
#include "services.h"

#include <QApplication>
#include <QMessageBox>
#include <QString>
#include <cstdio>

namespace tavro {
namespace {

// Shared by the path without a window and by MessageBoxRecorder, so a YesNo question gets Yes from
// both.
MsgResult DefaultAnswer(MsgButtons buttons) {
    return buttons == MsgButtons::YesNo || buttons == MsgButtons::YesNoCancel ? MsgResult::Yes
                                                                              : MsgResult::Ok;
}

MsgResult ShowQtMessageBox(const std::string& text, const std::string& caption, MsgButtons buttons) {
    // A message box is a widget and needs a QApplication; without one the text goes to stderr and
    // the caller gets an answer at once instead of waiting.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
        std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
        return DefaultAnswer(buttons);
    }
    QMessageBox::StandardButtons set = QMessageBox::Ok;
    switch (buttons) {
    case MsgButtons::Ok:
        set = QMessageBox::Ok;
        break;
    case MsgButtons::OkCancel:
        set = QMessageBox::Ok | QMessageBox::Cancel;
        break;
    case MsgButtons::YesNo:
        set = QMessageBox::Yes | QMessageBox::No;
        break;
    case MsgButtons::YesNoCancel:
        set = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
        break;
    case MsgButtons::RetryCancel:
        set = QMessageBox::Retry | QMessageBox::Cancel;
        break;
    }
    QMessageBox box(QMessageBox::NoIcon, QString::fromStdString(caption), QString::fromStdString(text), set,
                    QApplication::activeWindow());
    // A question asked in the middle of long work is answered with the arrow, not the busy cursor.
    const bool busy = QApplication::overrideCursor() != nullptr;
    // Pushes the arrow above the busy cursor on Qt's override stack. The pop after exec depends on
    // the same flag, so it removes just this arrow and the caller's busy cursor shows again.
    if (busy) QApplication::setOverrideCursor(Qt::ArrowCursor);
    // exec runs its own event loop, so timers and queued events of the program can still fire
    // while the box is open.
    const int answer = box.exec();
    if (busy) QApplication::restoreOverrideCursor();
    // exec returns Qt's button value, which differs from MsgResult's numbers, so it is mapped case
    // by case and not cast.
    switch (answer) {
    case QMessageBox::Cancel:
        return MsgResult::Cancel;
    case QMessageBox::Yes:
        return MsgResult::Yes;
    case QMessageBox::No:
        return MsgResult::No;
    case QMessageBox::Retry:
        return MsgResult::Retry;
    default:
        return MsgResult::Ok;
    }
}

void DesktopBeep(int, int) {
    // The desktop beep has no pitch or length of its own; it never blocks.
    if (qobject_cast<QApplication*>(QCoreApplication::instance())) QApplication::beep();
}

void DesktopSystemSound(SystemSound) {
    // The desktop offers one sound for every kind.
    if (qobject_cast<QApplication*>(QCoreApplication::instance())) QApplication::beep();
}

SystemSoundHandler& CurrentSystemSound() {
    static SystemSoundHandler handler = DesktopSystemSound;
    return handler;
}

MessageBoxHandler& CurrentMessageBox() {
    static MessageBoxHandler handler = ShowQtMessageBox;
    return handler;
}

BeepHandler& CurrentBeep() {
    static BeepHandler handler = DesktopBeep;
    return handler;
}

} // namespace

MsgResult MessageBox(const std::string& text, const std::string& caption, MsgButtons buttons) {
    return CurrentMessageBox()(text, caption, buttons);
}

MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler) {
    // Replacing an empty handler before the swap keeps the stored one callable; invoking an empty
    // std::function would throw.
    if (!handler) handler = ShowQtMessageBox;
    return std::exchange(CurrentMessageBox(), std::move(handler));
}

void Beep(int frequencyHz, int durationMs) {
    CurrentBeep()(frequencyHz, durationMs);
}

BeepHandler SetBeepHandler(BeepHandler handler) {
    if (!handler) handler = DesktopBeep;
    return std::exchange(CurrentBeep(), std::move(handler));
}

void PlaySystemSound(SystemSound sound) {
    CurrentSystemSound()(sound);
}

SystemSoundHandler SetSystemSoundHandler(SystemSoundHandler handler) {
    if (!handler) handler = DesktopSystemSound;
    return std::exchange(CurrentSystemSound(), std::move(handler));
}

MessageBoxRecorder::MessageBoxRecorder() {
    previous_ =
        SetMessageBoxHandler([this](const std::string& text, const std::string& caption, MsgButtons b) {
            // The call is logged before an answer is chosen. With one scripted No, two YesNo boxes
            // return No and then Yes.
            calls_.push_back({text, caption, b});
            if (answers_.empty()) return DefaultAnswer(b);
            const MsgResult r = answers_.front();
            answers_.pop_front();
            return r;
        });
}

MessageBoxRecorder::~MessageBoxRecorder() {
    SetMessageBoxHandler(std::move(previous_));
}

BeepRecorder::BeepRecorder() {
    // Both lambdas capture this, so the recorder must stay at its address. Beeps and sounds go to
    // separate lists, which do not show their order relative to each other.
    previous_ = SetBeepHandler([this](int f, int ms) { beeps_.emplace_back(f, ms); });
    previousSound_ = SetSystemSoundHandler([this](SystemSound sound) { sounds_.push_back(sound); });
}

BeepRecorder::~BeepRecorder() {
    SetSystemSoundHandler(std::move(previousSound_));
    SetBeepHandler(std::move(previous_));
}

} // namespace tavro
