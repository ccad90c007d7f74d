#include "captionapply.h"

#include "captions.h"

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QListWidget>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QWidget>
#include <cstring>

namespace {

QObject* FindObject(QWidget* root, const TCaptionRow& row) {
    const char* name = row.Object;
    // The window's own name stands for the window, whatever object name it carries.
    if (std::strcmp(name, row.Window) == 0 || root->objectName() == QLatin1String(name)) return root;
    return root->findChild<QObject*>(QString::fromUtf8(name));
}

// A page is found through the tab widget that holds it.
QTabWidget* TabsOf(QWidget* page) {
    for (QWidget* up = page->parentWidget(); up; up = up->parentWidget())
        if (auto* tabs = qobject_cast<QTabWidget*>(up)) return tabs->indexOf(page) >= 0 ? tabs : nullptr;
    return nullptr;
}

// A page's caption is its tab's text.
bool SetPageCaption(QWidget* page, const QString& text) {
    QTabWidget* tabs = TabsOf(page);
    if (!tabs) return false;
    tabs->setTabText(tabs->indexOf(page), text);
    return true;
}

// A radio group made of a plain widget around one titled group box: the box holds the texts.
QGroupBox* WrappedGroup(QObject* object) {
    if (qobject_cast<QGroupBox*>(object)) return nullptr;
    const auto boxes = object->findChildren<QGroupBox*>(QString(), Qt::FindDirectChildrenOnly);
    return boxes.size() == 1 ? boxes.front() : nullptr;
}

bool SetHint(QObject* object, const QString& text) {
    if (auto* action = qobject_cast<QAction*>(object)) {
        action->setToolTip(text);
        return true;
    }
    auto* widget = qobject_cast<QWidget*>(object);
    if (!widget) return false;
    if (QTabWidget* tabs = TabsOf(widget)) {
        tabs->setTabToolTip(tabs->indexOf(widget), text);
        return true;
    }
    widget->setToolTip(text);
    return true;
}

// A combo box's shown text: the list shows its first item, without the change handler running
// (the items rows that follow give item 0 the text).
bool SetShownText(QObject* object, const QString& text) {
    auto* combo = qobject_cast<QComboBox*>(object);
    if (!combo || combo->count() == 0) return false;
    const QSignalBlocker quiet(combo);
    combo->setCurrentIndex(0);
    if (combo->isEditable()) combo->setEditText(text);
    return true;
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
    if (QGroupBox* box = WrappedGroup(object)) {
        box->setTitle(text);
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
    if (QGroupBox* wrapped = WrappedGroup(object)) object = wrapped;
    if (auto* group = qobject_cast<QGroupBox*>(object)) {
        const auto buttons = group->findChildren<QAbstractButton*>();
        if (item < 0 || item >= buttons.size()) return false;
        buttons[item]->setText(text);
        return true;
    }
    return false;
}

bool ApplyRow(QWidget* root, const TCaptionRow& row, const QString& caption) {
    QObject* object = FindObject(root, row);
    if (!object) return false;
    if (std::strcmp(row.Property, "Items") == 0) return SetItem(object, row.Item, caption);
    if (std::strcmp(row.Property, "Hint") == 0) return SetHint(object, caption);
    if (std::strcmp(row.Property, "Text") == 0) return SetShownText(object, caption);
    return SetCaption(object, root, caption);
}

} // namespace

int ApplyCaptions(QWidget* root, std::string_view window, int language, std::vector<std::string>* misses) {
    if (!root || language < DesignCaptions || language > 2) return 0;
    int applied = 0;
    std::string text;
    for (const TCaptionRow& row : CaptionRowsOf(window)) {
        if (!CaptionText(row, language, text)) continue;
        if (ApplyRow(root, row, QString::fromStdString(text))) {
            ++applied;
        } else if (misses) {
            std::string miss = std::string(row.Object) + '.' + row.Property;
            if (row.Item >= 0) miss += '[' + std::to_string(row.Item) + ']';
            misses->push_back(std::move(miss));
        }
    }
    return applied;
}

namespace {

// Room a control's own decoration takes beside its text: the tick box, the button's frame or the
// frame line either side of a group's title.
int Decoration(const QWidget* widget) {
    if (qobject_cast<const QCheckBox*>(widget) || qobject_cast<const QRadioButton*>(widget)) return 20;
    if (qobject_cast<const QAbstractButton*>(widget)) return 6;
    if (qobject_cast<const QGroupBox*>(widget)) return 16;
    return 0;
}

QString ShownText(const QWidget* widget) {
    if (auto* button = qobject_cast<const QAbstractButton*>(widget)) return button->text();
    if (auto* group = qobject_cast<const QGroupBox*>(widget)) return group->title();
    if (auto* label = qobject_cast<const QLabel*>(widget)) return label->wordWrap() ? QString() : label->text();
    return {};
}

// A control's name, or for an unnamed one (an item of a radio group) its named container's.
std::string NameOf(const QWidget* widget) {
    for (const QWidget* w = widget; w; w = w->parentWidget())
        if (!w->objectName().isEmpty()) return w->objectName().toStdString() + (w == widget ? "" : "/");
    return {};
}

} // namespace

std::vector<std::string> CaptionsThatDoNotFit(QWidget* root) {
    // A window never shown has not laid out its controls yet: give them their sizes first, the
    // outer layouts before the inner ones. A control in a layout can still be squeezed, by a
    // hand-placed or fixed-size container around it.
    for (QLayout* layout : root->findChildren<QLayout*>())
        layout->activate();
    std::vector<std::string> tight;
    for (QWidget* widget : root->findChildren<QWidget*>()) {
        if (!widget->parentWidget()) continue;
        QString text = ShownText(widget);
        text.remove(QLatin1Char('&'));
        if (text.isEmpty() || text.startsWith(QLatin1Char('<'))) continue;
        if (widget->fontMetrics().horizontalAdvance(text) + Decoration(widget) > widget->width())
            tight.push_back(NameOf(widget) + ": " + text.toStdString());
    }
    return tight;
}
