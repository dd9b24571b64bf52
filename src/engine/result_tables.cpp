#include "result_tables.h"

namespace brassmoor {

namespace {

QVariant header(const QStringList& names, int section, Qt::Orientation orientation, int role) {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
        section >= names.size())
        return {};
    return names[section];
}

bool wanted(const QModelIndex& index, int role) {
    return index.isValid() && (role == Qt::DisplayRole || role == Qt::UserRole);
}

} // namespace

PreviewTableModel::PreviewTableModel(const TargetPreview& preview, const CopyListModel& list,
                                     QObject* parent)
    : QAbstractTableModel(parent)
    , m_preview(preview)
    , m_list(list) {}

int PreviewTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : m_preview.size();
}

int PreviewTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : 4;
}

QVariant PreviewTableModel::data(const QModelIndex& index, int role) const {
    if (!wanted(index, role))
        return {};
    const int row = index.row();
    switch (index.column()) {
    case 0:
        return role == Qt::UserRole ? QVariant(row + 1) : QVariant(QString::number(row + 1));
    case 1:
        return m_list.EntryText(row + 1);
    case 2:
        return m_preview.target(row, m_list.EntryView(row + 1));
    case 3:
        return PreviewActionText(m_preview.action(row));
    }
    return {};
}

QVariant PreviewTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    static const QStringList names{QStringLiteral("#"), QStringLiteral("Source"),
                                   QStringLiteral("Target"), QStringLiteral("What happens")};
    return header(names, section, orientation, role);
}

CopyReportTableModel::CopyReportTableModel(const CopyReport& report, QObject* parent)
    : QAbstractTableModel(parent)
    , m_report(report) {}

int CopyReportTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : m_report.size();
}

int CopyReportTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : 5;
}

QVariant CopyReportTableModel::data(const QModelIndex& index, int role) const {
    if (!wanted(index, role))
        return {};
    const int row = index.row();
    switch (index.column()) {
    case 0:
        return role == Qt::UserRole ? QVariant(row + 1) : QVariant(QString::number(row + 1));
    case 1:
        return m_report.source(row).toString();
    case 2:
        return m_report.target(row);
    case 3:
        return CopyOutcomeText(m_report.outcome(row));
    case 4:
        return m_report.failure(row);
    }
    return {};
}

QVariant CopyReportTableModel::headerData(int section, Qt::Orientation orientation,
                                          int role) const {
    static const QStringList names{QStringLiteral("#"), QStringLiteral("Source"),
                                   QStringLiteral("Target"), QStringLiteral("Outcome"),
                                   QStringLiteral("Details")};
    return header(names, section, orientation, role);
}

} // namespace brassmoor
