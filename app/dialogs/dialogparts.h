#pragma once
// Parts every dialog builds: buttons named for the caption table, and rows of them.

#include <QString>
#include <initializer_list>

class QHBoxLayout;
class QPushButton;
class QWidget;

// A push button with its object name and no caption (the caption rows give it one); Enter in a
// box does not press it.
QPushButton* NamedButton(QWidget* parent, const QString& name);
// The widgets side by side, pushed to the right.
QHBoxLayout* ButtonRow(std::initializer_list<QWidget*> buttons);
