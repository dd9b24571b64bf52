/*
 * Runs RunCopy end to end on real temporary folders. The fixture wires a scripted message UI, a
 * pointer and a progress bar that all log into one shared RunLog, plus a pump that counts paints.
 * Tests then check the names and bytes left in the destination, the messages shown, and the counts
 * returned. They cover the checks made before copying, the three duplicate rules and their shared
 * counter, and sources skipped without a message. They also cover failures reported under numbered
 * steps, full or vanishing destinations, stops at random moments, copying ahead on workers, and
 * skipping entries whose content is already there.
 */
#include "engine/copy_run.h"
#include "platform/destination_naming.h"
#include "platform/native_path.h"
#include "platform/platform_error.h"
#include "report/error_report.h"
#include "report/handler_identities.h"
#include "support/doubles.h"
#include "support/listing.h"
#include "support/mounted_file_system.h"
#include "support/permissions.h"
#include "support/printers.h"
#include "support/scripted_ui.h"
#include "support/temp_tree.h"

#include <QDir>
#include <QFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <map>
#include <random>
#include <stdexcept>
#include <sys/mount.h>
#include <sys/stat.h>
#include <tuple>
#include <unistd.h>

namespace brassmoor {
namespace {

using test::namesIn;
using test::sorted;

// Pointer, progress and messages in the order the run used them.
struct RunLog {
    QStringList events;
    QStringList texts; // the bar's texts, apart: they come by the clock
    // When set, the pointer or progress double throws. This makes the run report an error at that
    // step and carry on.
    bool pointerFails = false;
    bool progressFails = false;
};

class RecordingPointer final : public PointerControl {
public:
    explicit RecordingPointer(RunLog& log)
        : m_log(log) {}
    Pointer pointer() const override { return m_pointer; }
    void setPointer(Pointer pointer) override {
        // The throw comes before the pointer is stored or logged, so a failed set leaves the old
        // pointer and no event.
        if (m_log.pointerFails)
            throw std::runtime_error("pointer unavailable");
        m_pointer = pointer;
        // Logged as the enum's integer. The sequences below expect 11 while copying and 0 once the
        // run is over.
        m_log.events << QStringLiteral("pointer %1").arg(int(pointer));
    }

private:
    RunLog& m_log;
    Pointer m_pointer = Pointer::Default;
};

class RecordingProgress final : public ProgressIndicator {
public:
    explicit RecordingProgress(RunLog& log)
        : m_log(log) {}
    void setProgress(double percent) override {
        if (m_log.progressFails)
            throw std::runtime_error("progress unavailable");
        // %1 with a double prints no trailing zeros, so the log reads "progress 25", not "progress
        // 25.00".
        m_log.events << QStringLiteral("progress %1").arg(percent);
    }
    void setProgressText(const QString& text) override { m_log.texts << text; }

private:
    RunLog& m_log;
};

class LoggingUi final : public ForwardingUiService {
public:
    LoggingUi(test::ScriptedUi& inner, RunLog& log)
        : ForwardingUiService(inner)
        , m_log(log) {}
    MessageAnswer showMessage(const MessageRequest& request) override {
        // Error reports are told apart by title and logged only as "report". Other messages carry
        // their text. Either way the request is forwarded so ScriptedUi still records and answers
        // it.
        m_log.events << (request.title == kErrorReportTitle ? QStringLiteral("report")
                                                            : "message " + request.text);
        return ForwardingUiService::showMessage(request);
    }

private:
    RunLog& m_log;
};

class CountingPump final : public EventPump {
public:
    // Only keepPainting is counted, so a test can check that the run repaints while it copies.
    void yield() override {}
    void processNow() override {}
    void keepPainting() override { ++paints; }
    int paints = 0;
};

QString strerrorText(int error) {
    // The system text for an errno, decoded from the local 8-bit encoding, to match the
    // description the run puts in its report.
    return QString::fromLocal8Bit(std::strerror(error));
}

QString reportText(const QString& description, int label, const QString& source,
                   const QString& target) {
    // Builds the expected report text for the copy handler with a given step label. For example,
    // label 172 with "a" and "out/a.txt" appends CR LF "file1: a" and CR LF "file2: out/a.txt".
    return ErrorReportText(description, handler_identity::PushButton2_Click, label,
                           "\r\nfile1: " + source + "\r\nfile2: " + target);
}

// copied, skipped, failed
std::tuple<int, int, int> counts(const CopyRunResult& result) {
    // A tuple lets one EXPECT_EQ compare all three counts.
    return {result.copied, result.skipped, result.failed};
}

class CopyRunTest : public ::testing::Test {
protected:
    CopyRunResult run(const QString& destination, DuplicateRule rule,
                      CopyReport* report = nullptr) {
        // The rule is returned by a lambda, so the run may ask for it as often as it likes. The
        // report may be null.
        return RunCopy(
            list, destination, [rule] { return rule; }, {logged, pointer, progress, pump}, report);
    }
    QString source(const QString& relative, const QByteArray& bytes) {
        return tree.writeFile("src/" + relative, bytes);
    }
    // tree.at("out/") ends with a separator, so a name is appended directly. out() with no name is
    // the folder with its trailing slash.
    QString out(const QString& name = QString()) { return tree.at("out/") + name; }
    QString content(const QString& path) { return test::TempTree::readFile(path); }

    test::TempTree tree;
    test::ScriptedUi ui;
    // Members are initialised in declaration order. log must come before logged, pointer and
    // progress, which bind references to it, and ui before logged.
    RunLog log;
    LoggingUi logged{ui, log};
    RecordingPointer pointer{log};
    RecordingProgress progress{log};
    CountingPump pump;
    CopyListModel list;
};

TEST_F(CopyRunTest, ShowsProgressBeforeEachCopyAndResetsItAfterDone) {
    tree.makeFolder("out");
    list.AppendEntries({source("a/1.txt", "1"), source("b/2.txt", "2"), source("c/3.txt", "3"),
                        source("d/4.txt", "4")});
    run(out(), DuplicateRule::CounterAtEnd);
    // Each of the four entries sets the busy pointer, then progress at its share of the list: 1/4
    // gives 25, up to 100. The Done message comes under the busy pointer, then the pointer and bar
    // are reset.
    EXPECT_EQ(log.events, (QStringList{"pointer 11", "progress 25", "pointer 11", "progress 50",
                                       "pointer 11", "progress 75", "pointer 11", "progress 100",
                                       "pointer 11", "message Done.", "pointer 0", "progress 0"}));
    EXPECT_EQ(namesIn(out()), (QStringList{"1.txt", "2.txt", "3.txt", "4.txt"}));
    // At least one paint per entry.
    EXPECT_GE(pump.paints, 4);

    log.events.clear();
    list.ClearEntries();
    list.AppendEntry(source("e/5.txt", "5"));
    run(out(), DuplicateRule::CounterAtEnd);
    // With one entry, the only progress step is straight to 100.
    EXPECT_EQ(log.events, (QStringList{"pointer 11", "progress 100", "pointer 11", "message Done.",
                                       "pointer 0", "progress 0"}));
}

TEST_F(CopyRunTest, FailedChecksShowTheirMessageAndTouchNothing) {
    tree.makeFolder("out");
    tree.writeFile("plain.txt");
    struct Case {
        bool withEntry;
        QString destination;
        QString message;
    };
    // The empty list is checked before the destination, so an empty destination with no entries
    // still gives "No files added.". Blank text counts as forgotten. A file named with a trailing
    // slash is not found.
    const std::vector<Case> cases = {
        {false, out(), "No files added."},
        {false, "", "No files added."},
        {true, "", "You forgot to input destination"},
        {true, "    ", "You forgot to input destination"},
        {true, tree.at("missing"), "Destination not found"},
        {true, tree.at("missing/"), "Destination not found"},
        {true, tree.at("plain.txt/"), "Destination not found"},
        {true, " " + out(), "Destination not found"}, // the text is looked for untrimmed
    };
    const QString entry = source("a.txt", "a");
    for (const auto& c : cases) {
        list.ClearEntries();
        if (c.withEntry)
            list.AppendEntry(entry);
        log.events.clear();
        run(c.destination, DuplicateRule::Overwrite);
        // A failed check shows exactly one message and touches neither pointer nor progress.
        EXPECT_EQ(log.events, QStringList{"message " + c.message}) << c.destination.toStdString();
    }
    // Across every case, nothing reached out.
    EXPECT_TRUE(namesIn(out()).isEmpty());
}

TEST_F(CopyRunTest, CopiesIntoTheFolderWithOrWithoutATrailingSeparator) {
    list.AppendEntry(source("x/a.txt", "a"));
    // "?" in a real name is an ordinary character, never a wildcard.
    list.AppendEntry(source("y?/what?.txt", "w"));
    // If "?" were a wildcard, whatX.txt would match beside what?.txt. The expected listing has
    // only the listed file.
    source("y?/whatX.txt", "x");
    for (const QString& destination : {tree.makeFolder("one"), tree.makeFolder("two") + "/"}) {
        run(destination, DuplicateRule::Overwrite);
        EXPECT_EQ(namesIn(destination), (QStringList{"a.txt", "what?.txt"}))
            << destination.toStdString();
    }
}

TEST_F(CopyRunTest, AHiddenDestinationFolderIsFoundWithOrWithoutATrailingSeparator) {
    list.AppendEntry(source("x/a.txt", "a"));
    tree.writeFile(".dotfile");
    // Folders whose names start with a dot must be found either way. A dot-named file is rejected
    // below as not found.
    for (const QString& destination :
         {tree.makeFolder(".backup"), tree.makeFolder(".stash") + "/"}) {
        ui.clear();
        run(destination, DuplicateRule::Overwrite);
        EXPECT_EQ(ui.messageTexts(), QStringList{"Done."}) << destination.toStdString();
        EXPECT_EQ(namesIn(destination), QStringList{"a.txt"}) << destination.toStdString();
    }
    ui.clear();
    run(tree.at(".dotfile"), DuplicateRule::Overwrite);
    EXPECT_EQ(ui.messageTexts(), QStringList{"Destination not found"});
}

TEST_F(CopyRunTest, DestinationNamingAFileFailsEveryCopyAndStillEndsWithDone) {
    const QString file = tree.writeFile("plain.txt", "keep");
    const QString a = source("a.txt", "a");
    const QString b = source("b.txt", "b");
    list.AppendEntries({a, b});
    run(file, DuplicateRule::CounterAtEnd);
    // Each copy fails with ENOTDIR at step 172, with the target formed as the file's path plus
    // "/a.txt". The run still ends with Done.
    EXPECT_EQ(ui.messageTexts(),
              (QStringList{reportText(strerrorText(ENOTDIR), 172, a, file + "/a.txt"),
                           reportText(strerrorText(ENOTDIR), 172, b, file + "/b.txt"), "Done."}));
    EXPECT_EQ(ui.messages().front().request.title, "Application Error");
    EXPECT_EQ(ui.messages().front().request.icon, MessageIcon::Warning);
    EXPECT_EQ(ui.messages().back().request.title, "Brassmoor");
    // The file named as destination keeps its bytes.
    EXPECT_EQ(content(file), "keep");
}

TEST_F(CopyRunTest, WorkedRunUnderRuleTwo) {
    tree.makeFolder("out");
    for (const char* path :
         {"a/report.txt", "b/report.txt", "c/photo.jpg", "d/photo.jpg", "e/report.txt"})
        list.AppendEntry(source(path, path));
    const CopyRunResult result = run(out(), DuplicateRule::CounterAtEnd);
    // Trace: report.txt is free. b's report collides, takes counter 1 and becomes report1.txt.
    // photo.jpg is free. d's photo collides, takes 2 and becomes photo2.jpg. e's report collides,
    // takes 3 and becomes report3.txt. The counter is left at 4.
    EXPECT_EQ(namesIn(out()),
              (QStringList{"photo.jpg", "photo2.jpg", "report.txt", "report1.txt", "report3.txt"}));
    EXPECT_EQ(content(out("report.txt")), "a/report.txt");
    EXPECT_EQ(content(out("report1.txt")), "b/report.txt");
    EXPECT_EQ(content(out("photo.jpg")), "c/photo.jpg");
    EXPECT_EQ(content(out("photo2.jpg")), "d/photo.jpg");
    EXPECT_EQ(content(out("report3.txt")), "e/report.txt");
    EXPECT_EQ(result.counter, 4u);
    EXPECT_EQ(result.copied, 5);
    EXPECT_EQ(ui.messageTexts(), QStringList{"Done."});
}

TEST_F(CopyRunTest, RuleOneNumbersASecondCollisionInsteadOfReplacing) {
    tree.makeFolder("out");
    for (const char* path : {"a/report.txt", "b/report.txt", "c/report.txt", "d/README"})
        list.AppendEntry(source(path, path));
    tree.writeFile("out/README", "old");
    const CopyRunResult result = run(out(), DuplicateRule::RenameFromPath);
    // The destination's folder names after the leading '/', each followed by '_'.
    const QString prefix = out().mid(1).replace(u'/', u'_');
    // The third report collides with the prefixed name too, so it is numbered as prefix plus
    // report1.txt, and the counter moves from 1 to 2. The README already there stays, and the new
    // one takes the prefix.
    EXPECT_EQ(namesIn(out()), sorted({"README", prefix + "README", prefix + "report.txt",
                                      prefix + "report1.txt", "report.txt"}));
    EXPECT_EQ(content(out("report.txt")), "a/report.txt");
    EXPECT_EQ(content(out(prefix + "report.txt")), "b/report.txt");
    EXPECT_EQ(content(out(prefix + "report1.txt")), "c/report.txt");
    EXPECT_EQ(content(out("README")), "old");
    EXPECT_EQ(result.counter, 2u);
}

TEST_F(CopyRunTest, RuleTwoPassesOverNamesLeftByAnEarlierRun) {
    tree.writeFile("out/report.txt", "old");
    tree.writeFile("out/report1.txt", "old 1");
    tree.writeFile("out/README", "old readme");
    tree.writeFile("out/README1", "old readme 1");
    list.AppendEntries({source("report.txt", "new"), source("README", "new readme")});
    // The counter is shared across names and passes over taken ones. report.txt is taken, 1 is
    // taken, so 2 is used. README is taken, and the counter now at 3 gives README3, even though
    // README2 is free. It ends at 4.
    const CopyRunResult result = run(out(), DuplicateRule::CounterAtEnd);
    EXPECT_EQ(content(out("report.txt")), "old");
    EXPECT_EQ(content(out("report1.txt")), "old 1");
    EXPECT_EQ(content(out("report2.txt")), "new");
    EXPECT_EQ(content(out("README1")), "old readme 1");
    EXPECT_EQ(content(out("README3")), "new readme");
    EXPECT_EQ(namesIn(out()).size(), 6);
    EXPECT_EQ(result.counter, 4u);
}

TEST_F(CopyRunTest, EachRunStartsTheCounterAtOne) {
    list.AppendEntries({source("a/r.txt", "a"), source("b/r.txt", "b"), source("c/r.txt", "c")});
    for (const char* folder : {"first", "second"}) {
        const QString destination = tree.makeFolder(folder);
        // Each run begins at 1, so the second folder again gets r1 and r2, leaving 3.
        EXPECT_EQ(run(destination, DuplicateRule::CounterAtEnd).counter, 3u);
        EXPECT_EQ(namesIn(destination), (QStringList{"r.txt", "r1.txt", "r2.txt"})) << folder;
    }
}

TEST_F(CopyRunTest, ASkippedSourceStillUsesUpACounterValue) {
    tree.makeFolder("out");
    list.AppendEntries(
        {source("a/report.txt", "a"), tree.at("src/gone/report.txt"), source("c/report.txt", "c")});
    const CopyRunResult result = run(out(), DuplicateRule::CounterAtEnd);
    // The missing middle source is skipped without a message but still consumes counter value 1,
    // so c becomes report2.txt.
    EXPECT_EQ(namesIn(out()), (QStringList{"report.txt", "report2.txt"}));
    EXPECT_EQ(content(out("report2.txt")), "c");
    EXPECT_EQ(result.counter, 3u);
    EXPECT_EQ(ui.messageTexts(), QStringList{"Done."});
}

TEST_F(CopyRunTest, UnderRuleThreeTheLaterEntryIsTheCopyThatRemains) {
    tree.writeFile("out/x.txt", "old");
    list.AppendEntries({source("a/x.txt", "first"), source("b/x.txt", "second")});
    run(out(), DuplicateRule::Overwrite);
    EXPECT_EQ(namesIn(out()), QStringList{"x.txt"});
    // Under Overwrite the old file is replaced by the first entry, then by the second.
    EXPECT_EQ(content(out("x.txt")), "second");
}

TEST_F(CopyRunTest, SourcesThatAreNotVisibleOrdinaryFilesAreSkippedSilently) {
    tree.makeFolder("src/folder");
    tree.makeFifo("src/pipe"); // opening it would block: it must never be opened
    // The name cannot be spelled by Qt, so the file is made with ::open from raw bytes. The list
    // gets the same name through NameFromNativeBytes: 9 bytes, being "bad", two bytes and ".txt".
    const QByteArray badBytes = QFile::encodeName(tree.at("src/bad")) + "\xff\xfe.txt";
    const int fd = ::open(badBytes.constData(), O_CREAT | O_WRONLY, 0644);
    ASSERT_GE(fd, 0);
    ::close(fd);
    const QString badListed = tree.at("src/") + NameFromNativeBytes("bad\xff\xfe.txt", 9);
    // Each entry in this list is skipped without a message under every rule: a missing file, a
    // folder, a dot-named file, a FIFO, the undecodable name, a folder with a separator, and an
    // empty string.
    const QStringList bad = {tree.at("src/missing.txt"),
                             tree.at("src/folder"),
                             source(".profile", "hidden"),
                             tree.at("src/pipe"),
                             badListed,
                             tree.at("src/folder/"),
                             QString()};
    const QString good = source("good.txt", "good");
    for (const QString& entry : bad) {
        for (auto rule : {DuplicateRule::RenameFromPath, DuplicateRule::CounterAtEnd,
                          DuplicateRule::Overwrite}) {
            ui.clear();
            const QString destination = tree.makeFolder(QStringLiteral("out%1").arg(int(rule)));
            list.ClearEntries();
            list.AppendEntries({entry, good});
            // One copied, one skipped, none failed.
            EXPECT_EQ(counts(run(destination, rule)), std::tuple(1, 1, 0)) << entry.toStdString();
            EXPECT_EQ(ui.messageTexts(), QStringList{"Done."}) << entry.toStdString();
            EXPECT_TRUE(namesIn(destination).contains("good.txt")) << entry.toStdString();
            EXPECT_EQ(namesIn(destination).size(), 1) << entry.toStdString();
            // Removing good.txt keeps the next round's size check at 1.
            QFile::remove(destination + "/good.txt");
        }
    }
    ::unlink(badBytes.constData()); // a name Qt cannot spell cannot be removed by it
}

TEST_F(CopyRunTest, AFolderAtThePlainTargetIsReportedAndTheRunGoesOn) {
    const QString a = source("a.txt", "a");
    const QString b = source("b.txt", "b");
    // A folder occupies the plain target a.txt.
    tree.writeFile("out/a.txt/inside", "inside");
    list.AppendEntries({a, b});
    for (auto rule :
         {DuplicateRule::RenameFromPath, DuplicateRule::CounterAtEnd, DuplicateRule::Overwrite}) {
        ui.clear();
        // Every rule reports EISDIR at step 172 for a, aims at the plain name and not a renamed
        // one, and still copies b.
        EXPECT_EQ(counts(run(out(), rule)), std::tuple(1, 0, 1));
        EXPECT_EQ(ui.messageTexts(),
                  (QStringList{reportText(strerrorText(EISDIR), 172, a, out("a.txt")), "Done."}));
        EXPECT_EQ(content(out("b.txt")), "b");
        EXPECT_EQ(content(out("a.txt/inside")), "inside");
        // b is removed so each rule starts from the same state.
        QFile::remove(out("b.txt"));
    }
}

TEST_F(CopyRunTest, ASourceInsideTheDestinationIsLeftAloneUnderRuleThree) {
    const QString inside = tree.writeFile("out/a.txt", "precious");
    list.AppendEntry(inside);
    const CopyRunResult result = run(out(), DuplicateRule::Overwrite);
    EXPECT_EQ(ui.messageTexts(), QStringList{"Done."});
    EXPECT_EQ(content(inside), "precious");
    EXPECT_EQ(namesIn(out()), QStringList{"a.txt"});
    // The entry already inside the destination counts as skipped, with no message and its bytes
    // unchanged.
    EXPECT_EQ(counts(result), std::tuple(0, 1, 0));
}

// The prefixed name rule 1 gives a name of 255 bytes would pass the limit: it
// is shortened before its extension, and the copy is made.
TEST_F(CopyRunTest, ANameThatRuleOneMakesTooLongIsShortenedToFit) {
    const QString longName = QString(251, u'n') + ".txt"; // 255 bytes, the limit
    const QString longSource = source(longName, "new");
    tree.writeFile("out/" + longName, "old");
    const QString b = source("b.txt", "b");
    list.AppendEntries({longSource, b});
    CopyReport report;
    run(out(), DuplicateRule::RenameFromPath, &report);
    // The prefixed name is cut to 251 characters and gets ".txt" back, 255 bytes again since all
    // are ASCII.
    const QString shortened = (out().mid(1).replace(u'/', u'_') + longName).left(251) + ".txt";
    EXPECT_EQ(ui.messageTexts(), QStringList{"Done."});
    EXPECT_EQ(content(out(longName)), "old");
    EXPECT_EQ(content(out(shortened)), "new");
    EXPECT_EQ(report.outcome(0), CopyOutcome::Renamed);
    EXPECT_EQ(namesIn(out()), sorted({"b.txt", longName, shortened}));
}

// On a destination with room for less than the list, the copies made ahead
// must not take the room an earlier entry needs: with the workers the same
// entries arrive as one after another.
TEST_F(CopyRunTest, CopiesMadeAheadLeaveANearlyFullDestinationToTheEntriesInOrder) {
    const QString small = tree.makeFolder("small");
    // 20 MiB of room against 17 MiB plus ten 500 KiB files, about 21.9 MiB, so the later small
    // files cannot all fit.
    const test::SmallTmpfs tmpfs(small, "20m");
    if (!tmpfs.isMounted())
        GTEST_SKIP() << "cannot mount a small tmpfs here: " << tmpfs.reason().toStdString();

    // Larger than anything copied ahead, so the run copies it itself while
    // the workers copy the small ones after it.
    list.AppendEntry(source("big.bin", QByteArray(17 << 20, 'b')));
    for (int i = 0; i < 10; ++i)
        list.AppendEntry(source(QStringLiteral("s%1.bin").arg(i), QByteArray(500 << 10, 'a' + i)));
    // Index 0 holds the one-after-another run, index 1 the run with workers.
    QStringList outcomes[2];
    QStringList names[2];
    for (int workers : {0, 3}) {
        CopyReport report;
        RunCopy(list, small, [] { return DuplicateRule::CounterAtEnd; },
                {logged, pointer, progress, pump}, &report, {.workers = workers});
        for (int row = 0; row < report.size(); ++row)
            outcomes[workers > 0] << CopyOutcomeText(report.outcome(row));
        names[workers > 0] = namesIn(small);
        // The folder is emptied so both runs start with the same free room.
        for (const QString& name : names[workers > 0])
            QFile::remove(small + u'/' + name);
    }
    EXPECT_EQ(outcomes[1], outcomes[0]);
    EXPECT_EQ(names[1], names[0]);
    EXPECT_EQ(outcomes[0].first(), "copied");
    EXPECT_EQ(outcomes[0].last(), "failed");
}

TEST_F(CopyRunTest, AFullDestinationIsReportedWithTheOldTargetIntact) {
    const QString full = tree.makeFolder("full");
    // 1 MiB of room holds the 100 KiB old big.bin, but not the new 2 MiB one.
    const test::SmallTmpfs tmpfs(full, "1m");
    if (!tmpfs.isMounted())
        GTEST_SKIP() << "cannot mount a small tmpfs here: " << tmpfs.reason().toStdString();

    const QByteArray oldBytes(100 << 10, 'o');
    tree.writeFile("full/big.bin", oldBytes);
    const QString big = source("big.bin", QByteArray(2 << 20, 'n'));
    const QString small = source("small.txt", "fits");
    list.AppendEntries({big, small});
    for (auto rule : {DuplicateRule::Overwrite, DuplicateRule::CounterAtEnd}) {
        ui.clear();
        run(full, rule);
        // Overwrite aims at big.bin itself. The counter rule renames to big1.bin. Either way the
        // failure is reported at 172 with DestinationFullText.
        const QString target = full + (rule == DuplicateRule::Overwrite ? "/big.bin" : "/big1.bin");
        EXPECT_EQ(ui.messageTexts(),
                  (QStringList{reportText(DestinationFullText(), 172, big, target), "Done."}));
        // A failed overwrite leaves the old bytes in place, and small.txt is still copied.
        EXPECT_EQ(test::TempTree::readFile(full + "/big.bin"), oldBytes);
        EXPECT_EQ(namesIn(full), (QStringList{"big.bin", "small.txt"}));
        QFile::remove(full + "/small.txt");
    }
}

TEST_F(CopyRunTest, FailuresAreReportedAtTheirStepAndTheRunGoesOn) {
    const QString a = source("a/r.txt", "a");
    const QString b = source("b/r.txt", "b");
    list.AppendEntries({a, b});
    struct Case {
        bool pointerFails;
        bool progressFails;
        QList<int> labels;
    };
    const std::vector<Case> cases = {
        {true, false, {110, 126, 126, 184}},
        {false, true, {124, 124, 186}},
    };
    for (const auto& c : cases) {
        ui.clear();
        log.pointerFails = c.pointerFails;
        log.progressFails = c.progressFails;
        // Named after the first expected label, so each case gets its own folder.
        const QString destination = tree.makeFolder(QStringLiteral("out%1").arg(c.labels[0]));
        run(destination, DuplicateRule::CounterAtEnd);
        QList<int> labels;
        for (const auto& shown : ui.messages())
            if (shown.request.title == kErrorReportTitle)
                labels << shown.request.text.section("at line ", 1).section('\r', 0, 0).toInt();
        EXPECT_EQ(labels, c.labels);
        EXPECT_EQ(ui.messageTexts().count("Done."), 1);
        EXPECT_EQ(namesIn(destination), (QStringList{"r.txt", "r1.txt"}));
    }
}

// The destination vanishing after the last copy makes the flush fail: that is
// reported under its own step and "Done." still follows.
TEST_F(CopyRunTest, AFailedFlushIsReportedAtItsOwnStepAndDoneStillFollows) {
    const QString a = source("a/r.txt", "a");
    list.AppendEntries({a, tree.at("missing.txt")});
    const QString destination = tree.makeFolder("out");
    struct MovingAway final : ProgressIndicator {
        QString from, to;
        // Progress reaches 100 only at the second, missing entry. The folder is moved after a is
        // copied and before the run's final flush.
        void setProgress(double value) override {
            if (value >= 100)
                QDir().rename(from, to);
        }
        void setProgressText(const QString&) override {}
    } movingAway;
    movingAway.from = destination;
    movingAway.to = tree.at("moved");
    RunCopy(list, destination + "/", [] { return DuplicateRule::CounterAtEnd; },
            {logged, pointer, movingAway, pump});
    QList<int> labels;
    for (const auto& shown : ui.messages())
        if (shown.request.title == kErrorReportTitle)
            labels << shown.request.text.section("at line ", 1).section('\r', 0, 0).toInt();
    // The missing entry is skipped without a message. Only the flush fails, at 180.
    EXPECT_EQ(labels, QList<int>{180});
    EXPECT_EQ(ui.messageTexts().last(), "Done.");
    // The copy made before the move sits in the moved folder.
    EXPECT_EQ(content(tree.at("moved/r.txt")), "a");
}

// A run stopped at a random moment: between entries, inside a large copy,
// during the flush, or not at all. Whatever the moment, the destination holds
// exactly the entries the report calls copied, each whole, and nothing else;
// the entries after the stop are "not copied: stopped"; the message agrees.
TEST_F(CopyRunTest, AStopAtAnyMomentLeavesExactlyTheReportedCopiesAndSaysSo) {
    // 24 MiB, so a stop can land inside its copy. The twelve small files share the name same.txt
    // across three folders, so most are renamed, and file i holds i+1 bytes.
    const QString big = source("big.bin", QByteArray(24 << 20, 'b'));
    QStringList sources;
    for (int i = 0; i < 12; ++i)
        sources << source(QStringLiteral("%1/same.txt").arg(i % 3), QByteArray(i + 1, 'a' + i));
    // A fixed seed makes the rounds repeat.
    std::mt19937 random(7);
    bool stoppedInsideBig = false;
    bool endedDone = false;
    for (int round = 0; round < 24; ++round) {
        // The first round has the large file at the head of the list.
        QStringList entries = sources;
        // Other rounds insert the large file at any of the 13 positions.
        entries.insert(round == 0 ? 0 : int(random() % (entries.size() + 1)), big);
        list.ClearEntries();
        list.AppendEntries(entries);
        const QString destination = tree.makeFolder(QStringLiteral("out%1").arg(round));
        test::StoppingPump stopping;
        // The first round stops inside the large copy, the second never.
        stopping.stopAt = round == 0 ? 2 : round == 1 ? 0 : 1 + int(random() % 26);
        CopyReport report;
        ui.clear();
        const CopyRunResult result =
            RunCopy(list, destination, [] { return DuplicateRule::CounterAtEnd; },
                    {logged, pointer, progress, stopping}, &report, {.workers = int(random() % 3)});

        const int n = int(entries.size());
        ASSERT_EQ(report.size(), n);
        // Every entry falls in exactly one of the four counts.
        EXPECT_EQ(result.copied + result.skipped + result.failed + result.notReached, n);
        EXPECT_EQ(report.count(CopyOutcome::Stopped), result.notReached);
        QStringList expected;
        for (int row = 0; row < n; ++row) {
            const CopyOutcome outcome = report.outcome(row);
            // Not reached: from the stop on, all of them.
            EXPECT_EQ(outcome == CopyOutcome::Stopped, row >= n - result.notReached) << row;
            if (outcome == CopyOutcome::Stopped || outcome == CopyOutcome::Failed)
                continue;
            const QString target = report.target(row);
            expected << target.section(u'/', -1);
            // Each row not stopped or failed has a target holding exactly its source's bytes, so
            // no partial copy is counted.
            EXPECT_EQ(content(target), content(entries.at(row))) << target.toStdString();
        }
        // The destination holds those names and nothing else: a stopped copy leaves no file.
        EXPECT_EQ(namesIn(destination), sorted(expected)) << "round " << round;

        const QString message = ui.messageTexts().value(0);
        // A stop during the flush ends the message this way even when every entry was reached.
        const bool cutFlush = message.endsWith(kStoppedBeforeDiskMessage);
        if (result.notReached == 0 && !cutFlush) {
            EXPECT_EQ(message, kDoneMessage);
        } else {
            EXPECT_TRUE(message.startsWith(StoppedMessage(result.copied, n)))
                << message.toStdString();
        }
        // The pointer is restored however the run ended.
        EXPECT_EQ(pointer.pointer(), Pointer::Default);
        stoppedInsideBig =
            stoppedInsideBig || (round == 0 && report.outcome(0) == CopyOutcome::Stopped);
        endedDone = endedDone || message == kDoneMessage;
    }
    // Proves the random rounds actually covered a stop inside the large copy and a run that
    // finished.
    EXPECT_TRUE(stoppedInsideBig);
    EXPECT_TRUE(endedDone);
}

// With the option on, an entry whose bytes are already in the destination
// (there before, or copied earlier in the run) is skipped before its name is
// decided; everything else goes exactly as without the option, counter values
// included, and no file there is rewritten.
TEST_F(CopyRunTest, SameContentIsSkippedAndEverythingElseGoesAsWithoutTheOption) {
    using Files = QMap<QString, QByteArray>;
    using Sources = QList<std::pair<QString, QByteArray>>; // listed in this order
    struct Case {
        const char* what;
        DuplicateRule rule;
        bool skip;
        Files there;
        Sources sources;
        QStringList outcomes;
        Files after;
    };
    const DuplicateRule counter = DuplicateRule::CounterAtEnd;
    const Case cases[] = {
        {"same name, same bytes",
         counter,
         true,
         {{"a.txt", "A"}},
         {{"a/a.txt", "A"}},
         {"skipped: same content as a.txt"},
         {{"a.txt", "A"}}},
        {"same name, other bytes",
         counter,
         true,
         {{"a.txt", "BB"}},
         {{"a/a.txt", "A"}},
         {"renamed"},
         {{"a.txt", "BB"}, {"a1.txt", "A"}}},
        {"other name, same bytes",
         counter,
         true,
         {{"b.txt", "A"}},
         {{"a/a.txt", "A"}},
         {"skipped: same content as b.txt"},
         {{"b.txt", "A"}}},
        {"equal sizes, other bytes",
         counter,
         true,
         {{"b.txt", "B"}},
         {{"a/a.txt", "A"}},
         {"copied"},
         {{"a.txt", "A"}, {"b.txt", "B"}}},
        {"one source twice",
         counter,
         true,
         {},
         {{"a/a.txt", "A"}, {"a/a.txt", "A"}},
         {"copied", "skipped: same content as a.txt"},
         {{"a.txt", "A"}}},
        {"a skip uses up no counter value",
         counter,
         true,
         {},
         {{"a/x.txt", "A"}, {"b/x.txt", "A"}, {"c/x.txt", "C"}},
         {"copied", "skipped: same content as x.txt", "renamed"},
         {{"x.txt", "A"}, {"x1.txt", "C"}}},
        {"empty files are never the same",
         counter,
         true,
         {{"e.txt", ""}},
         {{"a/e.txt", ""}},
         {"renamed"},
         {{"e.txt", ""}, {"e1.txt", ""}}},
        {"rule 3 leaves the same content alone",
         DuplicateRule::Overwrite,
         true,
         {{"a.txt", "A"}},
         {{"a/a.txt", "A"}},
         {"skipped: same content as a.txt"},
         {{"a.txt", "A"}}},
        {"rule 1 too",
         DuplicateRule::RenameFromPath,
         true,
         {{"b.txt", "A"}},
         {{"a/b.txt", "A"}, {"a/c.txt", "A"}},
         {"skipped: same content as b.txt", "skipped: same content as b.txt"},
         {{"b.txt", "A"}}},
        {"option off",
         counter,
         false,
         {{"a.txt", "A"}},
         {{"a/a.txt", "A"}, {"b/a.txt", "A"}},
         {"renamed", "renamed"},
         {{"a.txt", "A"}, {"a1.txt", "A"}, {"a2.txt", "A"}}},
    };
    // Returns 0 when stat fails. A file replaced by a new one would show a different inode.
    const auto inode = [](const QString& path) {
        struct stat st {};
        return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : ino_t(0);
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString destination = tree.makeFolder(QStringLiteral("same%1").arg(++n));
        std::map<QString, ino_t> inodes;
        for (auto it = c.there.begin(); it != c.there.end(); ++it)
            inodes[it.key()] = inode(
                tree.writeFile(destination.mid(tree.at("").size()) + u'/' + it.key(), it.value()));
        list.ClearEntries();
        for (const auto& [relative, bytes] : c.sources)
            list.AppendEntry(source(QStringLiteral("same%1/").arg(n) + relative, bytes));
        CopyReport report;
        const CopyRunResult result =
            RunCopy(list, destination, [&] { return c.rule; }, {logged, pointer, progress, pump},
                    &report, {.skipSameContent = c.skip});
        QStringList outcomes;
        for (int row = 0; row < report.size(); ++row)
            outcomes << report.outcomeText(row);
        EXPECT_EQ(outcomes, c.outcomes);
        Files after;
        for (const QString& name : namesIn(destination))
            after[name] = test::TempTree::readFile(destination + u'/' + name);
        EXPECT_EQ(after, c.after);
        for (const auto& [name, before] : inodes) {
            // Only files whose bytes stayed the same are checked for being left untouched.
            if (c.there.value(name) == after.value(name)) {
                EXPECT_EQ(inode(destination + u'/' + name), before) << name.toStdString();
            }
        }
        // filter matches substrings, so it counts every "skipped: same content as ..." outcome.
        EXPECT_EQ(result.skipped, int(c.outcomes.filter("skipped").size()));
    }
}

// A copy counts with the bytes it was made with: a source changed after its
// copy is no longer the same, and a file there that cannot be read is never
// taken for the same.
TEST_F(CopyRunTest, SameContentIsDecidedByTheBytesThereNow) {
    const QString destination = tree.makeFolder("changing");
    const QString changing = source("changing/a.txt", "A");
    struct RewritingProgress final : ProgressIndicator {
        QString path;
        void setProgress(double percent) override {
            QFile file(path);
            // The write happens at 100, that is before the second of the two entries. That entry
            // is then compared with "Z", not with the "A" already copied.
            if (percent >= 100 && file.open(QIODevice::WriteOnly)) // at the second entry of two
                file.write("Z");
        }
        void setProgressText(const QString&) override {}
    } rewriting;
    rewriting.path = changing;
    list.AppendEntries({changing, changing});
    CopyReport report;
    RunCopy(list, destination, [] { return DuplicateRule::CounterAtEnd; },
            {logged, pointer, rewriting, pump}, &report, {.skipSameContent = true});
    EXPECT_EQ(report.outcomeText(1), "renamed");
    EXPECT_EQ(content(destination + "/a.txt"), "A");
    EXPECT_EQ(content(destination + "/a1.txt"), "Z");

    const QString locked = tree.makeFolder("locked");
    ::chmod(QFile::encodeName(tree.writeFile("locked/a.txt", "A")).constData(), 0);
    list.ClearEntries();
    list.AppendEntry(source("locked/a.txt", "A"));
    // Runs in a child without root's permission overrides, since root could still read a mode 0
    // file. A missing status means that was not possible.
    const std::optional<int> status = test::exitStatusWithoutPermissionOverrides([&] {
        CopyReport inChild;
        RunCopy(list, locked, [] { return DuplicateRule::CounterAtEnd; },
                {logged, pointer, progress, pump}, &inChild, {.skipSameContent = true});
        return inChild.outcome(0) == CopyOutcome::Renamed ? 0 : 1;
    });
    if (!status)
        GTEST_SKIP() << "root's permission overrides cannot be dropped here";
    EXPECT_EQ(*status, 0);
}

TEST_F(CopyRunTest, AFailedRuleTestTakesItsTrueBranch) {
    const QString a = source("a/r.txt", "a");
    const QString b = source("b/r.txt", "b");
    list.AppendEntries({a, b});
    tree.makeFolder("out");
    // The rule lambda throws every time it is asked. Both reports come at step 132, naming the
    // plain target r.txt.
    RunCopy(list, out(), []() -> DuplicateRule { throw std::runtime_error("no rule"); },
            {logged, pointer, progress, pump});
    // The rule is asked for each entry; a failed question counts as rule 1.
    EXPECT_EQ(ui.messageTexts(),
              (QStringList{reportText("no rule", 132, a, out("r.txt")),
                           reportText("no rule", 132, b, out("r.txt")), "Done."}));
    const QString prefix = out().mid(1).replace(u'/', u'_');
    EXPECT_EQ(namesIn(out()), sorted({prefix + "r.txt", "r.txt"}));
    // a keeps r.txt and b takes the prefixed name, as under rule 1.
    EXPECT_EQ(content(out(prefix + "r.txt")), "b");
}

} // namespace
} // namespace brassmoor
