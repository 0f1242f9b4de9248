#pragma once

#include <QListWidget>
#include <QString>

// Inserts `text` at its place in a list kept in case-insensitive order, as a sorted list
// box orders its items; `data` goes with the item (Qt::UserRole). Returns the item.
inline QListWidgetItem* InsertSorted(QListWidget* list, const QString& text, int data = 0) {
    int row = 0;
    while (row < list->count() &&
           QString::compare(list->item(row)->text(), text, Qt::CaseInsensitive) <= 0)
        ++row;
    auto* item = new QListWidgetItem(text);
    item->setData(Qt::UserRole, data);
    list->insertItem(row, item);
    return item;
}
