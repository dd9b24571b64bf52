/*
 * Tests LoadSampleFiles against a temporary program folder and against the folder the program is
 * built into. The checks cover which files under Samples are appended to the copy list and in what
 * order, and the one question asked afterwards through the scripted UI. The recording shell
 * captures any folder the user agrees to open. gtest builds a new fixture for each TEST_F, so each
 * test starts from an empty tree, list, UI and shell.
 */
#include "list/sample_files.h"
#include "support/copy_list_entries.h"
#include "support/doubles.h"
#include "support/printers.h"
#include "support/scripted_ui.h"
#include "support/temp_tree.h"

#include <QDir>
#include <gtest/gtest.h>

namespace brassmoor {
namespace {

using test::entries;
using test::RecordingShell;
using test::ScriptedUi;
using test::TempTree;

class SampleFilesTest : public ::testing::Test {
protected:
    TempTree program;
    CopyListModel list;
    ScriptedUi ui;
    RecordingShell shell;
};

TEST_F(SampleFilesTest, ReadsTheFourFoldersInOrderEachOnItsOwn) {
    program.writeFile("Samples/sample1/a.txt");
    program.writeFile("Samples/sample1/sample2/a.txt");
    program.writeFile("Samples/sample1/sample2/.b.txt");
    program.makeFolder("Samples/sample3/deeper");
    program.writeFile("Samples/sample3/deeper/never.txt");
    program.writeFile("Samples/sample4/never.txt");
    program.writeFile("Samples/~readme.txt");
    // An entry already in the list must stay in front: loading appends to the list rather than
    // replacing it.
    list.AppendEntry("before");

    LoadSampleFiles(list, ui, shell, program.path());
    const QString samples = program.path() + "/Samples/";
    QStringList got = entries(list);
    // Five entries means the earlier one plus exactly four files, so neither never.txt file, the
    // one in deeper or the one in sample4, was loaded.
    ASSERT_EQ(got.size(), 5);
    EXPECT_EQ(got.at(0), "before");
    EXPECT_EQ(got.at(1), samples + "sample1/a.txt");
    // The two sample2 files may arrive in either order, so they are sorted before comparing. The
    // other positions are fixed: sample1's file first and the file at the top of Samples last.
    QStringList fromSample2 = got.mid(2, 2);
    fromSample2.sort();
    EXPECT_EQ(fromSample2,
              (QStringList{samples + "sample1/sample2/.b.txt", samples + "sample1/sample2/a.txt"}));
    EXPECT_EQ(got.at(4), samples + "~readme.txt");

    ASSERT_EQ(ui.messages().size(), 1u);
    const MessageRequest& question = ui.messages().front().request;
    EXPECT_EQ(question.text, "Would you like this software to open the folder where these sample "
                             "files are stored (so that you can view them before working with "
                             "them)?");
    EXPECT_EQ(question.buttons, MessageButtons::YesNo);
    EXPECT_EQ(question.title, kApplicationTitle);
    EXPECT_TRUE(shell.opened.isEmpty()); // answered No
}

TEST_F(SampleFilesTest, YesOpensTheSamplesFolderQuotedAndTheQuestionComesEvenWithoutSamples) {
    ui.queueAnswer(MessageAnswer::Yes);
    LoadSampleFiles(list, ui, shell, program.path());
    EXPECT_EQ(list.EntryCount(), 0);
    ASSERT_EQ(ui.messages().size(), 1u);
    // The path reaches the shell wrapped in double quotes. The question is asked even though the
    // list stayed empty.
    EXPECT_EQ(shell.opened, QStringList{'"' + program.path() + "/Samples/\""});
}

TEST(ShippedSamples, SitBesideTheBuiltProgramAndLoadWithoutTheDeeperFolder) {
    const QString programFolder = QStringLiteral(BRASSMOOR_RUNTIME_DIR);
    // The shipped tree must really contain the deeper folder, or the later check that nothing from
    // it is loaded would prove nothing.
    ASSERT_TRUE(QDir(programFolder + "/Samples/sample3/deeper").exists());
    CopyListModel list;
    ScriptedUi ui;
    RecordingShell shell;
    LoadSampleFiles(list, ui, shell, programFolder);
    const QStringList loaded = entries(list);
    // At least four rather than an exact count, so the shipped samples may grow. Each of the three
    // folders below must still contribute at least one entry.
    EXPECT_GE(loaded.size(), 4);
    for (const char* folder :
         {"/Samples/sample1/", "/Samples/sample1/sample2/", "/Samples/sample3/"})
        EXPECT_FALSE(loaded.filter(programFolder + folder).isEmpty()) << folder;
    EXPECT_TRUE(loaded.filter("/deeper/").isEmpty());
    EXPECT_EQ(ui.messages().size(), 1u);
}

} // namespace
} // namespace brassmoor
