/*
 * Works out which character a key event types, lets the handler judge it, then leaves the editing
 * to QLineEdit: with the event as it came, or with a made-up one when the character was swapped.
 */
#include "filterededit.h"

#include <QKeyEvent>

char TypedCharacter(const QKeyEvent& event) {
    if (event.key() == Qt::Key_Backspace) return 8;
    if (event.key() == Qt::Key_Return || event.key() == Qt::Key_Enter) return 0;
    const QString text = event.text();
    if (text.size() != 1 || !text[0].isPrint()) return 0;
    const char16_t c = text[0].unicode();
    return c < 0x80 ? static_cast<char>(c) : '?';
}

void TFilteredEdit::keyPressEvent(QKeyEvent* event) {
    const char typed = TypedCharacter(*event);
    if (typed == 0 || !OnKeyPress) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    char key = typed;
    OnKeyPress(key);
    if (key == 0) return;
    TypeKey(event, key == typed ? 0 : key);
}

void TFilteredEdit::TypeKey(QKeyEvent* event, char replaced) {
    if (replaced == 0) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    // A swapped-in 8 goes as the Backspace key without text, because QLineEdit deletes by key and
    // inserts by text.
    QKeyEvent substitute(QEvent::KeyPress, replaced == 8 ? Qt::Key_Backspace : Qt::Key_unknown,
                         Qt::NoModifier, replaced == 8 ? QString() : QString(QChar(replaced)));
    QLineEdit::keyPressEvent(&substitute);
}
