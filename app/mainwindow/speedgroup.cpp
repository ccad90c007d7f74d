/*
 * Keeps the buttons' checked states exclusive by listening to their toggled signals: Add connects
 * each button to Toggled, which runs once the button has already changed, and raises the others
 * or, where one must stay down, presses it again.
 */
#include "speedgroup.h"

#include <QAbstractButton>
#include <QSignalBlocker>

TSpeedGroup::TSpeedGroup(bool allowAllUp, QObject* parent) : QObject(parent), allowAllUp_(allowAllUp) {}

void TSpeedGroup::Add(QAbstractButton* button) {
    button->setCheckable(true);
    buttons_.push_back(button);
    connect(button, &QAbstractButton::toggled, this, [this, button](bool down) { Toggled(button, down); });
}

QAbstractButton* TSpeedGroup::Down() const {
    for (QAbstractButton* button : buttons_)
        if (button->isChecked()) return button;
    return nullptr;
}

void TSpeedGroup::Toggled(QAbstractButton* button, bool down) {
    if (down) {
        for (QAbstractButton* other : buttons_) {
            if (other == button || !other->isChecked()) continue;
            // Blocked, so raising the other button neither re-enters Toggled nor reaches its other
            // listeners.
            const QSignalBlocker quiet(other);
            other->setChecked(false);
        }
    } else if (!allowAllUp_ && !Down()) {
        // The last down button of a group without all up stays down.
        const QSignalBlocker quiet(button);
        button->setChecked(true);
    }
}
