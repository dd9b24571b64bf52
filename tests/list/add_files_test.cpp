/*
 * Tests AddFiles, which asks the UI once per call for files to open and appends the paths the
 * answer names. ScriptedUi stands in for the dialog: each queueOpenFiles call queues one answer,
 * and each AddFiles call takes the next one. The answers are built in the shape the open dialog
 * gives: a single path, or the folder and names joined by NUL characters, as joined makes them.
 */
#include "list/add_files.h"
#include "list/entry_rules.h"
#include "support/copy_list_entries.h"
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

// The folder comes first, then each name, with a NUL between every two parts.
QString joined(const QStringList& parts) {
    return parts.join(QChar(0));
}

TEST(AddFiles, AsksWithTheDialogsTitleAndAnAllFilesFilter) {
    CopyListModel list;
    test::CheckModel(list);
    ScriptedUi ui;
    // No answer is queued, so this call gets the empty answer a cancel gives and adds nothing.
    AddFiles(list, ui);
    ASSERT_EQ(ui.openFileRequests().size(), 1u);
    EXPECT_EQ(ui.openFileRequests().front().title,
              "Add File(s) - Hold Ctrl to select multiple files");
    EXPECT_EQ(ui.openFileRequests().front().filter, "All Files (*.*)|*.*|");
    EXPECT_EQ(list.EntryCount(), 0);
    EXPECT_TRUE(ui.messages().empty());
}

TEST(AddFiles, AppendsTheChosenFilesInTheDialogsOrder) {
    TempTree tree;
    for (const char* name : {"c.txt", "a.txt", "b d.txt"})
        tree.writeFile(name);
    struct Case {
        const char* what;
        QString result;
        QStringList expected;
    };
    const Case cases[] = {
        {"one file", tree.at("a.txt"), {tree.at("a.txt")}},
        {"three files",
         joined({tree.path(), "c.txt", "a.txt", "b d.txt"}),
         {tree.at("c.txt"), tree.at("a.txt"), tree.at("b d.txt")}},
        // Joined at the root the fix gives one separator; a single path is
        // taken as the dialog gave it.
        {"two at the root", joined({"/", "tmp", "etc"}), {"/tmp", "/etc"}},
        {"one at the root", "//tmp", {"//tmp"}},
    };
    for (const Case& c : cases) {
        CopyListModel list;
        test::CheckModel(list);
        ScriptedUi ui;
        // Each case gets a fresh list and UI, so answers and messages from one case cannot reach
        // another.
        ui.queueOpenFiles(c.result);
        AddFiles(list, ui);
        EXPECT_EQ(entries(list), c.expected) << c.what;
        EXPECT_TRUE(ui.messages().empty()) << c.what;
    }
}

TEST(AddFiles, APathThatCannotBeReadGetsTheBadNameMessageAndTheOthersAreAdded) {
    TempTree tree;
    tree.writeFile("good1.txt");
    tree.writeFile("good2.txt");
    CopyListModel list;
    test::CheckModel(list);
    ScriptedUi ui;
    // "f?le.txt" does not exist, so its attributes cannot be read and it gets the bad-name
    // message; the good files on either side are still appended in order.
    ui.queueOpenFiles(joined({tree.path(), "good1.txt", "f?le.txt", "good2.txt"}));
    // Taken by the second AddFiles call: a single missing path that gets the same message.
    ui.queueOpenFiles(tree.at("gone.txt"));
    AddFiles(list, ui);
    AddFiles(list, ui);
    EXPECT_EQ(entries(list), (QStringList{tree.at("good1.txt"), tree.at("good2.txt")}));
    EXPECT_EQ(ui.messageTexts(), (QStringList{BadNameMessage(tree.at("f?le.txt")),
                                              BadNameMessage(tree.at("gone.txt"))}));
    EXPECT_EQ(ui.messages().front().request.title, kApplicationTitle);
    EXPECT_EQ(ui.messages().front().request.icon, MessageIcon::None);
}

} // namespace
} // namespace brassmoor
