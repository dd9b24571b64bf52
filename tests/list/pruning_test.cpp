/*
 * Tests the pruning commands on a CopyListModel. RemoveEntriesContaining and
 * RemoveEntriesNotContaining drop entries by substring after lower-casing both the entry and the
 * text. The prompting variants ask the UI for that text and prune under a busy pointer. ClearList
 * empties the list. RemoveSelectedEntry and RemoveSelectedEntryOnKey remove one entry chosen by a
 * 1-based selection.
 */
#include "list/pruning.h"
#include "report/handler_identities.h"
#include "support/copy_list_entries.h"
#include "support/doubles.h"
#include "support/model_tester.h"
#include "support/printers.h"
#include "support/scripted_ui.h"

#include <gtest/gtest.h>

namespace brassmoor {
namespace {

using test::entries;
using test::RecordingPointer;
using test::ScriptedUi;

// Clearing first lets every case start from its own list on the same checked model.
void fill(CopyListModel& list, const QStringList& texts) {
    list.ClearEntries();
    list.AppendEntries(texts);
}

TEST(Pruning, RemovesByLowerCasedSubstringWithNothingElseNormalised) {
    struct Case {
        QStringList before;
        QString text;
        QStringList keptByContaining;
        QStringList keptByNotContaining;
    };
    // Case folding is the only change made to entries or text. Spaces, leading blanks, '*' and '?'
    // match literally; every duplicate goes at once; and an empty entry survives Containing but is
    // dropped by NotContaining. Both Greek spellings contain the lowered text, so Containing
    // removes both.
    const Case cases[] = {
        {{"a.txt", "b.doc", "c.txt", "d.doc"}, ".txt", {"b.doc", "d.doc"}, {"a.txt", "c.txt"}},
        {{"C:\\data\\abc.txt", "C:\\x.txt"}, "ABC", {"C:\\x.txt"}, {"C:\\data\\abc.txt"}},
        {{"/a b/c", "/ab/c", ""}, " ", {"/ab/c", ""}, {"/a b/c"}},
        {{"/x/*.txt", "/x/a.txt", "/x/?"}, "*.txt", {"/x/a.txt", "/x/?"}, {"/x/*.txt"}},
        {{"/x/?", "/x/a"}, "?", {"/x/a"}, {"/x/?"}},
        {{"/a/k", "/b/m", "/a/k", "/c/k"}, "k", {"/b/m"}, {"/a/k", "/a/k", "/c/k"}},
        {{"/p", ""}, "/", {""}, {"/p"}},
        {{"/Ärger/ÖL", "/ärger/öl", "/other"}, "äRGER/Öl", {"/other"}, {"/Ärger/ÖL", "/ärger/öl"}},
        {{"/ΣΟΦΙΑ", "/σοφια"}, "ΣΟΦ", {}, {"/ΣΟΦΙΑ", "/σοφια"}},
        {{"  lead", "lead"}, "  lead", {"lead"}, {"  lead"}},
        {{}, "x", {}, {}},
    };
    // One model serves every case, so the model tester sees clears and appends repeated many
    // times.
    CopyListModel list;
    test::CheckModel(list);
    for (const Case& c : cases) {
        fill(list, c.before);
        RemoveEntriesContaining(list, c.text);
        EXPECT_EQ(entries(list), c.keptByContaining) << c.text.toStdString();
        fill(list, c.before);
        RemoveEntriesNotContaining(list, c.text);
        EXPECT_EQ(entries(list), c.keptByNotContaining) << c.text.toStdString();
    }
}

TEST(Pruning, ManyScatteredRemovalsLeaveExactlyTheOthersInOrder) {
    CopyListModel list;
    test::CheckModel(list);
    QStringList texts;
    QStringList expected;
    for (int i = 0; i < 5000; ++i) {
        // Marked rows are multiples of 7 or 11, with uneven gaps (0, 7, 11, 14, 21, 22). Their
        // upper-case "-X" must match the lower-case "-x" given below.
        const bool marked = i % 7 == 0 || i % 11 == 0;
        texts << QStringLiteral("/d/%1%2").arg(i).arg(marked ? "-X" : "");
        if (!marked)
            expected << texts.last();
    }
    fill(list, texts);
    RemoveEntriesContaining(list, "-x");
    EXPECT_EQ(entries(list), expected);
}

// Describes one prompting command: name labels the instantiation, prompt is the question it must
// ask, and kept is the list it must leave after the answer ".txt".
struct PromptCase {
    const char* name;
    void (*command)(CopyListModel&, UiService&, PointerControl&);
    QString prompt;
    QString identity;
    QStringList kept;
};

class PromptTest : public ::testing::TestWithParam<PromptCase> {
protected:
    PromptTest() { test::CheckModel(list); }

    CopyListModel list;
    ScriptedUi ui;
    RecordingPointer pointer;
};

TEST_P(PromptTest, AsksThenPrunesUnderTheBusyPointerAndLeavesTheArrow) {
    list.AppendEntries({"a.txt", "b.doc", "c.TXT"});
    // The answer ".txt" also matches "c.TXT" because case is folded. Containing therefore keeps
    // only "b.doc", and NotContaining keeps the other two.
    ui.queueInput(".txt");
    GetParam().command(list, ui, pointer);
    EXPECT_EQ(ui.inputPrompts(), QStringList{GetParam().prompt});
    EXPECT_EQ(entries(list), GetParam().kept);
    // The pointer must turn busy exactly once and return to the arrow exactly once.
    EXPECT_EQ(pointer.history, (std::vector<Pointer>{Pointer::Busy, Pointer::Arrow}));
    EXPECT_TRUE(ui.messages().empty());
}

TEST_P(PromptTest, CancelOrAnEmptyAnswerDoesNothingAndLeavesThePointerAlone) {
    list.AppendEntries({"a.txt", ""});
    // A null answer stands for both cancel and an empty reply. The list, the pointer and the
    // messages must all be left untouched.
    ui.queueInput(QString());
    GetParam().command(list, ui, pointer);
    EXPECT_EQ(entries(list), (QStringList{"a.txt", ""}));
    EXPECT_TRUE(pointer.history.empty());
    EXPECT_TRUE(ui.messages().empty());
}

// The last argument turns each case's name into the test name suffix, giving Containing and
// NotContaining.
INSTANTIATE_TEST_SUITE_P(, PromptTest,
                         ::testing::Values(PromptCase{"Containing",
                                                      &PromptRemoveEntriesContaining,
                                                      "Remove entries containing: ",
                                                      handler_identity::PushButton17_Click,
                                                      {"b.doc"}},
                                           PromptCase{"NotContaining",
                                                      &PromptRemoveEntriesNotContaining,
                                                      "Remove entries not containing: ",
                                                      handler_identity::PushButton11_Click,
                                                      {"a.txt", "c.TXT"}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ClearList, EmptiesTheListAndSaysNothing) {
    CopyListModel list;
    test::CheckModel(list);
    ScriptedUi ui;
    // Clearing a list that is already empty is exercised first, then clearing a filled one.
    ClearList(list, ui);
    list.AppendEntries({"a", "b"});
    ClearList(list, ui);
    EXPECT_EQ(list.EntryCount(), 0);
    EXPECT_TRUE(ui.messages().empty());
}

TEST(RemoveSelectedEntry, RemovesOnlyTheSelectedEntryAndIgnoresEverythingElse) {
    struct Case {
        std::optional<int> selected;
        int keyCode; // 0: a double-click
        QStringList kept;
    };
    // Selection is 1-based, so 2 removes "b". No selection, or an out-of-range one such as 7,
    // changes nothing. The key variant acts only on kDeleteKeyCode; Backspace and Insert leave the
    // list alone.
    const Case cases[] = {
        {2, 0, {"a", "c"}},
        {std::nullopt, 0, {"a", "b", "c"}},
        {7, 0, {"a", "b", "c"}},
        {1, kDeleteKeyCode, {"b", "c"}},
        {3, kDeleteKeyCode, {"a", "b"}},
        {std::nullopt, kDeleteKeyCode, {"a", "b", "c"}},
        {1, 8, {"a", "b", "c"}},  // Backspace
        {1, 45, {"a", "b", "c"}}, // Insert
    };
    for (const Case& c : cases) {
        // Each case gets a fresh three-entry model, so one removal cannot shift another case's
        // rows.
        CopyListModel list;
        test::CheckModel(list);
        list.AppendEntries({"a", "b", "c"});
        if (c.keyCode == 0)
            RemoveSelectedEntry(list, c.selected);
        else
            RemoveSelectedEntryOnKey(list, c.selected, c.keyCode);
        EXPECT_EQ(entries(list), c.kept) << c.selected.value_or(-1) << " key " << c.keyCode;
    }
}

} // namespace
} // namespace brassmoor
