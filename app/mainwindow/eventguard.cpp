/*
 * Qt hands each event to notify, which runs the delivery inside DeliverGuarded; a throwing handler
 * thus ends in a message box and counts as not handled.
 */
#include "eventguard.h"

#include "services.h"

std::string ErrorText(const std::exception_ptr& error) {
    try {
        // Rethrowing gives access to the stored exception's type; the pointer must not be null
        // here.
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "An unknown error occurred.";
    }
}

void ShowError(const std::exception_ptr& error) {
    tavro::MessageBox(ErrorText(error), QGuiApplication::applicationDisplayName().toStdString());
}

bool DeliverGuarded(const std::function<bool()>& deliver) {
    try {
        return deliver();
    } catch (...) {
        // The innermost delivery catches it, so a nested one never shows it twice.
        ShowError(std::current_exception());
        return false;
    }
}

bool TTavroApplication::notify(QObject* receiver, QEvent* event) {
    return DeliverGuarded([&] { return QApplication::notify(receiver, event); });
}
