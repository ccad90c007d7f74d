#pragma once
// The platform's edit box with a key-press event: every typed character (8 for backspace) passes
// OnKeyPress before the box takes it, and the handler may drop it (0) or type another character
// in its place. Only what the operator does raises textEdited; texts the program sets raise none.

#include <QLineEdit>
#include <functional>

class QKeyEvent;

// The character a key types, as the key-press event sees it: 8 for backspace, '?' for a
// character outside ASCII, 0 for a key that types nothing (Enter included).
char TypedCharacter(const QKeyEvent& event);

class TFilteredEdit : public QLineEdit {
public:
    explicit TFilteredEdit(QWidget* parent = nullptr) : QLineEdit(parent) {}

    std::function<void(char& key)> OnKeyPress;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    // Types the key as it came (replaced 0) or the character that replaced it.
    void TypeKey(QKeyEvent* event, char replaced);
};
