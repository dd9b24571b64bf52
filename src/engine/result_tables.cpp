/*
 * Shows copy entries as Qt table models and writes any table as CSV. EntryTableModel gives the
 * preview and copy-report tables their shared shape: a flat table, a "#" column numbered from 1
 * and fixed header names, with every other cell taken from the subclass's cell(). TableCsv reads a
 * table only through the model interface, and SaveCopyReport writes the report's CSV through
 * QSaveFile, so the file at the path is replaced only when commit succeeds.
 */
#include "result_tables.h"

#include <QSaveFile>

namespace brassmoor {

EntryTableModel::EntryTableModel(QStringList columns, QObject* parent)
    : QAbstractTableModel(parent)
    , m_columns(std::move(columns)) {}

int EntryTableModel::rowCount(const QModelIndex& parent) const {
    // A valid parent would be a cell's child; the table is flat, so only the root has rows and
    // columns.
    return parent.isValid() ? 0 : entries();
}

int EntryTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant EntryTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::UserRole))
        return {};
    const int row = index.row();
    if (index.column() == 0)
        return role == Qt::UserRole ? QVariant(row + 1) : QVariant(QString::number(row + 1));
    return cell(row, index.column());
}

QVariant EntryTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
        section >= m_columns.size())
        return {};
    return m_columns[section];
}

PreviewTableModel::PreviewTableModel(const TargetPreview& preview, const CopyListModel& list,
                                     QObject* parent)
    : EntryTableModel({QStringLiteral("#"), QStringLiteral("Source"), QStringLiteral("Target"),
                       QStringLiteral("What happens")},
                      parent)
    , m_preview(preview)
    , m_list(list) {}

QString PreviewTableModel::cell(int row, int column) const {
    Q_ASSERT(m_list.EntryCount() == m_preview.size()); // the list has not changed
    switch (column) {
    case 1:
        // Model rows count from 0 while the list's entries are addressed from 1, hence row + 1.
        return m_list.EntryText(row + 1);
    case 2:
        return m_preview.target(row, m_list.EntryView(row + 1));
    default:
        return m_preview.actionText(row, m_list.EntryView(row + 1));
    }
}

CopyReportTableModel::CopyReportTableModel(const CopyReport& report, QObject* parent)
    : EntryTableModel({QStringLiteral("#"), QStringLiteral("Source"), QStringLiteral("Target"),
                       QStringLiteral("Outcome"), QStringLiteral("Details")},
                      parent)
    , m_report(report) {}

QString CopyReportTableModel::cell(int row, int column) const {
    switch (column) {
    case 1:
        return m_report.source(row).toString();
    case 2:
        return m_report.target(row);
    case 3:
        return m_report.outcomeText(row);
    default:
        return m_report.failure(row);
    }
}

QByteArray TableCsv(const QAbstractItemModel& table) {
    const int columns = table.columnCount();
    QString text;
    const auto endRow = [&] {
        // Each field is written with a comma after it, so dropping the last character before
        // "\r\n" removes that row's trailing comma.
        text.chop(1); // the last field's comma
        text += QStringLiteral("\r\n");
    };
    for (int column = 0; column < columns; ++column)
        text += CsvField(table.headerData(column, Qt::Horizontal).toString()) + u',';
    endRow();
    for (int row = 0; row < table.rowCount(); ++row) {
        for (int column = 0; column < columns; ++column)
            text += CsvField(table.index(row, column).data().toString()) + u',';
        endRow();
    }
    return text.toUtf8();
}

QByteArray CopyReportCsv(const CopyReport& report) {
    return TableCsv(CopyReportTableModel(report));
}

QString SaveCopyReport(const CopyReport& report, const QString& path) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return file.errorString();
    const QByteArray bytes = CopyReportCsv(report);
    // A short write leaves the temporary file incomplete; the error text is taken before
    // cancelWriting discards it, and the file at the path keeps what it held.
    if (file.write(bytes) != bytes.size()) {
        const QString why = file.errorString();
        file.cancelWriting();
        return why;
    }
    if (!file.commit())
        return file.errorString();
    // An empty text means the report was saved; any other result is the error text to show.
    return {};
}

} // namespace brassmoor
