/*
 * Tests AddAllFilesInFolder and DropPaths, which walk folders and append the files they find to
 * the list. The fixture combines a temporary tree, the list, a ScriptedUi that answers the folder
 * prompt, a ScriptedPump and a RecordingPointer that logs pointer shapes. The pump's onYield and
 * runsAt hooks run at each yield of the walk. Through them the tests abandon the walk with
 * CommandAbandoned, change the list during the walk, or keep the event loop from running. They
 * then check the list, the messages and the pointer history.
 */
#include "list/add_folder.h"
#include "report/handler_identities.h"
#include "support/copy_list_entries.h"
#include "support/doubles.h"
#include "support/listing.h"
#include "support/model_tester.h"
#include "support/printers.h"
#include "support/scripted_ui.h"
#include "support/temp_tree.h"
#include "too_deep_folder.h"

#include <QFile>
#include <gtest/gtest.h>

namespace brassmoor {
namespace {

using test::entries;
using test::RecordingPointer;
using test::ScriptedPump;
using test::ScriptedUi;
using test::sorted;
using test::TempTree;

class AddFolderTest : public ::testing::Test {
protected:
    // Attaches the model tester so that every change notification during the test is checked.
    AddFolderTest() { test::CheckModel(list); }

    // Queues the answer to the folder prompt and then runs the command as if that folder were
    // chosen.
    void addFolder(const QString& folder) {
        ui.queueFolder(folder);
        AddAllFilesInFolder(list, ui, pump, pointer);
    }

    TempTree tree;
    CopyListModel list;
    ScriptedUi ui;
    ScriptedPump pump;
    RecordingPointer pointer;
};

TEST_F(AddFolderTest, AddsEveryFileOfTheTreeFolderByFolderExceptTildeNames) {
    // The expected set leaves out the names starting with "~" and the file under ".skip", but
    // keeps ".hidden".
    for (const char* file : {"p/report.docx", "p/~$report.docx", "p/.hidden", "p/a/x.txt",
                             "p/a/b/y.txt", "p/c/z.txt", "p/.skip/never.txt", "p/a/~tmp"})
        tree.writeFile(file);
    // A branch holding only folders adds nothing.
    tree.makeFolder("p/only-folders/inner");
    list.AppendEntry("already there");

    addFolder(tree.at("p"));
    // mid(1) drops the entry that was there before the walk.
    const QStringList added = entries(list).mid(1);
    EXPECT_EQ(entries(list).first(), "already there");
    EXPECT_EQ(sorted(added),
              sorted({tree.at("p/report.docx"), tree.at("p/.hidden"), tree.at("p/a/x.txt"),
                      tree.at("p/a/b/y.txt"), tree.at("p/c/z.txt")}));
    // Folder by folder, breadth-first: the chosen folder's files first, the
    // deepest file last.
    EXPECT_TRUE(added.indexOf(tree.at("p/report.docx")) < 2);
    EXPECT_EQ(added.last(), tree.at("p/a/b/y.txt"));
    EXPECT_EQ(ui.folderPrompts(), QStringList{"Please select folder to add:"});
    // The pointer is busy for the walk and back to default afterwards.
    EXPECT_EQ(pointer.history, (std::vector<Pointer>{Pointer::Busy, Pointer::Default}));
    EXPECT_TRUE(ui.messages().empty());

    // The same folder again adds its files again.
    addFolder(tree.at("p"));
    // One earlier entry plus five added makes six, so the entries from position 6 on are the
    // second pass and must repeat the first.
    EXPECT_EQ(entries(list).mid(6), added);
}

TEST_F(AddFolderTest, CancelOrAnEmptyTreeAddsNothingAndShowsNothing) {
    // An empty answer is a cancel: no walk starts, so the pointer is never touched.
    addFolder(QString());
    EXPECT_TRUE(pointer.history.empty());
    tree.makeFolder("empty/sub/sub");
    addFolder(tree.at("empty"));
    EXPECT_EQ(list.EntryCount(), 0);
    EXPECT_TRUE(ui.messages().empty());
}

TEST_F(AddFolderTest, AWalkFailureIsReportedAndTheChosenFoldersOwnFilesAreStillAdded) {
    // The walk fails below the chosen folder; only its own file.txt is added, and one message is
    // reported.
    test::TooDeepFolder deep(tree.path());
    addFolder(deep.path());
    EXPECT_EQ(entries(list), QStringList{deep.path() + "/file.txt"});
    ASSERT_EQ(ui.messages().size(), 1u);
    EXPECT_TRUE(ui.messageTexts().first().contains(handler_identity::PushButton4_Click +
                                                   "at line 108\r\r"));
    EXPECT_EQ(pointer.history.back(), Pointer::Default);
}

TEST_F(AddFolderTest, ClosingTheWindowDuringTheWalkUnwindsWithoutAReport) {
    for (int i = 0; i < 30; ++i)
        tree.writeFile(QStringLiteral("t/f%1/a.txt").arg(i));
    // The third yield throws as if the window closed; the exception leaves the command, and no
    // message is shown.
    pump.onYield = [](int yields) {
        if (yields == 3)
            throw CommandAbandoned{};
    };
    ui.queueFolder(tree.at("t"));
    EXPECT_THROW(AddAllFilesInFolder(list, ui, pump, pointer), CommandAbandoned);
    EXPECT_TRUE(ui.messages().empty());
}

TEST_F(AddFolderTest, OtherCommandsMayChangeTheListWhileTheWalkYields) {
    for (int i = 0; i < 20; ++i)
        tree.writeFile(QStringLiteral("t/f%1/a.txt").arg(i));
    // The walk must cope with the list changing under it: the entry added at the second yield
    // lands first, and all 20 files still follow it, making 21.
    pump.onYield = [this](int yields) {
        if (yields == 2)
            list.AppendEntry("added meanwhile");
    };
    addFolder(tree.at("t"));
    EXPECT_EQ(entries(list).first(), "added meanwhile");
    EXPECT_EQ(list.EntryCount(), 21);
}

TEST_F(AddFolderTest, HoldsFilesBackOnlyWhileTheEventLoopDoesNotRun) {
    for (int i = 0; i < 40; ++i)
        tree.writeFile(QStringLiteral("t/f%1/a.txt").arg(i));
    addFolder(tree.at("t"));
    // Baseline with the loop running at every yield; the batched run must end with the same
    // entries.
    const QStringList everyYieldRuns = entries(list);
    list.ClearEntries();

    // The loop runs at every seventh yield only: the files come in a few
    // batches, and each time the loop runs the list holds the batch so far.
    pump.yields = 0;
    pump.runsAt = [](int yield) { return yield % 7 == 0; };
    std::vector<int> seen;
    pump.onYield = [&](int yields) {
        if (yields % 7 == 0)
            seen.push_back(list.EntryCount());
    };
    int insertions = 0;
    // More than one insertion but fewer than 20 shows the 40 files arrived in batches, neither one
    // by one nor all at once.
    QObject::connect(&list, &CopyListModel::rowsInserted, [&] { ++insertions; });
    addFolder(tree.at("t"));
    EXPECT_EQ(entries(list), everyYieldRuns);
    EXPECT_GT(insertions, 1);
    EXPECT_LT(insertions, 20);
    // Each count taken when the loop runs is at least the previous one, so the list only grows
    // batch by batch.
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    EXPECT_GT(seen.back(), 0);
}

TEST_F(AddFolderTest, DropAppendsFoldersTreesAndFilesInTheDroppedOrder) {
    tree.writeFile("A/a1.txt");
    tree.writeFile("A/sub/a2.txt");
    tree.writeFile("A/~skipped.txt");
    tree.writeFile("B/b1.txt");
    const QString loose = tree.writeFile("~loose.txt");
    const QString pipe = tree.makeFifo("pipe");
    tree.writeFile(".hidden-folder/h.txt");

    // Dropped folders expand in place with their subtrees, while loose paths, the "~" file and the
    // FIFO, are appended as given; the "~" rule applies only inside dropped folders.
    DropPaths(list, ui, pump, {tree.at("A"), loose, tree.at("B"), pipe, tree.at(".hidden-folder")});
    EXPECT_EQ(entries(list),
              (QStringList{tree.at("A/a1.txt"), tree.at("A/sub/a2.txt"), loose, tree.at("B/b1.txt"),
                           pipe, tree.at(".hidden-folder/h.txt")}));
    EXPECT_TRUE(ui.messages().empty());
}

TEST_F(AddFolderTest, DropFailuresAreReportedAndEverythingElseIsKept) {
    tree.writeFile("A/a.txt");
    const QString file = tree.writeFile("f.txt");
    test::TooDeepFolder deep(tree.path());

    // The vanished path and the too-deep folder each give one message, with different line texts;
    // everything else is kept in dropped order.
    DropPaths(list, ui, pump, {tree.at("A"), tree.at("vanished.txt"), deep.path(), file});
    EXPECT_EQ(entries(list), (QStringList{tree.at("A/a.txt"), deep.path() + "/file.txt", file}));
    ASSERT_EQ(ui.messages().size(), 2u);
    const QString identity = handler_identity::ListView1_OLEDragDrop;
    EXPECT_TRUE(ui.messageTexts().at(0).contains(identity + "at line 100\r\r"));
    EXPECT_TRUE(ui.messageTexts().at(1).contains(identity + "at line 104\r\r"));
}

TEST_F(AddFolderTest, DropUnwindsWhenTheWindowCloses) {
    tree.writeFile("A/s/a.txt");
    const QString file = tree.writeFile("f.txt");
    // Every yield throws: the file dropped before the folder is already in, and nothing from A
    // arrives.
    pump.onYield = [](int) { throw CommandAbandoned{}; };
    EXPECT_THROW(DropPaths(list, ui, pump, {file, tree.at("A")}), CommandAbandoned);
    EXPECT_EQ(entries(list), QStringList{file});
    EXPECT_TRUE(ui.messages().empty());
}

} // namespace
} // namespace brassmoor
