#pragma once
// The engineer's level as the tests reach it: passwords in the machine folder before the start,
// and the unlock through Help > About, a double-click on the logo and the password typed.

#include "aboutbox.h"
#include "appwindows.h"
#include "mainform.h"
#include "passwordform.h"
#include "passwordstore.h"
#include "whenshown.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QString>
#include <QToolButton>
#include <filesystem>

inline constexpr const char* kEngineerPassword = "level two";

// Level one "level one", level two kEngineerPassword.
inline bool WriteEngineerPasswords(const std::filesystem::path& folder) {
    tavro::TPasswordStore store;
    store.SetEntry(1, tavro::TPasswordEntry::Make("level one", 1000));
    store.SetEntry(2, tavro::TPasswordEntry::Make(kEngineerPassword, 1000));
    return store.Write(folder / "Engineer.pwd");
}

inline void UnlockThroughAbout(const QString& password = QString::fromUtf8(kEngineerPassword)) {
    WhenShown<TAboutBox>([](TAboutBox& about) {
        QMouseEvent twice(QEvent::MouseButtonDblClick, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(about.IMG_TAVRO, &twice);
    });
    WhenShown<TPasswordForm>([password](TPasswordForm& form) {
        form.maskeditEngineerPassword->setText(password);
        form.sbUnlockUI->click();
    });
    MainForm->H_AboutTAVRO25->trigger();
}
