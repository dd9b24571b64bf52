#pragma once

#include "engine/copy_report.h"
#include "engine/target_preview.h"
#include "list/copy_list_model.h"

#include <QAbstractTableModel>

namespace brassmoor {

// The preview as a table, "#", "Source", "Target", "What happens", one row per
// entry in list order; each cell is made when it is asked for. Qt::UserRole
// gives the sort key (the number for "#"). The list must not change while the
// model is in use.
class PreviewTableModel final : public QAbstractTableModel {
public:
    PreviewTableModel(const TargetPreview& preview, const CopyListModel& list,
                      QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    const TargetPreview& m_preview;
    const CopyListModel& m_list;
};

// The last copy run's report as a table, "#", "Source", "Target", "Outcome",
// "Details", made cell by cell as the preview's is.
class CopyReportTableModel final : public QAbstractTableModel {
public:
    explicit CopyReportTableModel(const CopyReport& report, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    const CopyReport& m_report;
};

// The column both tables search when the user types.
inline constexpr int kSourceColumn = 1;

} // namespace brassmoor
