/*
 * Tests loading list files into a CopyListModel. LoadListFile appends one file's lines as entries,
 * whatever mix of CRLF, LF and CR ends them, through a pump that lets the window paint and can
 * stop the load. LoadListFiles asks the UI for files to open and loads each in the order given. It
 * reports bad names and read failures as messages and goes on with the next file. Every model
 * except the 200000-entry one is handed to test::CheckModel before use.
 */
#include "list/entry_rules.h"
#include "list/list_file.h"
#include "platform/platform_error.h"
#include "report/handler_identities.h"
#include "support/copy_list_entries.h"
#include "support/doubles.h"
#include "support/model_tester.h"
#include "support/printers.h"
#include "support/scripted_ui.h"
#include "support/temp_tree.h"

#include <gtest/gtest.h>

namespace brassmoor {
namespace {

using test::entries;
using test::ScriptedUi;
using test::TempTree;

using test::StoppingPump;

// A final CRLF or CR adds nothing, but a final lone LF does, so "a\nb\n" gives three entries. An
// empty file gives none, and a lone CRLF gives one empty entry.
TEST(LoadListFile, EveryLineEndingGivesTheSameEntriesAndOnlyAFinalLoneLfAddsAnEmptyOne) {
    struct Case {
        QByteArray bytes;
        QStringList expected;
    };
    // Lines are kept exactly as read: no trimming, and paths, wildcards and shell characters are
    // ordinary text.
    const Case cases[] = {
        {"a\r\nb\r\n", {"a", "b"}},
        {"a\nb\n", {"a", "b", ""}},
        {"a\rb\r", {"a", "b"}},
        {"a\r\nb", {"a", "b"}},
        {"\r\n", {""}},
        {"", {}},
        {"a\r\n\r\nb\r\n", {"a", "", "b"}},
        {"a\nb\r\nc\rd", {"a", "b", "c", "d"}},
        {"a\n\n\nb", {"a", "", "", "b"}},
        {"  padded  \r\n\tx\r\n", {"  padded  ", "\tx"}},
        {"/no/such/file\r\n/tmp\r\n", {"/no/such/file", "/tmp"}},
        {"f*?.txt|<>\r\n", {"f*?.txt|<>"}},
        // UTF-8 when valid, Windows-1252 otherwise, line by line; a leading
        // byte-order mark is dropped.
        {"\xEF\xBB\xBF"
         "caf\xC3\xA9\r\n",
         {QString::fromUtf8("caf\xC3\xA9")}},
        {"caf\xE9\nna\xC3\xAFve\n\x80",
         {QString::fromUtf8("caf\xC3\xA9"), QString::fromUtf8("na\xC3\xAFve"),
          QString::fromUtf8("\xE2\x82\xAC")}},
    };
    TempTree tree;
    // Each case rewrites the same list.txt and uses a fresh model, UI and pump, so no entries or
    // messages carry over between cases.
    for (const Case& c : cases) {
        const QString path = tree.writeFile("list.txt", c.bytes);
        CopyListModel list;
        test::CheckModel(list);
        ScriptedUi ui;
        NoEventPump pump;
        LoadListFile(list, ui, path, pump);
        EXPECT_EQ(entries(list), c.expected) << c.bytes.toStdString();
        EXPECT_TRUE(ui.messages().empty());
    }
}

TEST(LoadListFile, AppendsAfterWhatIsThereAndTwiceMeansTwice) {
    TempTree tree;
    const QString path = tree.writeFile("list.txt", "x\r\ny\r\n");
    CopyListModel list;
    test::CheckModel(list);
    ScriptedUi ui;
    NoEventPump pump;
    // The entry already present stays first, and each load appends after it rather than replacing
    // the list.
    list.AppendEntry("first");
    LoadListFile(list, ui, path, pump);
    LoadListFile(list, ui, path, pump);
    EXPECT_EQ(entries(list), (QStringList{"first", "x", "y", "x", "y"}));
}

// Read while the window paints, in as many insertions as it takes; a stop
// keeps exactly the entries read before it.
TEST(LoadListFile, ABigFileArrivesCompleteAndInOrderOrUpToAStop) {
    TempTree tree;
    QByteArray bytes;
    const int count = 200000; // more than one batch and one read buffer
    for (int i = 0; i < count; ++i)
        bytes += "/data/file" + QByteArray::number(i) + (i % 3 ? "\r\n" : "\n");
    bytes += "last\n";
    const QString path = tree.writeFile("big.txt", bytes);
    ScriptedUi ui;
    {
        CopyListModel stopped;
        test::CheckModel(stopped);
        StoppingPump pump;
        // The pump stops the load partway. CommandStopped must escape, and some but not all of the
        // entries must already be in the list.
        pump.stopAt = 3;
        EXPECT_THROW(LoadListFile(stopped, ui, path, pump), CommandStopped);
        ASSERT_GT(stopped.EntryCount(), 0);
        ASSERT_LT(stopped.EntryCount(), count);
        // Entry n holds file n - 1 because entries are numbered from 1. Checking the first and
        // last kept entries shows the kept part is an unbroken prefix of the file.
        for (int entry : {1, stopped.EntryCount()})
            EXPECT_EQ(stopped.EntryText(entry), "/data/file" + QString::number(entry - 1));
    }
    CopyListModel list; // unchecked: the model tester makes 200000 entries slow
    StoppingPump pump;
    LoadListFile(list, ui, path, pump);
    // More than one paint shows the window got repeated chances to paint during a single load.
    EXPECT_GT(pump.paints, 1);
    // The expected count is the 200000 data lines, plus "last", plus the trailing empty entry.
    ASSERT_EQ(list.EntryCount(), count + 2); // the final LF adds an empty entry
    EXPECT_EQ(list.EntryText(1), "/data/file0");
    // A middle entry confirms the off-by-one between entry number and file number holds
    // throughout, not just at the ends.
    EXPECT_EQ(list.EntryText(123457), "/data/file123456");
    EXPECT_EQ(list.EntryText(count), "/data/file199999");
    EXPECT_EQ(list.EntryText(count + 1), "last");
    EXPECT_EQ(list.EntryText(count + 2), "");
}

TEST(LoadListFile, AMissingFileSaysFileNotFound) {
    TempTree tree;
    CopyListModel list;
    test::CheckModel(list);
    ScriptedUi ui;
    NoEventPump pump;
    LoadListFile(list, ui, tree.at("missing.txt"), pump);
    // A missing path gives exactly one Ok-only "File not found" message and adds no entry.
    EXPECT_EQ(ui.messageTexts(), QStringList{"File not found"});
    EXPECT_EQ(ui.messages().front().request.buttons, MessageButtons::Ok);
    EXPECT_EQ(list.EntryCount(), 0);
}

// Gives each test a fresh pump, temporary tree, model and UI. The constructor hands the model to
// CheckModel before the test body runs.
class LoadListFilesTest : public ::testing::Test {
protected:
    LoadListFilesTest() { test::CheckModel(list); }

    NoEventPump pump;
    TempTree tree;
    CopyListModel list;
    ScriptedUi ui;
};

TEST_F(LoadListFilesTest, AsksForTextFilesFirstThenAllFiles) {
    LoadListFiles(list, ui, pump);
    // Nothing is queued for the dialog, so only the request itself is checked: one dialog with
    // this title and filter, and no entries or messages.
    ASSERT_EQ(ui.openFileRequests().size(), 1u);
    EXPECT_EQ(ui.openFileRequests().front().title,
              "Add File(s) - Hold Ctrl to select multiple files");
    // The filter pairs each description with its pattern, with '|' separating the fields and
    // ending the string.
    EXPECT_EQ(ui.openFileRequests().front().filter,
              "Text Files (*.txt)|*.txt|All Files (*.*)|*.*|");
    EXPECT_EQ(list.EntryCount(), 0);
    EXPECT_TRUE(ui.messages().empty());
}

TEST_F(LoadListFilesTest, LoadsSeveralFilesInOrderAndReportsTheBadOnes) {
    tree.writeFile("one.txt", "1a\r\n1b\r\n");
    tree.writeFile("two.txt", "2a\r\n");
    // The answer is a folder followed by file names, all separated by NUL characters. The files
    // must load in that order.
    ui.queueOpenFiles(QStringList{tree.path(), "one.txt", "gone.txt", "two.txt"}.join(QChar(0)));
    LoadListFiles(list, ui, pump);
    // gone.txt is skipped with a single message, and two.txt still loads after it.
    EXPECT_EQ(entries(list), (QStringList{"1a", "1b", "2a"}));
    // The bad-name check comes first, so a missing chosen file is a bad name.
    EXPECT_EQ(ui.messageTexts(), QStringList{BadNameMessage(tree.at("gone.txt"))});
}

TEST_F(LoadListFilesTest, AReadFailureIsReportedWithItsStepAndTheNextFileStillLoads) {
    tree.makeFolder("folder.txt");
    tree.writeFile("good.txt", "g\r\n");
    // The first call gets a single path naming a folder; the second gets the folder plus two
    // names.
    ui.queueOpenFiles(tree.at("folder.txt"));
    ui.queueOpenFiles(QStringList{tree.path(), "folder.txt", "good.txt"}.join(QChar(0)));
    LoadListFiles(list, ui, pump);
    LoadListFiles(list, ui, pump);
    // Only good.txt contributes. The folder called folder.txt yields no entry in either call.
    EXPECT_EQ(entries(list), QStringList{"g"});
    ASSERT_EQ(ui.messages().size(), 2u);
    // Both reports come from the same handler but carry different step markers, so each failure is
    // tied to the step where it happened.
    EXPECT_TRUE(
        ui.messageTexts().at(0).contains(handler_identity::PushButton8_Click + "at line 118\r\r"));
    EXPECT_TRUE(
        ui.messageTexts().at(1).contains(handler_identity::PushButton8_Click + "at line 136\r\r"));
}

} // namespace
} // namespace brassmoor
