/*
 * Builds list widgets whose rows can be ticked and reads or sets those ticks by row number. A row
 * number outside the list reads as unticked and is ignored when set, because QListWidget::item
 * returns null for it.
 */
#include "checklist.h"

QListWidget* MakeCheckList(QWidget* parent, const char* name, int count) {
    auto* list = new QListWidget(parent);
    list->setObjectName(QString::fromUtf8(name));
    for (int i = 0; i < count; ++i) {
        auto* item = new QListWidgetItem(list);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    return list;
}

bool Ticked(const QListWidget* list, int item) {
    const QListWidgetItem* entry = list->item(item);
    return entry && entry->checkState() == Qt::Checked;
}

void SetTicked(QListWidget* list, int item, bool ticked) {
    if (QListWidgetItem* entry = list->item(item)) entry->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
}

void SetAllTicked(QListWidget* list, bool ticked) {
    for (int i = 0; i < list->count(); ++i) SetTicked(list, i, ticked);
}
