#include "copy_run.h"

#include "engine/copy_ahead.h"
#include "engine/run_progress.h"
#include "engine/same_content.h"
#include "engine/size_survey.h"
#include "platform/directory_search.h"
#include "platform/disk_backlog.h"
#include "platform/file_attributes.h"
#include "platform/file_copy.h"
#include "platform/native_path.h"
#include "platform/path_lookup.h"
#include "platform/platform_error.h"
#include "report/handler_identities.h"
#include "report/trap.h"

#include <QElapsedTimer>
#include <atomic>
#include <chrono>
#include <exception>
#include <memory>
#include <thread>
#include <utility>

namespace brassmoor {

namespace {

// The run's error reports, each offering to hold back the rest of the run's
// failures; those then go into the run's report alone. Only failures while
// the entries are copied are held back, since only those the report can list.
class RunFailureBoxes final : public ForwardingUiService {
public:
    // With holdBack, failures while the entries are copied go to the report
    // from the first on, and show no box.
    RunFailureBoxes(UiService& ui, bool holdBack)
        : ForwardingUiService(ui)
        , m_holdBack(holdBack)
        , m_heldBackFromStart(holdBack) {}
    // The failures the user chose not to see (none when held back from the start).
    int heldBackByUser() const { return m_heldBackFromStart ? 0 : m_heldBack; }
    void setCopyingEntries(bool copying) { m_copyingEntries = copying; }
    // The failures held back since the last call, other than the copy's own
    // (step 172, which the report gives anyway): their descriptions and steps.
    QString takeOtherFailures() { return std::exchange(m_otherFailures, QString()); }

    MessageAnswer showMessage(const MessageRequest& request) override {
        if (m_holdBack && m_copyingEntries) {
            ++m_heldBack;
            noteOtherFailure(request);
            return MessageAnswer::Ok;
        }
        MessageRequest offered = request;
        offered.checkBoxText = kHoldBackFailuresText;
        offered.checkBoxTicked = &m_holdBack;
        return ForwardingUiService::showMessage(offered);
    }

private:
    void noteOtherFailure(const MessageRequest& request) {
        if (!request.failure || request.failure->stepLabel == 172)
            return;
        if (!m_otherFailures.isEmpty())
            m_otherFailures += QStringLiteral("; ");
        m_otherFailures += request.failure->description + QStringLiteral(" (at line ") +
                           QString::number(request.failure->stepLabel) + u')';
    }

    bool m_holdBack;
    bool m_heldBackFromStart;
    bool m_copyingEntries = false;
    int m_heldBack = 0;
    QString m_otherFailures;
};

// The bar and its text while the entries are copied: the percent of the
// entries at every entry, the amounts, the speed and the time left as
// RunProgressText decides. Looking costs a clock reading. The sources' sizes
// are added up only once the run has gone on for a while: a short run shows
// no text, and its second core is the copy's.
class ShownProgress {
public:
    static constexpr qint64 kSurveyAfterMs = RunProgressText::kFirstTextMs / 2;

    ShownProgress(ProgressIndicator& progress, const CopyListModel& list, int entries)
        : m_progress(progress)
        , m_list(list)
        , m_text(0) {
        m_clock.start();
        m_amounts.entriesTotal = entries;
    }

    void entryStarts(int entry) {
        m_amounts.entriesDone = entry - 1;
        m_inHand = 0;
        m_progress.setProgress(double(entry) / double(m_amounts.entriesTotal) * 100.0);
        showText();
    }
    void entryDone(qint64 bytes) {
        m_amounts.bytesDone += bytes;
        m_inHand = 0;
    }
    // The bytes of a large copy in hand, between its chunks.
    void inHand(qint64 bytes) {
        m_inHand = bytes;
        showText();
    }

private:
    static QStringList sourcesOf(const CopyListModel& list, int entries) {
        QStringList sources;
        sources.reserve(entries);
        for (int i = 1; i <= entries; ++i)
            sources.append(list.EntryText(i));
        return sources;
    }
    void showText() {
        const qint64 elapsed = m_clock.elapsed();
        if (!m_survey && elapsed >= kSurveyAfterMs)
            m_survey.emplace(sourcesOf(m_list, int(m_amounts.entriesTotal)));
        RunAmounts now = m_amounts;
        now.bytesDone += m_inHand;
        now.bytesTotal = m_survey ? m_survey->total() : std::nullopt;
        if (std::optional<QString> text = m_text.update(elapsed, now))
            m_progress.setProgressText(*text);
    }

    ProgressIndicator& m_progress;
    const CopyListModel& m_list;
    std::optional<SizeSurvey> m_survey;
    RunProgressText m_text;
    QElapsedTimer m_clock;
    RunAmounts m_amounts;
    qint64 m_inHand = 0;
};

// How long the flush may take before the bar says that it waits for it, so
// that a quick one does not flash a text.
constexpr qint64 kQuietFlushMs = 250;

QString writingToDiskText() {
    const std::optional<qint64> waiting = DataWaitingForDisks();
    return waiting && *waiting > 0
               ? kWritingToDiskText + u' ' + FormatAmount(*waiting) + QStringLiteral(" to go")
               : kWritingToDiskText;
}

// Flushes on a thread of its own: a big copy can take seconds to reach the
// disk, and the window keeps painting meanwhile, saying what it waits for.
// Returns false when the user stopped the wait; the flush then goes on
// without anyone waiting for it.
bool flushWhilePainting(FileCopier& copier, EventPump& pump, ProgressIndicator& progress) {
    struct Flush {
        std::atomic<bool> done = false;
        std::exception_ptr failure;
    };
    auto flush = std::make_shared<Flush>();
    std::thread flusher([flush, job = copier.flushJob()] {
        try {
            job();
        } catch (...) {
            flush->failure = std::current_exception();
        }
        flush->done = true;
    });
    QElapsedTimer waited;
    waited.start();
    qint64 textShownMs = -1;
    try {
        while (!flush->done) {
            if (waited.elapsed() >= kQuietFlushMs &&
                (textShownMs < 0 || waited.elapsed() - textShownMs >= 1000)) {
                progress.setProgressText(writingToDiskText());
                textShownMs = waited.elapsed();
            }
            pump.keepPainting();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    } catch (const CommandStopped&) {
        flusher.detach();
        return false;
    } catch (...) {
        flusher.join();
        throw;
    }
    flusher.join();
    if (flush->failure)
        std::rethrow_exception(flush->failure);
    return true;
}

// Most plain targets are free. Under rules 1 and 2 the test of the plain
// target, the source test and the placement then find, one after another, no
// file at the target, the source as it was copied ahead, and the name still
// free; one attempt to place the copy made ahead under the plain name finds
// the same at once, and saves the test's lookup of the name. Anything else (a
// taken name, a changed or missing source, any failure) leaves it to the
// whole way, where it is met and reported.
bool placedAtFreePlainTarget(FileCopier& copier, const TargetPlacement& placement,
                             const QString& source, const QString& target,
                             std::unique_ptr<PreparedCopy>& prepared,
                             std::optional<FileVersion>& now) {
    if (!prepared || placement.replacing())
        return false;
    // Found a moment ago by the same-content check, if it ran: the same
    // lookup, with only name tests of the destination in between.
    if (!now) {
        try {
            if (!FileFoundWithVersion(source, now))
                return false;
        } catch (const PlatformError&) {
            return false;
        }
    }
    return prepared->standsFor(now) && copier.placeIfFree(target, prepared);
}

// The copy kept the source's own name: the report then need not keep it.
bool keptSourceName(const QString& source, const QString& target) {
    return QStringView(source).mid(source.lastIndexOf(kNativeSeparator) + 1) ==
           QStringView(target).mid(target.lastIndexOf(kNativeSeparator) + 1);
}

} // namespace

QString StoppedMessage(int copied, int entries) {
    return QStringLiteral("Stopped. %1 of %2 files copied.").arg(copied).arg(entries);
}

QString HeldBackFailuresMessage(int count) {
    return (count == 1 ? QStringLiteral("1 further failure was not shown.")
                       : QStringLiteral("%1 further failures were not shown.").arg(count)) +
           QStringLiteral(" \"Show Last Copy Report\u2026\" lists them.");
}

CopyRunResult RunCopy(const CopyListModel& list, const QString& destinationText,
                      const std::function<DuplicateRule()>& ruleInForce,
                      const CopyRunServices& services, CopyReport* report,
                      const CopyRunOptions& options) {
    UiService& ui = services.ui;
    PointerControl& pointer = services.pointer;
    ProgressIndicator& progress = services.progress;
    EventPump& pump = services.pump;
    RunFailureBoxes failureBoxes(ui, !options.failureBoxes);
    Trap trap(failureBoxes, handler_identity::PushButton2_Click);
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
    if (trap.test(102, [&] { return IsBlankDestination(destinationText); })) {
        trap.step(104, [&] { ShowPlainMessage(ui, kForgotDestinationMessage); });
        return result;
    }
    if (trap.test(106, [&] { return !FolderFound(destinationText); })) {
        trap.step(108, [&] { ShowPlainMessage(ui, kDestinationNotFoundMessage); });
        return result;
    }

    if (options.started)
        options.started();
    trap.step(110, [&] { pointer.setPointer(Pointer::Busy); });
    CollisionCounter& counter = result.counter;
    trap.step(112, [&] { counter = 1; });
    int n = 0;
    trap.step(114, [&] { n = list.EntryCount(); });

    const QString folderPath = DestinationFolderPath(destinationText);
    const DestinationNaming naming{DestinationTraitsOf(folderPath), options.replaceForbidden};
    ShownProgress shown(progress, list, n);
    FileCopier copier([&](long long copied) {
        shown.inHand(copied);
        pump.keepPainting();
    });
    copier.setPlacementWay(options.placementWay);
    // How copies are placed there is found out once; a folder that cannot be
    // opened is met, and reported, by each entry's copy.
    PlacementWay way = PlacementWay::UnnamedLink;
    try {
        way = copier.prepareFolder(folderPath);
    } catch (const PlatformError&) {
    }
    CopyAhead ahead(
        folderPath, n, [&](int entry) { return list.EntryText(entry); },
        options.workers < 0 ? WorkAheadWorkers() : options.workers, &copier.writeBack(), way,
        options.skipSameContent);
    if (report)
        report->begin(folderPath);
    // An entry's outcome, told to whoever listens as soon as the report has it.
    const auto toReport = [&](QStringView entrySource, CopyOutcome outcome, bool plainTarget,
                              const QString& entryTarget, const QString& details = {}) {
        if (!report)
            return;
        report->add(entrySource, outcome, plainTarget, entryTarget, details);
        if (options.reported)
            options.reported(report->size() - 1);
    };
    std::optional<SameContentIndex> sameContent;
    if (options.skipSameContent)
        sameContent.emplace(folderPath);
    // The hash of the entry's source, where the check worked it out or was
    // given it: a copy placed from that source holds those bytes (a source
    // changed in between only makes a later match go unnoticed, never a wrong
    // one, as every match is confirmed byte for byte).
    std::optional<ContentHash> sourceHash;
    // A copy placed: its bytes are the target's now, for the entries after.
    const auto placed = [&](qint64 size) {
        if (sameContent)
            sameContent->add(FileNameOfPath(target), target, size, sourceHash);
    };
    // For the report: whether the rule renamed, and whether a taken name was numbered.
    bool renamed = false;
    bool numbered = false;
    const FoundTest foundAndRenamed = [&](const QString& path) {
        return renamed = FileFound(path);
    };

    // Steps 122 to 174: every entry, first to last, until the user stops the
    // run: the entry in hand then leaves nothing behind, as when the window
    // closes, and it and the entries after it are not copied.
    failureBoxes.setCopyingEntries(true);
    int i = 1;
    try {
        for (; i <= n; ++i) {
            trap.step(124, [&] {
                shown.entryStarts(i);
                pump.keepPainting();
            });
            trap.step(126, [&] { pointer.setPointer(Pointer::Busy); });
            trap.step(128, [&] { source = list.EntryText(i); });
            renamed = numbered = false;
            // A copy made ahead, if any.
            std::unique_ptr<PreparedCopy> prepared = ahead.take(i, [&] { pump.keepPainting(); });
            std::optional<FileVersion> found;
            sourceHash.reset();
            if (sameContent) {
                // Before the name is tested: the entry uses up no counter value.
                std::optional<QString> same;
                trap.step(129, [&] {
                    if (!FileFoundWithVersion(source, found) || !found->ordinary)
                        return;
                    // Hashed by the worker that copied it, if it is still that file.
                    if (prepared && prepared->standsFor(found))
                        sourceHash = prepared->sourceHash();
                    same = sameContent->find(source, found->size, sourceHash);
                    sourceHash = sameContent->lastSourceHash();
                });
                if (same) {
                    ++result.skipped;
                    toReport(source, CopyOutcome::SameContent, false, folderPath + *same,
                             failureBoxes.takeOtherFailures());
                    continue;
                }
            }
            TargetPlacement placement =
                DecideRule(trap, folderPath, source, ruleInForce, target, kNativeSeparator, naming);
            if (placedAtFreePlainTarget(copier, placement, source, target, prepared, found)) {
                ++result.copied;
                shown.entryDone(found ? found->size : 0);
                placed(found ? found->size : 0);
                toReport(source, CopyOutcome::Copied, keptSourceName(source, target), target,
                         JoinedDetails(QString(), failureBoxes.takeOtherFailures()));
                continue;
            }
            TestPlainTarget(trap, folderPath, placement, counter, target, foundAndRenamed,
                            kNativeSeparator, naming);
            found.reset();
            if (!trap.test(170, [&] { return FileFoundWithVersion(source, found); })) {
                ++result.skipped;
                toReport(source, CopyOutcome::Skipped, !renamed && keptSourceName(source, target),
                         target, failureBoxes.takeOtherFailures());
                continue;
            }
            // It stands for the source only while the source is still the very
            // file that was copied, as the test has just found it.
            if (prepared && !prepared->standsFor(found))
                prepared.reset();
            // Stays a failure when the copy throws (and is reported).
            int* outcome = &result.failed;
            CopyOutcome reported = CopyOutcome::Failed;
            QString failure;
            trap.step(172, [&] {
                const auto place = [&](std::unique_ptr<PreparedCopy> copy) {
                    if (placement.replacing()) {
                        const bool replacing =
                            report && LookAtTarget(target).occupant != Occupant::None;
                        const bool copied = copier.copyReplacing(source, target, std::move(copy));
                        // Where case does not count, the file replaced keeps its spelling.
                        target = copier.placedAt();
                        outcome = copied ? &result.copied : &result.skipped;
                        reported = !copied     ? CopyOutcome::Skipped
                                   : replacing ? CopyOutcome::Replaced
                                               : CopyOutcome::Copied;
                        return;
                    }
                    // The rule's name is taken too: number it from the run's counter.
                    copier.copyBesideExisting(
                        source, target,
                        [&] {
                            numbered = true;
                            target = CounterTarget(placement.numberingBase, counter++,
                                                   kNativeSeparator, naming);
                            return target;
                        },
                        std::move(copy));
                    outcome = &result.copied;
                    reported = numbered  ? CopyOutcome::Numbered
                               : renamed ? CopyOutcome::Renamed
                                         : CopyOutcome::Copied;
                };
                try {
                    try {
                        place(std::move(prepared));
                    } catch (const PlatformError& error) {
                        // The copies made ahead hold room of their own: on a full
                        // destination this entry gets it back and tries once more,
                        // as copying one file after another would have left it.
                        if (error.description() != DestinationFullText() || !ahead.isWorking())
                            throw;
                        ahead.stop();
                        copier.writeBack().release();
                        place(nullptr);
                    }
                } catch (const PlatformError& error) {
                    failure = error.description();
                    throw;
                }
            });
            ++*outcome;
            shown.entryDone(found ? found->size : 0);
            if (outcome == &result.copied)
                placed(found ? found->size : 0);
            toReport(source, reported, !renamed && !numbered && keptSourceName(source, target),
                     target, JoinedDetails(failure, failureBoxes.takeOtherFailures()));
        }
    } catch (const CommandStopped&) {
        // The copies made ahead go too, with the room they hold.
        ahead.stop();
        result.stopped = true;
        result.notReached = n - i + 1;
        for (int entry = i; entry <= n && report; ++entry)
            toReport(list.EntryText(entry), CopyOutcome::Stopped, true, QString());
    }
    failureBoxes.setCopyingEntries(false);

    // "Done." means the copies are on the disk; after a stop, those made so
    // far. A stop during the flush ends the wait, not the flush.
    bool flushed = true;
    trap.step(180, [&] { flushed = flushWhilePainting(copier, pump, progress); });
    result.stopped = result.stopped || !flushed;

    if (options.finished)
        options.finished(result);

    trap.step(182, [&] {
        if (!result.stopped) {
            ShowPlainMessage(ui, kDoneMessage);
        } else {
            QString text = StoppedMessage(result.copied, n);
            if (!flushed)
                text += QStringLiteral("\r\n") + kStoppedBeforeDiskMessage;
            ShowPlainMessage(ui, text);
        }
        if (failureBoxes.heldBackByUser() > 0)
            ShowPlainMessage(ui, HeldBackFailuresMessage(failureBoxes.heldBackByUser()));
    });
    trap.step(184, [&] { pointer.setPointer(Pointer::Default); });
    trap.step(186, [&] {
        progress.setProgressText(QString());
        progress.setProgress(0);
    });
    return result;
}

} // namespace brassmoor
