#pragma once
// A group of speed buttons: at most one is down. In a group that allows all up a click on the
// down button raises it; otherwise the down button stays down until another is pressed. A group
// of one button that allows all up is a plain toggle.

#include <QObject>
#include <vector>

class QAbstractButton;

class TSpeedGroup : public QObject {
public:
    TSpeedGroup(bool allowAllUp, QObject* parent);

    bool AllowAllUp() const { return allowAllUp_; }
    // The button becomes checkable and joins the group.
    void Add(QAbstractButton* button);
    const std::vector<QAbstractButton*>& Buttons() const { return buttons_; }
    // The down button, or null.
    QAbstractButton* Down() const;

private:
    void Toggled(QAbstractButton* button, bool down);
    bool allowAllUp_;
    std::vector<QAbstractButton*> buttons_;
};
