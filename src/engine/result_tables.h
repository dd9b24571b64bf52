#pragma once

#include "engine/copy_report.h"
#include "engine/target_preview.h"
#include "list/copy_list_model.h"

#include <QAbstractTableModel>
#include <QStringList>

namespace brassmoor {

// A table of a run's entries, one row per entry in list order, its first
// column "#" (the entry's number); each cell is made when it is asked for.
// Qt::UserRole gives the sort key (the number for "#").
class EntryTableModel : public QAbstractTableModel {
public:
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

protected:
    EntryTableModel(QStringList columns, QObject* parent);

private:
    virtual int entries() const = 0;
    // The text of a column after "#" for the row (counted from 0).
    virtual QString cell(int row, int column) const = 0;

    QStringList m_columns;
};

// The preview as a table, "#", "Source", "Target", "What happens". The list
// must not change while the model is in use.
class PreviewTableModel final : public EntryTableModel {
public:
    PreviewTableModel(const TargetPreview& preview, const CopyListModel& list,
                      QObject* parent = nullptr);

private:
    int entries() const override { return m_preview.size(); }
    QString cell(int row, int column) const override;

    const TargetPreview& m_preview;
    const CopyListModel& m_list;
};

// The last copy run's report as a table, "#", "Source", "Target", "Outcome",
// "Details".
class CopyReportTableModel final : public EntryTableModel {
public:
    explicit CopyReportTableModel(const CopyReport& report, QObject* parent = nullptr);

private:
    int entries() const override { return m_report.size(); }
    QString cell(int row, int column) const override;

    const CopyReport& m_report;
};

// The column both tables search when the user types.
inline constexpr int kSourceColumn = 1;

// A table as CSV, as it shows: UTF-8, the header row, then every row's
// display texts; CRLF line ends, fields quoted when they hold a comma, a
// quote or a line break.
QByteArray TableCsv(const QAbstractItemModel& table);

// The report as the report window shows it ("Save As…").
QByteArray CopyReportCsv(const CopyReport& report);

// Writes the report's CSV to the file whole or not at all: the empty text, or
// why not.
QString SaveCopyReport(const CopyReport& report, const QString& path);

} // namespace brassmoor
