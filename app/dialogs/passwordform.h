#pragma once
// The engineer password window: the typed text selects access level 0, 1 or 2 against the salted
// hashes of the password file. The text is cleared as soon as it has been hashed and is never
// shown, stored or logged.

#include <QDialog>

#include <cstdint>
#include <filesystem>

class QLabel;
class QLineEdit;
class QToolButton;

class TPasswordForm : public QDialog {
public:
    explicit TPasswordForm(std::filesystem::path passwordFile, QWidget* parent = nullptr);

    // Evaluates the typed text and closes the window.
    void sbUnlockUIClick();
    // Enter does what the button does.
    void maskeditEngineerPasswordKeyPress();
    // Title and prompt in the language (0 to 2; another keeps the design's).
    void LabelIn(int language);

    std::int32_t AccessLevel = 0;
    // A password was typed and tried (not closed with the close box).
    bool Evaluated = false;

    QLabel* Label1;
    QLineEdit* maskeditEngineerPassword;
    QToolButton* sbUnlockUI;

private:
    std::filesystem::path passwordFile_;
};
