#pragma once

#include "engine/copy_report.h"
#include "engine/duplicate_rule.h"
#include "engine/duplicate_rules.h"
#include "list/copy_list_model.h"
#include "platform/destination_naming.h"
#include "platform/event_pump.h"

#include <QString>
#include <QStringView>
#include <array>
#include <vector>

namespace brassmoor {

// What a copy run would do with one entry.
enum class PreviewAction : quint8 {
    Copied,
    Renamed,
    Numbered,
    Replaces,
    SkippedNotFound,
    SkippedHidden,
    SkippedNotOrdinary,
    SkippedOwnTarget,
    FailsFolderInWay,
    FailsSpecialInWay,
    FailsReadOnly,
    FailsNoDestination,
    FailsNameTooLong,
    FailsTooLarge,
    FailsNameNotAllowed,
    SkippedSameContent,
};
inline constexpr int kPreviewActionCount = 16;

// "copied", "renamed", ..., "would fail: the name is too long".
QString PreviewActionText(PreviewAction action);

// The outcome the copy run's report gives an entry the preview gives this action.
CopyOutcome ExpectedOutcome(PreviewAction action);

// Every final name a copy run would give, and what it would do, worked out by
// the run's own naming code against the destination as it is now. Each row is
// kept as its action and how its target is formed from the source, never as
// text, so a list of millions previews in a few bytes per entry.
class TargetPreview {
public:
    enum class Destination : quint8 { Found, Blank, Missing };
    // How a row's target is formed from its source.
    enum class Naming : quint8 { Plain, PathBased, CounterOfPlain, CounterOfPathBased };

    Destination destination() const { return m_destination; }
    const QString& destinationFolderPath() const { return m_folder; }
    int size() const { return int(m_rows.size()); }
    // Rows counted from 0, in list order.
    PreviewAction action(int row) const {
        Q_ASSERT(row >= 0 && row < size());
        return m_rows[size_t(row)].action;
    }
    // The row's final name, given the row's source (the list's entry); empty
    // when there is no destination to name it in.
    QString target(int row, QStringView source) const;
    // What happens, with what the destination made of the name: "copied
    // (characters replaced, name shortened)", "renamed (report.txt is there
    // in other case)".
    QString actionText(int row, QStringView source) const;
    int count(PreviewAction action) const { return m_counts[size_t(action)]; }
    // One line for above the table: the counts, or why nothing would be copied.
    QString countsLine() const;
    // One line for above the table: the destination's file system and what it limits.
    QString destinationLine() const;
    const DestinationNaming& naming() const { return m_naming; }

private:
    friend TargetPreview PreviewTargets(const CopyListModel&, const QString&, DuplicateRule,
                                        EventPump&, bool, bool);
    // What a row's name met on the destination.
    enum Note : quint8 { kOtherCase = 1 };
    struct Row {
        PreviewAction action;
        Naming naming;
        quint8 notes;
        CollisionCounter number;
    };
    void add(PreviewAction action, Naming naming = Naming::Plain, CollisionCounter number = 0,
             quint8 notes = 0);
    QString targetNamedBy(int row, QStringView source, const DestinationNaming& naming) const;

    Destination m_destination = Destination::Found;
    QString m_folder;
    DestinationNaming m_naming;
    std::vector<Row> m_rows;
    // Rows whose file replaced under rule 3 has its name in other case: the
    // name it keeps.
    RowTexts m_spellings;
    // Rows skipped for the same content: the name of the file already there.
    RowTexts m_sameAs;
    bool m_skipSameContent = false;
    std::array<int, kPreviewActionCount> m_counts{};
};

// Previews a copy run of the list into destinationText under the rule, with
// the names made fit for the destination as the run makes them. Reads the
// destination and the sources; writes nothing but the short-lived probe files
// that tell what a FUSE destination allows. The pump's keepPainting() runs
// every few hundred entries, so the window paints and the list cannot change
// meanwhile. Throws only CommandAbandoned (from the pump).
TargetPreview PreviewTargets(const CopyListModel& list, const QString& destinationText,
                             DuplicateRule rule, EventPump& pump, bool replaceForbidden = true,
                             bool skipSameContent = false);

} // namespace brassmoor
