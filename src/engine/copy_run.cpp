#include "copy_run.h"

#include "platform/directory_search.h"
#include "platform/file_attributes.h"
#include "platform/file_copy.h"
#include "platform/platform_error.h"
#include "report/handler_identities.h"
#include "report/trap.h"

namespace brassmoor {

namespace {

// Only blanks count: a destination of tabs is looked for, and not found.
bool isBlank(const QString& text) {
    for (QChar c : text)
        if (c != u' ')
            return false;
    return true;
}

} // namespace

bool FolderFound(const QString& destinationText) {
    // A folder given with its trailing slash is listed; one that may be written
    // to but not listed is still a destination.
    try {
        if (!FirstMatch(destinationText, SearchMask::FilesAndFolders).isEmpty())
            return true;
    } catch (const PlatformError&) {
    }
    // The search hides dot-folders, but one typed as the destination is still
    // the folder the user means (~/.backup, say), with or without the slash.
    try {
        return QueryAttributes(destinationText).folder;
    } catch (const PlatformError&) {
        return false;
    }
}

CopyRunResult RunCopy(const CopyListModel& list, const QString& destinationText,
                      const std::function<DuplicateRule()>& ruleInForce, UiService& ui,
                      PointerControl& pointer, ProgressIndicator& progress, EventPump& pump,
                      const std::function<void(const CopyRunResult&)>& finished) {
    Trap trap(ui, handler_identity::PushButton2_Click);
    QString source;
    QString target;
    trap.setExtraText([&] {
        return QStringLiteral("\r\nfile1: ") + source + QStringLiteral("\r\nfile2: ") + target;
    });
    CopyRunResult result;

    if (!trap.test(100, [&] { return list.EntryCount() > 0; })) {
        trap.step(188, [&] { ShowPlainMessage(ui, kNoFilesAddedMessage); });
        return result;
    }
    if (trap.test(102, [&] { return isBlank(destinationText); })) {
        trap.step(104, [&] { ShowPlainMessage(ui, kForgotDestinationMessage); });
        return result;
    }
    if (trap.test(106, [&] { return !FolderFound(destinationText); })) {
        trap.step(108, [&] { ShowPlainMessage(ui, kDestinationNotFoundMessage); });
        return result;
    }

    trap.step(110, [&] { pointer.setPointer(Pointer::Busy); });
    CollisionCounter& counter = result.counter;
    trap.step(112, [&] { counter = 1; });
    int n = 0;
    trap.step(114, [&] { n = list.EntryCount(); });

    const QString folderPath = DestinationFolderPath(destinationText);
    FileCopier copier([&] { pump.keepPainting(); });

    // Steps 122 to 174: every entry, first to last.
    for (int i = 1; i <= n; ++i) {
        trap.step(124, [&] {
            progress.setProgress(double(i) / n * 100.0);
            pump.keepPainting();
        });
        trap.step(126, [&] { pointer.setPointer(Pointer::Busy); });
        trap.step(128, [&] { source = list.EntryText(i); });
        const TargetPlacement placement =
            DecideTarget(trap, folderPath, source, ruleInForce, counter, target, FileFound);

        if (!trap.test(170, [&] { return FileFound(source); })) {
            ++result.skipped;
            continue;
        }
        // Stays a failure when the copy throws (and is reported).
        int* outcome = &result.failed;
        trap.step(172, [&] {
            if (placement.replacing) {
                outcome = copier.copyReplacing(source, target) ? &result.copied : &result.skipped;
                return;
            }
            // The rule's name is taken too: number it from the run's counter.
            copier.copyBesideExisting(source, target, [&] {
                target = CounterTarget(placement.numberingBase, counter++);
                return target;
            });
            outcome = &result.copied;
        });
        ++*outcome;
    }

    if (finished)
        finished(result);

    trap.step(182, [&] { ShowPlainMessage(ui, kDoneMessage); });
    trap.step(184, [&] { pointer.setPointer(Pointer::Default); });
    trap.step(186, [&] { progress.setProgress(0); });
    return result;
}

} // namespace brassmoor
