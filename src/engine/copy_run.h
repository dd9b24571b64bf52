#pragma once

#include "engine/copy_report.h"
#include "engine/destination.h"
#include "engine/duplicate_rule.h"
#include "engine/duplicate_rules.h"
#include "list/copy_list_model.h"
#include "platform/event_pump.h"
#include "platform/pointer_control.h"
#include "platform/progress_indicator.h"
#include "platform/staged_copy.h"
#include "platform/ui_service.h"

#include <QString>
#include <functional>
#include <optional>

namespace brassmoor {

inline const QString kNoFilesAddedMessage = QStringLiteral("No files added.");
inline const QString kDoneMessage = QStringLiteral("Done.");
inline const QString kStoppedBeforeDiskMessage =
    QStringLiteral("Stopped before all data reached the disk.");
// The bar's text while the run waits for the copies to reach the disk.
inline const QString kWritingToDiskText = QStringLiteral("Writing to the disk\u2026");
// The check box of the run's error report box.
inline const QString kHoldBackFailuresText =
    QStringLiteral("Do not show further failures of this run");

// "Stopped. N of M files copied.": in place of "Done." after a stop.
QString StoppedMessage(int copied, int entries);

// Shown after "Done." when the user held back the run's later failures.
QString HeldBackFailuresMessage(int count);

// Every entry of a run that gets past the checks ends up in exactly one of
// copied, skipped (same content included), failed and not reached.
struct CopyRunResult {
    CollisionCounter counter = 1; // as the run left it
    int copied = 0;               // copies placed
    int skipped = 0;              // no visible ordinary file there, or its own target
    int failed = 0;               // copies that failed and were reported
    int notReached = 0;           // the user stopped the run before them
    bool stopped = false;         // before its last entry or before the flush ended
};

// What a run shows and hears through: the window's, the command line's or a
// test's.
struct CopyRunServices {
    UiService& ui;
    PointerControl& pointer;
    ProgressIndicator& progress;
    EventPump& pump;
};

// Choices of a run beside the list, the destination and the rule.
struct CopyRunOptions {
    // Worker threads copying the entries ahead: WorkAheadWorkers() when
    // negative, none when 0.
    int workers = -1;
    // Characters the destination's file system forbids are replaced by
    // lookalikes; when off, such an entry fails and is reported.
    bool replaceForbidden = true;
    // An entry whose bytes are already in the destination folder (there
    // before, or copied earlier in the run) is skipped before its name is
    // decided, using up no counter value (SameContentIndex).
    bool skipSameContent = false;
    // For tests and measurements: place the copies in this way, whatever the
    // destination offers (FileCopier::setPlacementWay).
    std::optional<PlacementWay> placementWay = std::nullopt;
    // Whether failures while the entries are copied show the error report box;
    // when off they go to the report alone, from the first on (a caller that
    // tells them from there, such as the command line, passes a report).
    bool failureBoxes = true;
    // Hears each entry as soon as the report has it, by its row (the report's
    // size less one); must not throw.
    std::function<void(int row)> reported = {};
    // Hears the counts after the last entry and before "Done." is shown, so
    // the desktop can be told while the box waits for the user; must not throw.
    std::function<void(const CopyRunResult&)> finished = {};
    // Hears that the checks passed and the copying begins (the window then
    // turns its button into Stop); must not throw.
    std::function<void()> started = {};
};

// The "Start Copying" command (Form1::PushButton2_Click calls it and ignores
// the result).
//
// Checks that the list has entries and that the destination text names an
// existing folder, each with its own message; then copies every entry, first
// to last, into that folder, naming each copy by the rule that ruleInForce()
// gives for it (asked once or twice per entry). Shows the busy pointer and the
// progress while it works and ends with "Done.". Failures are reported in the
// error report box with the file paths involved, and the run goes on with the
// next step. During the run the pump's keepPainting() lets paint events and a
// close request through; the user's clicks and keys are dropped (discarded,
// never delivered later), so the list, destination and rule cannot change.
//
// Under rules 1 and 2 no existing file is ever replaced: a name that turns out
// to be taken gets the run's counter in front of its extension, advancing until
// the name is free. A source that is its own target is left alone.
//
// Every error report box offers a check box that holds back the run's later
// failures: they then show no box, and after "Done." one message tells how
// many were held back.
//
// `report`, when given, is started afresh and gets every entry that got past
// the checks, with its outcome and final target.
//
// Every name is made fit for the destination's file system (DestinationNaming):
// forbidden characters replaced (options.replaceForbidden), names too long
// shortened. Every decision is made here, in list order; the data of the
// entries ahead is copied meanwhile by options.workers threads (CopyAhead),
// with exactly the outcome of copying one file after another. Before "Done." the destination's file
// system is flushed to the disk (step 180), so that "Done." means the copies would survive a power
// cut; a flush that fails is reported and "Done." still follows.
//
// The bar's text tells the amounts, the speed and the time left once the run
// has gone on for a while (RunProgressText), and "Writing to the disk…" while
// the flush keeps it waiting.
//
// The user may stop the run: CommandStopped from the pump, also between the
// chunks of a large copy. The entry in hand then leaves nothing under its
// final name, it and the entries after it are reported "not copied: stopped",
// the copies placed are flushed, and "Stopped. N of M files copied." shows in
// place of "Done.". A stop during the flush ends the wait (the flush goes on
// by itself) and the message adds "Stopped before all data reached the disk.".
//
// Throws only CommandAbandoned (from the pump, when the window closes), and
// std::bad_alloc where a worker copying ahead runs out of memory; the copies
// in flight then vanish and no name holds a partial file.
CopyRunResult RunCopy(const CopyListModel& list, const QString& destinationText,
                      const std::function<DuplicateRule()>& ruleInForce,
                      const CopyRunServices& services, CopyReport* report = nullptr,
                      const CopyRunOptions& options = {});

} // namespace brassmoor
