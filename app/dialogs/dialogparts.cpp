/*
 * Makes named buttons and right-aligned rows for dialogs. A row is returned without a parent, so
 * the caller must add it to a layout, which then owns it.
 */
#include "dialogparts.h"

#include <QHBoxLayout>
#include <QPushButton>

QPushButton* NamedButton(QWidget* parent, const QString& name) {
    auto* button = new QPushButton(parent);
    button->setObjectName(name);
    button->setAutoDefault(false);
    return button;
}

QHBoxLayout* ButtonRow(std::initializer_list<QWidget*> buttons) {
    auto* row = new QHBoxLayout;
    row->addStretch();
    for (QWidget* button : buttons) row->addWidget(button);
    return row;
}
