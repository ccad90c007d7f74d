#pragma once
// Check lists: list widgets whose items carry a tick, with their "Select all" and "Remove all".

#include <QListWidget>

// A list of count checkable items, all clear, without texts (the captions name them).
QListWidget* MakeCheckList(QWidget* parent, const char* name, int count);
bool Ticked(const QListWidget* list, int item);
void SetTicked(QListWidget* list, int item, bool ticked);
void SetAllTicked(QListWidget* list, bool ticked);
