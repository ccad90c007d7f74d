/*
 * Checks the two sources KeyDown answers from: the key events the application receives, and an
 * override object for as long as it lives. The first test presses two keys through SendKey and
 * releases them one at a time, leaving neither held at its end. The second swaps in chosen keys
 * and a chosen window activity, then lets both go.
 */
#include "keystate.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>
#include <gtest/gtest.h>

namespace tavro {
namespace {

void SendKey(QWidget& target, QEvent::Type type, int key, bool autoRepeat = false) {
    QKeyEvent event(type, key, Qt::NoModifier, QString(), autoRepeat);
    // sendEvent delivers before it returns, so KeyDown can be asked straight away and the event
    // may live on the stack.
    QApplication::sendEvent(&target, &event);
}

TEST(KeyState, HeldKeysFollowTheApplicationsKeyEvents) {
    QWidget window;
    EXPECT_FALSE(KeyDown(VK_SPACE));
    SendKey(window, QEvent::KeyPress, Qt::Key_Space);
    SendKey(window, QEvent::KeyPress, Qt::Key_Execute);
    EXPECT_TRUE(KeyDown(VK_SPACE));
    EXPECT_TRUE(KeyDown(VK_EXECUTE));
    // The keyboard's repeat releases a held key only on paper.
    SendKey(window, QEvent::KeyRelease, Qt::Key_Space, true);
    EXPECT_TRUE(KeyDown(VK_SPACE));
    SendKey(window, QEvent::KeyRelease, Qt::Key_Space);
    EXPECT_FALSE(KeyDown(VK_SPACE));
    // Keys are held independently: letting Space go must not release Execute.
    EXPECT_TRUE(KeyDown(VK_EXECUTE));
    SendKey(window, QEvent::KeyRelease, Qt::Key_Execute);
    EXPECT_FALSE(KeyDown(VK_EXECUTE));
    EXPECT_FALSE(KeyDown('A'));
}

TEST(KeyState, OverridesStandInWhileAlive) {
    QWidget window;
    {
        KeyStateOverride keys{VK_EXECUTE};
        ActiveWindowOverride active(true);
        EXPECT_TRUE(KeyDown(VK_EXECUTE));
        EXPECT_FALSE(KeyDown(VK_SPACE));
        EXPECT_TRUE(WindowActive(&window));
        keys.Set({VK_SPACE});
        active.Set(false);
        EXPECT_TRUE(KeyDown(VK_SPACE));
        EXPECT_FALSE(WindowActive(&window));
    }
    // Offscreen, an unshown window is never the active one.
    EXPECT_FALSE(WindowActive(&window));
    EXPECT_FALSE(WindowActive(nullptr));
}

} // namespace
} // namespace tavro
