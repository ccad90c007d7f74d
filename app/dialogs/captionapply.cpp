#include "captionapply.h"

#include "captions.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QTabWidget>
#include <QWidget>
#include <cstring>

namespace {

QObject* FindObject(QWidget* root, const char* name) {
    if (root->objectName() == QLatin1String(name)) return root;
    return root->findChild<QObject*>(QString::fromUtf8(name));
}

// A page's caption is its tab's text on the tab widget that holds it.
bool SetPageCaption(QWidget* page, const QString& text) {
    for (QWidget* up = page->parentWidget(); up; up = up->parentWidget()) {
        if (auto* tabs = qobject_cast<QTabWidget*>(up)) {
            const int index = tabs->indexOf(page);
            if (index < 0) return false;
            tabs->setTabText(index, text);
            return true;
        }
    }
    return false;
}

bool SetCaption(QObject* object, QWidget* root, const QString& text) {
    if (object == root) {
        root->setWindowTitle(text);
        return true;
    }
    if (auto* action = qobject_cast<QAction*>(object)) {
        action->setText(text);
        return true;
    }
    if (auto* button = qobject_cast<QAbstractButton*>(object)) {
        button->setText(text);
        return true;
    }
    if (auto* label = qobject_cast<QLabel*>(object)) {
        label->setText(text);
        return true;
    }
    if (auto* group = qobject_cast<QGroupBox*>(object)) {
        group->setTitle(text);
        return true;
    }
    if (auto* widget = qobject_cast<QWidget*>(object)) return SetPageCaption(widget, text);
    return false;
}

bool SetItem(QObject* object, int item, const QString& text) {
    if (auto* list = qobject_cast<QListWidget*>(object)) {
        if (QListWidgetItem* entry = list->item(item)) {
            entry->setText(text);
            return true;
        }
        return false;
    }
    if (auto* combo = qobject_cast<QComboBox*>(object)) {
        if (item < 0 || item >= combo->count()) return false;
        combo->setItemText(item, text);
        return true;
    }
    // A radio group: its buttons in the order they were made.
    if (auto* group = qobject_cast<QGroupBox*>(object)) {
        const auto buttons = group->findChildren<QAbstractButton*>();
        if (item < 0 || item >= buttons.size()) return false;
        buttons[item]->setText(text);
        return true;
    }
    return false;
}

} // namespace

int ApplyCaptions(QWidget* root, std::string_view window, int language) {
    if (!root || language < DesignCaptions || language > 2) return 0;
    int applied = 0;
    std::string text;
    for (const TCaptionRow& row : CaptionRowsOf(window)) {
        if (!CaptionText(row, language, text)) continue;
        QObject* object = FindObject(root, row.Object);
        if (!object) continue;
        const QString caption = QString::fromStdString(text);
        const bool done = std::strcmp(row.Property, "Items") == 0 ? SetItem(object, row.Item, caption)
                                                                   : SetCaption(object, root, caption);
        if (done) ++applied;
    }
    return applied;
}
