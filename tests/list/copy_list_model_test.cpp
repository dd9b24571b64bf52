#include "list/copy_list_model.h"
#include "list/entry_rules.h"
#include "support/copy_list_entries.h"
#include "support/scripted_ui.h"
#include "support/temp_tree.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace brassmoor {
namespace {

using test::entries;

class CopyListModelTest : public ::testing::Test {
protected:
    CopyListModel list;
    QAbstractItemModelTester tester{&list, QAbstractItemModelTester::FailureReportingMode::Fatal};
};

TEST_F(CopyListModelTest, KeepsOrderAndDuplicatesAndRemovesByPosition) {
    list.AppendEntry("a");
    list.AppendEntries({"b", "a", ""});
    EXPECT_EQ(entries(list), (QStringList{"a", "b", "a", ""}));
    list.RemoveEntry(2);
    EXPECT_EQ(entries(list), (QStringList{"a", "a", ""}));
    EXPECT_THROW(list.RemoveEntry(0), std::out_of_range);
    EXPECT_THROW(list.RemoveEntry(4), std::out_of_range);
    EXPECT_THROW(list.EntryText(4), std::out_of_range);
    list.ClearEntries();
    EXPECT_EQ(list.EntryCount(), 0);
    EXPECT_EQ(list.rowCount(), 0);
}

TEST_F(CopyListModelTest, RemovingManyPositionsMatchesRemovingOneByOne) {
    // Few runs take the per-run path, many runs the reset path: both must
    // leave exactly what single removals from the highest down would leave.
    for (int step : {2, 3, 50}) {
        list.ClearEntries();
        CopyListModel reference;
        std::vector<int> positions;
        for (int i = 1; i <= 1000; ++i) {
            list.AppendEntry(QString::number(i));
            reference.AppendEntry(QString::number(i));
            if (i % step == 0)
                positions.push_back(i);
        }
        list.RemoveEntries(positions);
        for (auto it = positions.rbegin(); it != positions.rend(); ++it)
            reference.RemoveEntry(*it);
        EXPECT_EQ(entries(list), entries(reference)) << "every " << step;
    }
}

TEST_F(CopyListModelTest, RemovingAFewRunsNotifiesPerRun) {
    for (int i = 1; i <= 10; ++i)
        list.AppendEntry(QString::number(i));
    QSignalSpy removed(&list, &QAbstractItemModel::rowsRemoved);
    list.RemoveEntries({2, 3, 4, 8});
    EXPECT_EQ(removed.count(), 2);
    EXPECT_EQ(entries(list), (QStringList{"1", "5", "6", "7", "9", "10"}));
}

TEST(EntryRules, BadCharactersAreThoseWhoseAttributesCannotBeRead) {
    test::TempTree tree;
    EXPECT_FALSE(HasBadCharacters(tree.writeFile("a.txt")));
    EXPECT_FALSE(HasBadCharacters(tree.path()));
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
    EXPECT_EQ(FixDriveRoot("C:\\a\\b.txt", u'\\'), "C:\\a\\b.txt");
    EXPECT_EQ(FixDriveRoot("D:\\\\notes.txt", u'\\'), "D:\\notes.txt");
    EXPECT_EQ(FixDriveRoot("D:\\\\\\x.txt", u'\\'), "D:\\\\x.txt");
    EXPECT_EQ(FixDriveRoot("C:\\\\a:\\\\b", u'\\'), "C:\\a:\\b");
    EXPECT_EQ(FixDriveRoot("//a.txt"), "/a.txt");
    EXPECT_EQ(FixDriveRoot("//sub/b.txt"), "/sub/b.txt");
    EXPECT_EQ(FixDriveRoot("/a//b.txt"), "/a//b.txt");
    EXPECT_EQ(FixDriveRoot("/a.txt"), "/a.txt");
}

} // namespace
} // namespace brassmoor
