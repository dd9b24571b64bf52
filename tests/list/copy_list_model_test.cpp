/*
 * Tests CopyListModel, the list of entry texts behind the view, and the entry rules used when
 * paths are added. The fixture attaches the model tester, so each append, removal and clear is
 * checked for its change notifications as well as for the entries it leaves. Positions passed to
 * the model start at 1: RemoveEntry(1) removes the first entry, and 0 or a position past the count
 * throws out_of_range. The EntryRules tests cover HasBadCharacters, the bad-name message and
 * FixDriveRoot in both path forms.
 */
#include "list/copy_list_model.h"
#include "list/entry_rules.h"
#include "list/entry_store.h"
#include "support/copy_list_entries.h"
#include "support/model_tester.h"
#include "support/printers.h"
#include "support/scripted_ui.h"
#include "support/temp_tree.h"

#include <QSignalSpy>
#include <functional>
#include <gtest/gtest.h>

namespace brassmoor {
namespace {

using test::entries;

using Model = CopyListModel;
using Change = std::function<void(Model&)>;

const QStringList kNone;

// Packs the texts and hands them over to the list, as a list file's load does.
Change handOver(const QStringList& texts) {
    // The store is moved into the list, and the check that it is empty afterwards shows
    // AppendEntries takes its contents over.
    return [texts](Model& m) {
        EntryStore packed;
        for (const QString& text : texts)
            packed.append(text);
        m.AppendEntries(std::move(packed));
        EXPECT_TRUE(packed.isEmpty());
    };
}

// Positions start at 1, as RemoveEntries takes them.
Change removeAt(const std::vector<int>& positions) {
    return [positions](Model& m) { m.RemoveEntries(positions); };
}

// The model tester checks every change notification of the list while a test
// runs; a wrong one aborts the test.
class CopyListModelTest : public ::testing::Test {
protected:
    CopyListModelTest() { test::CheckModel(list); }

    CopyListModel list;
};

TEST_F(CopyListModelTest, EveryChangeOfTheEntriesNotifiesAsTheModelTesterExpects) {
    const QStringList filled = {"a", "b", "c", "d", "e"};
    const QStringList kept = {"x", "y"};
    QStringList many;
    QStringList manyLeft;
    // The 150 odd positions alternate with kept ones, so each forms its own run; that is more than
    // 64 runs, so the removal resets the model instead of notifying per run.
    std::vector<int> everyOther; // more runs than get a notification each
    for (int i = 1; i <= 300; ++i) {
        many << QString::number(i);
        if (i % 2)
            everyOther.push_back(i);
        else
            manyLeft << QString::number(i);
    }
    struct Case {
        const char* what;
        QStringList before;
        QStringList after;
        Change change;
    };
    const Case cases[] = {
        {"append one to none", {}, {"x"}, [](Model& m) { m.AppendEntry("x"); }},
        {"append one", filled, filled + QStringList{""}, [](Model& m) { m.AppendEntry(""); }},
        {"append a kept list to none", {}, kept, [&](Model& m) { m.AppendEntries(kept); }},
        {"append a kept list", filled, filled + kept, [&](Model& m) { m.AppendEntries(kept); }},
        {"append an empty kept list", filled, filled, [](Model& m) { m.AppendEntries(kNone); }},
        {"hand a list over to none", {}, kept, handOver(kept)},
        {"hand a list over", filled, filled + kept, handOver(kept)},
        {"hand an empty list over", filled, filled, handOver({})},
        {"remove the first", filled, {"b", "c", "d", "e"}, [](Model& m) { m.RemoveEntry(1); }},
        {"remove a middle one", filled, {"a", "b", "d", "e"}, [](Model& m) { m.RemoveEntry(3); }},
        {"remove the last", filled, {"a", "b", "c", "d"}, [](Model& m) { m.RemoveEntry(5); }},
        {"remove no positions", filled, filled, removeAt({})},
        {"remove one run", filled, {"a", "e"}, removeAt({2, 3, 4})},
        {"remove a few runs", filled, {"b", "d"}, removeAt({1, 3, 5})},
        {"remove all", filled, {}, removeAt({1, 2, 3, 4, 5})},
        {"remove many runs", many, manyLeft, removeAt(everyOther)},
        {"clear", filled, {}, [](Model& m) { m.ClearEntries(); }},
        {"clear an empty list", {}, {}, [](Model& m) { m.ClearEntries(); }},
    };
    for (const Case& c : cases) {
        // Each case starts from an empty list filled with its before entries, so the cases stay
        // independent.
        list.ClearEntries();
        list.AppendEntries(c.before);
        c.change(list);
        EXPECT_EQ(entries(list), c.after) << c.what;
        EXPECT_EQ(list.rowCount(), c.after.size()) << c.what;
    }
    // kept was appended in several cases above and must come out unchanged.
    EXPECT_EQ(kept, (QStringList{"x", "y"})); // appending a kept list copies it
}

TEST_F(CopyListModelTest, TheColumnCaptionIsTheHeaderAndItsChangeIsNotified) {
    list.AppendEntries({"a", "b"});
    QSignalSpy changed(&list, &QAbstractItemModel::headerDataChanged);
    // The empty caption is stored and notified too, so two changes give two signals.
    for (const QString caption : {"Files to copy", ""}) {
        list.setColumnCaption(caption);
        EXPECT_EQ(list.headerData(0, Qt::Horizontal).toString(), caption);
    }
    EXPECT_EQ(changed.count(), 2);
    EXPECT_EQ(entries(list), (QStringList{"a", "b"}));
}

TEST_F(CopyListModelTest, KeepsOrderAndDuplicatesAndRemovesByPosition) {
    list.AppendEntry("a");
    list.AppendEntries({"b", "a", ""});
    EXPECT_EQ(entries(list), (QStringList{"a", "b", "a", ""}));
    list.RemoveEntry(2);
    EXPECT_EQ(entries(list), (QStringList{"a", "a", ""}));
    // 0 is below the first position and 4 is past the three entries left, so both throw.
    EXPECT_THROW(list.RemoveEntry(0), std::out_of_range);
    EXPECT_THROW(list.RemoveEntry(4), std::out_of_range);
    EXPECT_THROW(list.EntryText(4), std::out_of_range);
    list.ClearEntries();
    EXPECT_EQ(list.EntryCount(), 0);
    EXPECT_EQ(list.rowCount(), 0);
}

TEST_F(CopyListModelTest, RemovingManyPositionsMatchesRemovingOneByOne) {
    // Up to 64 runs take the per-run path (one rowsRemoved each), more the
    // reset path: both must leave exactly what single removals from the
    // highest down would leave.
    struct Case {
        int step;
        int runs;
    };
    // Positions are every step-th number up to runs of them: {15, 64} takes 15, 30, …, 960, which
    // is still the per-run path, and {15, 65} adds 975 and crosses into the reset path.
    for (const Case c : {Case{50, 20}, Case{15, 64}, Case{15, 65}, Case{3, 333}, Case{2, 500}}) {
        list.ClearEntries();
        CopyListModel reference;
        std::vector<int> positions;
        for (int i = 1; i <= 1000; ++i) {
            list.AppendEntry(QString::number(i));
            reference.AppendEntry(QString::number(i));
            if (i % c.step == 0 && int(positions.size()) < c.runs)
                positions.push_back(i);
        }
        QSignalSpy removed(&list, &QAbstractItemModel::rowsRemoved);
        QSignalSpy reset(&list, &QAbstractItemModel::modelReset);
        list.RemoveEntries(positions);
        // Removing from the highest position down keeps the lower positions from shifting before
        // their turn.
        for (auto it = positions.rbegin(); it != positions.rend(); ++it)
            reference.RemoveEntry(*it);
        EXPECT_EQ(entries(list), entries(reference)) << c.runs << " runs";
        const bool perRun = c.runs <= 64;
        EXPECT_EQ(removed.count(), perRun ? c.runs : 0) << c.runs << " runs";
        EXPECT_EQ(reset.count(), perRun ? 0 : 1) << c.runs << " runs";
    }
}

TEST_F(CopyListModelTest, RemovingAFewRunsNotifiesPerRun) {
    for (int i = 1; i <= 10; ++i)
        list.AppendEntry(QString::number(i));
    QSignalSpy removed(&list, &QAbstractItemModel::rowsRemoved);
    // 2, 3 and 4 form one run and 8 another, so two rowsRemoved signals.
    list.RemoveEntries({2, 3, 4, 8});
    EXPECT_EQ(removed.count(), 2);
    EXPECT_EQ(entries(list), (QStringList{"1", "5", "6", "7", "9", "10"}));
}

TEST(EntryRules, BadCharactersAreThoseWhoseAttributesCannotBeRead) {
    test::TempTree tree;
    EXPECT_FALSE(HasBadCharacters(tree.writeFile("a.txt")));
    EXPECT_FALSE(HasBadCharacters(tree.path()));
    // Missing paths and the empty string count as bad as well, because the test is whether the
    // path's attributes can be read.
    EXPECT_TRUE(HasBadCharacters(tree.at("missing.txt")));
    EXPECT_TRUE(HasBadCharacters(tree.at("f?le.txt")));
    EXPECT_TRUE(HasBadCharacters(QString()));
}

TEST(EntryRules, BadNameMessageIsPathTwoCarriageReturnsAndTheSentence) {
    EXPECT_EQ(BadNameMessage("C:\\x\\f?le.txt"),
              "C:\\x\\f?le.txt\r\rwas not added because it has bad characters in the filename.");
    test::ScriptedUi ui;
    ShowBadNameMessage(ui, "/x");
    ASSERT_EQ(ui.messages().size(), 1u);
    EXPECT_EQ(ui.messages()[0].request.title, "Brassmoor");
    EXPECT_EQ(ui.messages()[0].request.buttons, MessageButtons::Ok);
    EXPECT_EQ(ui.messages()[0].request.icon, MessageIcon::None);
}

TEST(EntryRules, DriveRootFixInWindowsAndLinuxForm) {
    // With '\\' as separator, a doubled separator after a colon becomes one: three after "D:"
    // leave two, and in "C:\\\\a:\\\\b" both doubled pairs collapse.
    EXPECT_EQ(FixDriveRoot("C:\\a\\b.txt", u'\\'), "C:\\a\\b.txt");
    EXPECT_EQ(FixDriveRoot("D:\\\\notes.txt", u'\\'), "D:\\notes.txt");
    EXPECT_EQ(FixDriveRoot("D:\\\\\\x.txt", u'\\'), "D:\\\\x.txt");
    EXPECT_EQ(FixDriveRoot("C:\\\\a:\\\\b", u'\\'), "C:\\a:\\b");
    // With the default '/', only a leading "//" loses a slash; "//" further in stays, and a single
    // leading slash is unchanged.
    EXPECT_EQ(FixDriveRoot("//a.txt"), "/a.txt");
    EXPECT_EQ(FixDriveRoot("//sub/b.txt"), "/sub/b.txt");
    EXPECT_EQ(FixDriveRoot("/a//b.txt"), "/a//b.txt");
    EXPECT_EQ(FixDriveRoot("/a.txt"), "/a.txt");
}

} // namespace
} // namespace brassmoor
