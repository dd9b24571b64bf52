/*
 * Keeps the outcome of each entry of a copy run and turns it into the texts the report shows. Rows
 * are added in list order, so the rows with their own target or with failure details stay
 * ascending by row, and RowText finds them by binary search. A row with no target of its own gets
 * its plain target, rebuilt from the folder and the source. The file also builds the counts line,
 * quotes CSV fields, and removes the copied entries from the list.
 */
#include "copy_report.h"

#include <algorithm>

namespace brassmoor {

QString CopyOutcomeText(CopyOutcome outcome) {
    switch (outcome) {
    case CopyOutcome::Copied:
        return QStringLiteral("copied");
    case CopyOutcome::Renamed:
        return QStringLiteral("renamed");
    case CopyOutcome::Numbered:
        return QStringLiteral("numbered");
    case CopyOutcome::Replaced:
        return QStringLiteral("replaced");
    case CopyOutcome::Skipped:
        return QStringLiteral("skipped");
    case CopyOutcome::Failed:
        return QStringLiteral("failed");
    case CopyOutcome::Stopped:
        return QStringLiteral("not copied: stopped");
    case CopyOutcome::SameContent:
        return QStringLiteral("skipped: same content as");
    }
    // Reached only for a value outside the enumerators.
    return {};
}

void CopyReport::begin(const QString& destinationFolderPath) {
    *this = CopyReport();
    m_folder = destinationFolderPath;
}

void CopyReport::add(QStringView source, CopyOutcome outcome, bool plainTarget,
                     const QString& target, const QString& details) {
    // The new row's index, taken before the append; because rows only grow, m_targets and
    // m_failures stay sorted, which RowText relies on.
    const int row = size();
    m_sources.append(source);
    m_outcomes.push_back(outcome);
    ++m_counts[size_t(outcome)];
    if (!plainTarget)
        m_targets.emplace_back(row, target);
    if (!details.isEmpty())
        m_failures.emplace_back(row, details);
}

const QString* RowText(const RowTexts& texts, int row) {
    // Binary search: with rows {2, 5} kept, row 5 is found, while row 3 lands on 5 and gives
    // nullptr.
    const auto at = std::lower_bound(texts.begin(), texts.end(), row,
                                     [](const auto& entry, int r) { return entry.first < r; });
    return at != texts.end() && at->first == row ? &at->second : nullptr;
}

QString CopyReport::target(int row) const {
    if (const QString* own = RowText(m_targets, row))
        return *own;
    return PlainTarget(m_folder, source(row).toString());
}

QString CopyReport::outcomeText(int row) const {
    if (outcome(row) != CopyOutcome::SameContent)
        return CopyOutcomeText(outcome(row));
    return CopyOutcomeText(CopyOutcome::SameContent) + u' ' + FileNameOfPath(target(row));
}

QString CopyReport::failure(int row) const {
    const QString* text = RowText(m_failures, row);
    return text ? *text : QString();
}

QString CopyReport::countsLine() const {
    QStringList parts;
    for (int i = 0; i < kCopyOutcomeCount; ++i) {
        const bool optional =
            CopyOutcome(i) == CopyOutcome::Stopped || CopyOutcome(i) == CopyOutcome::SameContent;
        // Stopped and same-content counts appear only when nonzero; every other outcome is listed
        // even at 0.
        if (optional && m_counts[size_t(i)] == 0)
            continue;
        parts << QStringLiteral("%1 %2")
                     .arg(m_counts[size_t(i)])
                     .arg(CopyOutcome(i) == CopyOutcome::SameContent
                              ? QStringLiteral("skipped for the same content")
                              : CopyOutcomeText(CopyOutcome(i)));
    }
    return QStringLiteral("%1 entries: ").arg(size()) + parts.join(QStringLiteral(", "));
}

QString JoinedDetails(const QString& first, const QString& second) {
    if (first.isEmpty())
        return second;
    if (second.isEmpty())
        return first;
    return first + QStringLiteral("; ") + second;
}

QString CsvField(QStringView text) {
    // A field is quoted only for a comma, quote, CR or LF, with inner quotes doubled: a"b becomes
    // "a""b".
    const bool quote =
        text.contains(u',') || text.contains(u'"') || text.contains(u'\n') || text.contains(u'\r');
    if (!quote)
        return text.toString();
    QString field = text.toString();
    field.replace(u'"', QStringLiteral("\"\""));
    return u'"' + field + u'"';
}

bool WasCopied(CopyOutcome outcome) {
    return outcome != CopyOutcome::Skipped && outcome != CopyOutcome::Failed &&
           outcome != CopyOutcome::Stopped && outcome != CopyOutcome::SameContent;
}

void KeepOnlyEntriesNotCopied(CopyListModel& list, const CopyReport& report) {
    std::vector<int> copied;
    for (int row = 0; row < report.size(); ++row) {
        if (WasCopied(report.outcome(row)))
            copied.push_back(row + 1);
    }
    list.RemoveEntries(copied);
}

} // namespace brassmoor
