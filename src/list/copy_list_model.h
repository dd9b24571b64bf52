#pragma once

#include "list/entry_store.h"

#include <QAbstractListModel>
#include <QList>
#include <QString>
#include <vector>

namespace brassmoor {

// The copy list: the ordered source paths the copy run copies, one text per
// entry, duplicates allowed, never sorted. Positions are counted from 1.
// It is an item model with one column so that the list view shows it directly.
class CopyListModel final : public QAbstractListModel {
    Q_OBJECT

public:
    explicit CopyListModel(QObject* parent = nullptr);

    int EntryCount() const { return static_cast<int>(m_entries.size()); }
    // Throws std::out_of_range for a position outside 1..count.
    QString EntryText(int position) const;
    // The same text without a copy, valid until the list next changes.
    QStringView EntryView(int position) const;
    // Calls visit(position, text) for every entry, first to last; faster than
    // asking for each position in turn.
    template <typename Visit> void ForEachEntry(Visit visit) const {
        m_entries.forEach([&](qsizetype row, QStringView text) { visit(int(row) + 1, text); });
    }
    void AppendEntry(const QString& text);
    // Appends several entries with one change notification.
    void AppendEntries(const QList<QString>& texts);
    // The same, taking the packed texts over: a whole list file in one step.
    void AppendEntries(EntryStore&& texts);
    // Later entries move up one place. Throws std::out_of_range for a position
    // outside 1..count.
    void RemoveEntry(int position);
    // Removes the given positions (ascending, valid, no repeats) as though each
    // were removed with RemoveEntry from the highest down, but in one pass over
    // the list and with few change notifications.
    void RemoveEntries(const std::vector<int>& ascendingPositions);
    void ClearEntries();

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

    // The list view's column caption (set when the window creates its column).
    void setColumnCaption(const QString& caption);

private:
    void checkPosition(int position) const;

    EntryStore m_entries;
    QString m_columnCaption;
};

} // namespace brassmoor
