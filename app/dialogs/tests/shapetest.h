#pragma once
// The tolerance dialog's test fixture: a measuring set, the dialog on it, and the operator's keys
// and page switches.

#include "geometricset.h"
#include "kdmessage.h"
#include "shapefm.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTabWidget>
#include <cctype>
#include <gtest/gtest.h>
#include <string>
#include <vector>

// Each character typed as a key press on the widget.
inline void TypeKeys(QWidget* target, const std::string& text) {
    for (char c : text) {
        const Qt::Key key = c == '.' ? Qt::Key_Period : c == '-' ? Qt::Key_Minus : Qt::Key(std::toupper(c));
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier, QString(QChar(c)));
        QApplication::sendEvent(target, &event);
    }
}

class ShapeDialogTest : public ::testing::Test {
protected:
    ShapeDialogTest() { MessageTable().NumberFormat = "0.000"; }
    ~ShapeDialogTest() override { MessageTable().SetLanguage(1); }

    // Makes the element at index current and opens the dialog on it (or refreshes it).
    void Open(int index) {
        set.Current = index;
        if (dialog.isVisible())
            dialog.ShowSelectedElement();
        else
            dialog.show();
    }
    // The operator switches pages.
    void SwitchTo(QWidget* page) { dialog.PageControl1->setCurrentWidget(page); }
    std::vector<bool> VisibleTabs() const {
        std::vector<bool> tabs;
        for (int k = 0; k < dialog.PageControl1->count(); ++k)
            tabs.push_back(dialog.PageControl1->isTabVisible(k));
        return tabs;
    }

    TGeometricSet set;
    TShapeFm dialog{&set};
};
