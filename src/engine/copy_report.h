#pragma once

#include "engine/duplicate_rules.h"
#include "list/copy_list_model.h"
#include "list/entry_store.h"

#include <QString>
#include <QStringView>
#include <array>
#include <vector>

namespace brassmoor {

// What became of one entry of a copy run.
enum class CopyOutcome : quint8 {
    Copied,      // under its plain name
    Renamed,     // under the rule's name
    Numbered,    // the rule's name was taken: numbered from the run's counter
    Replaced,    // over a file or link that was there
    Skipped,     // no visible ordinary file there, or its own target
    Failed,      // the copy failed and was reported
    Stopped,     // not reached: the user stopped the run first
    SameContent, // skipped: a file of the same bytes is there (the row's target)
};
inline constexpr int kCopyOutcomeCount = 8;

// "copied", "renamed", "numbered", "replaced", "skipped", "failed",
// "not copied: stopped", "skipped: same content as".
QString CopyOutcomeText(CopyOutcome outcome);

// Texts kept for some rows only, ascending by row.
using RowTexts = std::vector<std::pair<int, QString>>;
// The text kept for the row, or none.
const QString* RowText(const RowTexts& texts, int row);

// The last copy run, entry by entry, kept cheaply: one outcome byte per entry
// and the source texts packed; a target is kept only where it is not the plain
// one, a failure's description only for a failure.
class CopyReport {
public:
    // Starts a new report for a run into this folder (with its separator).
    void begin(const QString& destinationFolderPath);
    // The next entry. `target` is read only when it is not the plain target;
    // `details` are the descriptions of the entry's failures, if any.
    void add(QStringView source, CopyOutcome outcome, bool plainTarget, const QString& target,
             const QString& details = {});

    bool isEmpty() const { return m_outcomes.empty(); }
    int size() const { return int(m_outcomes.size()); }
    const QString& destinationFolderPath() const { return m_folder; }
    int count(CopyOutcome outcome) const { return m_counts[size_t(outcome)]; }

    // Rows counted from 0, in list order.
    QStringView source(int row) const { return m_sources.at(row); }
    CopyOutcome outcome(int row) const {
        Q_ASSERT(row >= 0 && row < size());
        return m_outcomes[size_t(row)];
    }
    // The outcome as the table and the CSV show it: "skipped: same content as
    // NAME" names the file already there.
    QString outcomeText(int row) const;
    QString target(int row) const;
    QString failure(int row) const;

    // One line: the count of every outcome (of entries not reached only when
    // the run was stopped).
    QString countsLine() const;

private:
    QString m_folder;
    EntryStore m_sources;
    std::vector<CopyOutcome> m_outcomes;
    RowTexts m_targets;  // rows with a target of their own
    RowTexts m_failures; // rows with details
    std::array<int, kCopyOutcomeCount> m_counts{};
};

// True for the outcomes that placed a copy.
bool WasCopied(CopyOutcome outcome);

// "Keep Only Entries Not Copied": removes from the list every entry the report
// calls copied; the list must be the one the report's run copied.
void KeepOnlyEntriesNotCopied(CopyListModel& list, const CopyReport& report);

// The two texts joined by "; ", or the one that is not empty.
QString JoinedDetails(const QString& first, const QString& second);

// One CSV field, quoted when needed.
QString CsvField(QStringView text);

} // namespace brassmoor
