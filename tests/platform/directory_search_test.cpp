/*
 * Tests DirectorySearch and FirstMatch, which list the entries matching a path pattern and filter
 * them by a SearchMask. QueryAttributes and LastModified are tested as well. A search returns one
 * name per call to next() until it gives an empty string. The fixture folder holds one entry of
 * each kind the masks tell apart, including a link to a file, a link to a folder and a dangling
 * link.
 */
#include "platform/directory_search.h"
#include "platform/file_attributes.h"
#include "platform/platform_error.h"
#include "support/temp_tree.h"

#include <QDir>
#include <QFile>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

namespace brassmoor {
namespace {

// Drains a search until next() gives an empty string, then sorts the names because directory order
// is not fixed.
QStringList allNames(const QString& pattern, SearchMask mask) {
    QStringList names;
    DirectorySearch search(pattern, mask);
    for (QString name = search.next(); !name.isEmpty(); name = search.next())
        names << name;
    names.sort();
    return names;
}

// One folder holding every kind of entry the masks tell apart.
class DirectorySearchTest : public ::testing::Test {
protected:
    void SetUp() override {
        tree.writeFile("plain.txt");
        tree.writeFile("README");
        tree.writeFile(".hidden");
        tree.makeFolder("sub");
        tree.makeFolder(".dotdir");
        tree.makeFifo("pipe");
        QFile::link(tree.at("plain.txt"), tree.at("link-to-file"));
        QFile::link(tree.at("sub"), tree.at("link-to-folder"));
        QFile::link(tree.at("missing"), tree.at("dangling"));
    }
    test::TempTree tree;
};

TEST_F(DirectorySearchTest, MasksSelectTheRightKindsOfEntry) {
    const QString all = tree.path() + "/*.*";
    // Files gives the visible regular files, where a link counts as what it points to.
    // FilesAndFolders adds visible folders plus . and ... AllFiles drops the folders but adds
    // hidden names, the FIFO and the dangling link. .dotdir appears under no mask.
    EXPECT_EQ(allNames(all, SearchMask::Files),
              (QStringList{"README", "link-to-file", "plain.txt"}));
    EXPECT_EQ(
        allNames(all, SearchMask::FilesAndFolders),
        (QStringList{".", "..", "README", "link-to-file", "link-to-folder", "plain.txt", "sub"}));
    EXPECT_EQ(allNames(all, SearchMask::AllFiles),
              (QStringList{".hidden", "README", "dangling", "link-to-file", "pipe", "plain.txt"}));
}

TEST_F(DirectorySearchTest, StarAndTrailingSeparatorListTheWholeFolder) {
    // *.* also matches names without a dot, such as README, so all three patterns give the same
    // list.
    const QStringList expected = allNames(tree.path() + "/*.*", SearchMask::AllFiles);
    EXPECT_EQ(allNames(tree.path() + "/*", SearchMask::AllFiles), expected);
    EXPECT_EQ(allNames(tree.path() + "/", SearchMask::AllFiles), expected);
}

TEST_F(DirectorySearchTest, ExactPathYieldsItsNameOnlyWhenTheMaskAccepts) {
    struct Case {
        const char* name;
        SearchMask mask;
        bool found;
    };
    // A path without wildcards yields its own last component or nothing, following the same mask
    // rules as a listing.
    const Case cases[] = {
        {"plain.txt", SearchMask::Files, true},
        {"README", SearchMask::Files, true},
        {"sub", SearchMask::Files, false},
        {"sub", SearchMask::FilesAndFolders, true},
        {".hidden", SearchMask::Files, false},
        {".hidden", SearchMask::AllFiles, true},
        {".dotdir", SearchMask::FilesAndFolders, false},
        {"pipe", SearchMask::Files, false},
        {"pipe", SearchMask::AllFiles, true},
        {"missing", SearchMask::AllFiles, false},
        {"link-to-folder", SearchMask::FilesAndFolders, true},
        {"link-to-folder", SearchMask::Files, false},
    };
    for (const Case& c : cases) {
        const QString result = FirstMatch(tree.at(c.name), c.mask);
        EXPECT_EQ(result, c.found ? QString(c.name) : QString())
            << c.name << " mask " << static_cast<int>(c.mask);
    }
}

TEST_F(DirectorySearchTest, QuestionMarkAndStarInANameAreLiteral) {
    tree.writeFile("what?.txt");
    // FirstMatch on such a path takes ? and * as ordinary characters. So plain?txt does not find
    // plain.txt, and p*.txt finds nothing.
    EXPECT_EQ(FirstMatch(tree.at("what?.txt"), SearchMask::Files), "what?.txt");
    EXPECT_EQ(FirstMatch(tree.at("plain?txt"), SearchMask::Files), QString());
    EXPECT_EQ(FirstMatch(tree.at("p*.txt"), SearchMask::Files), QString());
}

TEST_F(DirectorySearchTest, SearchesKeepTheirOwnPosition) {
    DirectorySearch outer(tree.path() + "/*", SearchMask::AllFiles);
    QStringList outerNames;
    for (QString name = outer.next(); !name.isEmpty(); name = outer.next()) {
        outerNames << name;
        // A complete inner search at every step of the outer one must neither disturb it nor be
        // disturbed by it. The six names are .hidden, README, dangling, link-to-file, pipe and
        // plain.txt.
        EXPECT_EQ(allNames(tree.path() + "/*", SearchMask::AllFiles).size(), 6);
    }
    EXPECT_EQ(outerNames.size(), 6);
}

TEST(DirectorySearch, MissingFolderYieldsNothing) {
    test::TempTree tree;
    // A pattern below a missing folder and a missing exact path both give an empty result rather
    // than an error.
    EXPECT_EQ(FirstMatch(tree.at("nowhere/*.*"), SearchMask::AllFiles), QString());
    EXPECT_EQ(FirstMatch(tree.at("nowhere"), SearchMask::FilesAndFolders), QString());
}

TEST(DirectorySearch, UndecodableNameBytesComeBackAsQuestionMarks) {
    test::TempTree tree;
    // The name holds bytes that are not valid UTF-8. The expected result shows each bad run as a
    // single question mark.
    const QByteArray raw = QFile::encodeName(tree.path()) + "/bad\xff\xfe-name\xc3.txt";
    const int fd = ::creat(raw.constData(), 0644);
    ASSERT_GE(fd, 0);
    ::close(fd);
    EXPECT_EQ(FirstMatch(tree.path() + "/*", SearchMask::Files), "bad?-name?.txt");
}

TEST(FileAttributes, TellFoldersHiddenAndSystemEntriesApart) {
    test::TempTree tree;
    const QString file = tree.writeFile("a.txt");
    const QString hidden = tree.writeFile("x/.b");
    const QString fifo = tree.makeFifo("f");
    EXPECT_FALSE(QueryAttributes(file).folder);
    EXPECT_TRUE(QueryAttributes(tree.at("x")).folder);
    // A trailing separator on a folder is accepted here, unlike in LastModified below.
    EXPECT_TRUE(QueryAttributes(tree.at("x/")).folder);
    EXPECT_TRUE(QueryAttributes(hidden).hidden);
    EXPECT_FALSE(QueryAttributes(file).hidden);
    EXPECT_TRUE(QueryAttributes(fifo).system);
    // A missing path or an empty string throws rather than giving empty attributes.
    EXPECT_THROW(QueryAttributes(tree.at("missing")), PlatformError);
    EXPECT_THROW(QueryAttributes(QString()), PlatformError);
}

TEST(FileAttributes, LastModifiedFailsForMissingEmptyAndTrailingSeparator) {
    test::TempTree tree;
    EXPECT_TRUE(LastModified(tree.writeFile("a.txt")).isValid());
    EXPECT_TRUE(LastModified(tree.path()).isValid());
    // LastModified refuses a trailing separator even when the folder exists.
    EXPECT_THROW(LastModified(tree.path() + "/"), PlatformError);
    EXPECT_THROW(LastModified(QString()), PlatformError);
    EXPECT_THROW(LastModified(tree.at("missing")), PlatformError);
}

} // namespace
} // namespace brassmoor
