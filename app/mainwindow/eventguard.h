#pragma once
// What the program does with an error that leaves an event handler: it is shown once, with its
// text, and the program goes on with the next event; the press that raised it is dropped.

#include <QApplication>
#include <exception>
#include <functional>
#include <string>

// The text shown for an error: its own message, or a plain note for anything else thrown.
std::string ErrorText(const std::exception_ptr& error);
// Shows the error in a box captioned with the application's title.
void ShowError(const std::exception_ptr& error);

// Runs one delivery; an exception leaving it is shown and the result is false.
bool DeliverGuarded(const std::function<bool()>& deliver);

class TTavroApplication : public QApplication {
public:
    using QApplication::QApplication;
    bool notify(QObject* receiver, QEvent* event) override;
};
