#include "engine/copy_run.h"
#include "engine/target_preview.h"
#include "platform/progress_indicator.h"
#include "support/doubles.h"
#include "support/listing.h"
#include "support/printers.h"
#include "support/scripted_ui.h"
#include "support/temp_tree.h"

#include <QFile>
#include <gtest/gtest.h>
#include <random>
#include <set>
#include <unistd.h>

namespace brassmoor {
namespace {

using test::NoProgress;

const QString kLongName = QString(240, u'n') + QStringLiteral(".txt");

// Sources a list may hold: duplicates across folders, names with and without
// dots, dot-files, a missing file, a FIFO, a folder, files inside the
// destination (one spelt another way) and one whose path-based name is too
// long.
const QStringList kSourcePool{
    "src/a/x.txt", "src/b/x.txt",   "src/c.d/x.txt", "src/a/x",     "src/b/x",
    "src/a/.rc",   "src/a/y.txt",   "src/b/y.txt",   "src/a/gone",  "src/fifo",
    "src/a/sub",   "out/x.txt",     "out/z.txt",     "src/a/z.txt", "src/a/" + kLongName,
    "src/b/1.txt", "src/c.d/x.tar", "src/b/x2.txt",  "out/./x.txt",
};

// Sources that share their bytes with another source or with the files laid
// in the destination ("old"), and one of the same size with other bytes.
const QHash<QString, QByteArray> kSharedBytes{
    {"src/a/y.txt", "same"}, {"src/b/y.txt", "same"}, {"src/b/1.txt", "old"},
    {"src/a/z.txt", "olD"},  {"src/b/x", "same"},
};

// What may be in the destination before the run: files under names the list
// collides with (plain, numbered, path-based), a folder and a FIFO at targets,
// a dangling link, a read-only file.
enum class Occupant { File, ReadOnlyFile, Folder, Fifo, DanglingLink };
struct Taken {
    QString name;
    Occupant what;
};

void lay(test::TempTree& tree, std::mt19937& random) {
    for (const QString& relative : kSourcePool) {
        if (relative.endsWith(u"gone"))
            continue;
        if (relative == u"src/fifo")
            tree.makeFifo(relative);
        else if (relative.endsWith(u"/sub"))
            tree.makeFolder(relative);
        else
            tree.writeFile(relative, kSharedBytes.value(relative, relative.toUtf8()));
    }
    const QString folder = DestinationFolderPath(tree.at("out"));
    const QString pathBased = FileNameOfPath(PathBasedTarget(folder, folder + "x.txt"));
    const std::vector<Taken> takeable{
        {"x1.txt", Occupant::File},         {"x2.txt", Occupant::File},
        {"y.txt", Occupant::Folder},        {"x", Occupant::Fifo},
        {"x3.txt", Occupant::DanglingLink}, {pathBased, Occupant::File},
        {kLongName, Occupant::File},        {".rc", Occupant::File},
        {"x4.txt", Occupant::Folder},       {CounterTarget(pathBased, 2), Occupant::Folder},
        {"z.txt", Occupant::ReadOnlyFile},
    };
    tree.makeFolder("out");
    for (const Taken& taken : takeable) {
        if (random() % 2)
            continue;
        const QString relative = "out/" + taken.name;
        switch (taken.what) {
        case Occupant::File:
            tree.writeFile(relative, "old");
            break;
        case Occupant::ReadOnlyFile:
            ::chmod(tree.writeFile(relative, "old").toUtf8().constData(), 0444);
            break;
        case Occupant::Folder:
            tree.makeFolder(relative);
            break;
        case Occupant::Fifo:
            tree.makeFifo(relative);
            break;
        case Occupant::DanglingLink:
            ::symlink("nowhere", tree.at(relative).toUtf8().constData());
            break;
        }
    }
}

class TargetPreviewTest : public ::testing::Test {
protected:
    CopyListModel list;
    test::ScriptedUi ui;
    test::RecordingPointer pointer;
    NoProgress progress;
    test::ScriptedPump pump;
};

// The preview tells, entry by entry, the target and outcome the run then
// reports, under every rule, for generated lists and destinations; between
// them the runs meet every action a preview can show for an existing
// destination. Every other seed skips the entries whose content is there.
TEST_F(TargetPreviewTest, EveryRowMatchesWhatTheRunThenDoes) {
    std::set<PreviewAction> seen;
    for (const DuplicateRule rule :
         {DuplicateRule::RenameFromPath, DuplicateRule::CounterAtEnd, DuplicateRule::Overwrite}) {
        for (unsigned seed = 1; seed <= 20; ++seed) {
            const bool skipSame = seed % 2 == 0;
            SCOPED_TRACE(testing::Message()
                         << "rule " << int(rule) << " seed " << seed << " skip " << skipSame);
            test::TempTree tree;
            std::mt19937 random(seed);
            lay(tree, random);
            list.ClearEntries();
            const int entries = 4 + int(random() % 14);
            for (int i = 0; i < entries; ++i)
                list.AppendEntry(tree.at(kSourcePool[int(random() % kSourcePool.size())]));

            const QStringList before = test::namesIn(tree.at("out"));
            const TargetPreview preview =
                PreviewTargets(list, tree.at("out"), rule, pump, true, skipSame);
            ASSERT_EQ(test::namesIn(tree.at("out")), before) << "the preview wrote";

            CopyReport report;
            const CopyRunResult result =
                RunCopy(list, tree.at("out"), [rule] { return rule; },
                        {ui, pointer, progress, pump}, &report, {.skipSameContent = skipSame});
            ASSERT_EQ(preview.size(), entries);
            ASSERT_EQ(report.size(), entries);
            int copied = 0;
            for (int row = 0; row < entries; ++row) {
                SCOPED_TRACE(testing::Message()
                             << "row " << row + 1 << " " << list.EntryText(row + 1).toStdString()
                             << ": " << PreviewActionText(preview.action(row)).toStdString());
                seen.insert(preview.action(row));
                EXPECT_EQ(preview.target(row, list.EntryView(row + 1)), report.target(row));
                EXPECT_EQ(CopyOutcomeText(ExpectedOutcome(preview.action(row))),
                          CopyOutcomeText(report.outcome(row)));
                if (report.outcome(row) == CopyOutcome::SameContent) {
                    EXPECT_EQ(preview.actionText(row, list.EntryView(row + 1)),
                              report.outcomeText(row));
                }
                EXPECT_EQ(report.failure(row).isEmpty(),
                          report.outcome(row) != CopyOutcome::Failed);
                copied += ExpectedOutcome(preview.action(row)) < CopyOutcome::Skipped;
            }
            EXPECT_EQ(result.copied, copied);
            EXPECT_EQ(result.failed, report.count(CopyOutcome::Failed));
        }
    }
    // A Linux destination takes every name and size, and a name too long is
    // shortened: only a missing destination and those are never seen here.
    EXPECT_EQ(int(seen.size()), kPreviewActionCount - 4);
    for (PreviewAction unseen : {PreviewAction::FailsNoDestination, PreviewAction::FailsNameTooLong,
                                 PreviewAction::FailsTooLarge, PreviewAction::FailsNameNotAllowed})
        EXPECT_FALSE(seen.count(unseen)) << PreviewActionText(unseen).toStdString();
}

// Without a destination to copy into, every row and the counts say so.
TEST_F(TargetPreviewTest, AMissingOrBlankDestinationIsToldInTheCountsAndEveryRow) {
    test::TempTree tree;
    list.AppendEntry(tree.writeFile("a.txt"));
    list.AppendEntry(tree.at("gone.txt"));
    const struct {
        QString destination;
        QString counts;
    } cases[] = {
        {tree.at("nowhere"), "The destination folder does not exist: nothing would be copied."},
        {"  ", "No destination folder is given: nothing would be copied."},
        {"", "No destination folder is given: nothing would be copied."},
    };
    for (const auto& c : cases) {
        const TargetPreview preview =
            PreviewTargets(list, c.destination, DuplicateRule::CounterAtEnd, pump);
        EXPECT_EQ(preview.countsLine(), c.counts);
        ASSERT_EQ(preview.size(), 2);
        for (int row = 0; row < 2; ++row) {
            EXPECT_EQ(PreviewActionText(preview.action(row)),
                      "would fail: the destination does not exist");
            EXPECT_EQ(preview.target(row, list.EntryView(row + 1)), "");
        }
    }
}

} // namespace
} // namespace brassmoor
