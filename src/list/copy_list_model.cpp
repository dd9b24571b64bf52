/*
 * Keeps the copy list's texts in an EntryStore and serves them by 1-based position, range-checked,
 * and by the 0-based rows a Qt view asks for. Each change to the store sits between the matching
 * begin and end notification, so the view never sees rows that are not yet, or no longer, there.
 */
#include "copy_list_model.h"

#include <algorithm>
#include <functional>
#include <stdexcept>

namespace brassmoor {

namespace {

// Past this many separate runs of removed rows, one reset is cheaper for the
// view than a notification per run.
constexpr std::size_t kMaxRunNotifications = 64;

} // namespace

CopyListModel::CopyListModel(QObject* parent)
    : QAbstractListModel(parent) {}

// Positions run from 1 to EntryCount, so on an empty list every position throws.
void CopyListModel::checkPosition(int position) const {
    if (position < 1 || position > EntryCount())
        throw std::out_of_range("Invalid list position " + std::to_string(position));
}

QString CopyListModel::EntryText(int position) const {
    return EntryView(position).toString();
}

QStringView CopyListModel::EntryView(int position) const {
    checkPosition(position);
    return m_entries.at(position - 1);
}

void CopyListModel::AppendEntry(const QString& text) {
    const int row = EntryCount();
    beginInsertRows(QModelIndex(), row, row);
    m_entries.append(text);
    endInsertRows();
}

void CopyListModel::AppendEntries(const QList<QString>& texts) {
    if (texts.isEmpty())
        return;
    const int first = EntryCount();
    // Announces rows first to first+n-1: with 3 entries already held and 2 appended, rows 3 and 4.
    beginInsertRows(QModelIndex(), first, first + static_cast<int>(texts.size()) - 1);
    for (const QString& text : texts)
        m_entries.append(text);
    endInsertRows();
}

void CopyListModel::AppendEntries(EntryStore&& texts) {
    if (texts.isEmpty())
        return;
    const int first = EntryCount();
    beginInsertRows(QModelIndex(), first, first + static_cast<int>(texts.size()) - 1);
    m_entries.append(std::move(texts));
    endInsertRows();
}

void CopyListModel::RemoveEntry(int position) {
    checkPosition(position);
    beginRemoveRows(QModelIndex(), position - 1, position - 1);
    m_entries.remove(position - 1, 1);
    endRemoveRows();
}

void CopyListModel::RemoveEntries(const std::vector<int>& ascendingPositions) {
    if (ascendingPositions.empty())
        return;
    Q_ASSERT(std::adjacent_find(ascendingPositions.begin(), ascendingPositions.end(),
                                std::greater_equal<>()) == ascendingPositions.end());
    // The positions strictly rise, so checking the first and the last bounds all of them.
    checkPosition(ascendingPositions.front());
    checkPosition(ascendingPositions.back());

    // Runs of consecutive positions, as 0-based [first, last] rows, counted
    // only until there are too many to notify one by one: building the runs
    // of a pruned list of millions cost more than the removal itself.
    std::vector<std::pair<int, int>> runs;
    // Example: positions 2, 3, 4, 7 give runs [1,3] and [6,6]. A run is still added while at most
    // kMaxRunNotifications exist, so the count can pass that limit by one. The next new run then
    // ends the loop early, and that count selects the reset below.
    for (int position : ascendingPositions) {
        const int row = position - 1;
        if (!runs.empty() && runs.back().second + 1 == row)
            runs.back().second = row;
        else if (runs.size() <= kMaxRunNotifications)
            runs.emplace_back(row, row);
        else
            break;
    }

    if (runs.size() <= kMaxRunNotifications) {
        // Runs go from the last one back, so the rows of earlier runs have not yet moved when
        // their turn comes: [6,6] goes before [1,3].
        for (auto run = runs.rbegin(); run != runs.rend(); ++run) {
            beginRemoveRows(QModelIndex(), run->first, run->second);
            m_entries.remove(run->first, run->second - run->first + 1);
            endRemoveRows();
        }
        return;
    }

    beginResetModel();
    auto next = ascendingPositions.begin();
    // A single walk over the store: next moves along the positions as rows reach them, so each row
    // is compared with one position only, and row r is dropped when the position in hand is r+1.
    m_entries.keepIf([&](qsizetype row) {
        if (next != ascendingPositions.end() && *next == row + 1) {
            ++next;
            return false;
        }
        return true;
    });
    endResetModel();
}

void CopyListModel::ClearEntries() {
    if (m_entries.isEmpty())
        return;
    beginResetModel();
    m_entries.clear();
    endResetModel();
}

int CopyListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : EntryCount();
}

QVariant CopyListModel::data(const QModelIndex& index, int role) const {
    // An index from another model, a child index or a row out of range gets an empty value.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    if (role == Qt::DisplayRole)
        return m_entries.at(index.row()).toString();
    return {};
}

QVariant CopyListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (section == 0 && orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return m_columnCaption;
    return QAbstractListModel::headerData(section, orientation, role);
}

void CopyListModel::setColumnCaption(const QString& caption) {
    m_columnCaption = caption;
    Q_EMIT headerDataChanged(Qt::Horizontal, 0, 0);
}

} // namespace brassmoor
