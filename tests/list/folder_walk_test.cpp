#include "list/folder_walk.h"
#include "report/error_report.h"
#include "report/handler_identities.h"
#include "support/doubles.h"
#include "support/listing.h"
#include "support/printers.h"
#include "support/scripted_ui.h"
#include "support/temp_tree.h"
#include "too_deep_folder.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSet>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace brassmoor {
namespace {

using test::ScriptedPump;
using test::ScriptedUi;
using test::sorted;
using test::TempTree;

// The visible subfolders of a folder in the file system's own order, read
// through Qt rather than the code under test.
QStringList subfoldersInListingOrder(const QString& folder) {
    QStringList names;
    QDirIterator it(folder, QDir::Dirs | QDir::NoDotAndDotDot);
    while (it.hasNext()) {
        it.next();
        names << it.fileName();
    }
    return names;
}

// The breadth-first order a walk must give for a plain tree (no links).
QStringList breadthFirst(const QStringList& starts) {
    QStringList all = starts;
    QStringList level = starts;
    while (!level.isEmpty()) {
        QStringList next;
        for (const QString& folder : level) {
            for (const QString& name : subfoldersInListingOrder(folder))
                next << folder + name + "/";
        }
        all += next;
        level = next;
    }
    return all;
}

QStringList walk(const QStringList& starts, bool recurse = true) {
    QStringList folders = starts;
    ScriptedPump pump;
    GetSubFolders(folders, recurse, pump);
    return folders;
}

TEST(GetSubFolders, WalksBreadthFirstLevelByLevelFromEveryStartingPoint) {
    TempTree tree;
    // The classic shape: A holds B and C, B holds D, C holds E; plus a second,
    // unrelated tree and a few more levels to make the order matter.
    for (const char* folder : {"A/B/D", "A/C/E/F", "A/C/G", "X/Y/Z", "X/W"})
        tree.makeFolder(folder);
    const QStringList starts{tree.at("A/"), tree.at("X/")};

    const QStringList folders = walk(starts);
    EXPECT_EQ(folders, breadthFirst(starts));
    EXPECT_EQ(sorted(folders),
              sorted({tree.at("A/"), tree.at("X/"), tree.at("A/B/"), tree.at("A/C/"),
                      tree.at("X/Y/"), tree.at("X/W/"), tree.at("A/B/D/"), tree.at("A/C/E/"),
                      tree.at("A/C/G/"), tree.at("X/Y/Z/"), tree.at("A/C/E/F/")}));
    // Level one of both starting points comes before any level-two folder.
    EXPECT_LT(folders.indexOf(tree.at("X/W/")), folders.indexOf(tree.at("A/B/D/")));

    EXPECT_EQ(walk(starts, false).size(), 6);
}

TEST(GetSubFolders, NeverEntersHiddenSystemOrUnrepresentableFolders) {
    TempTree tree;
    tree.makeFolder("top/seen/deeper");
    tree.makeFolder("top/.hidden/below");
    // A real "?" is an ordinary character; a name that is not UTF-8 shows "?"
    // for its bad bytes and names no folder, so it is not entered.
    tree.makeFolder("top/odd?name/below");
    ASSERT_EQ(::mkdir((QFile::encodeName(tree.at("top/")) + "bad\xff").constData(), 0755), 0);
    tree.makeFifo("top/pipe");
    tree.writeFile("top/file.txt");
    QFile::link(tree.at("missing"), tree.at("top/dangling"));

    EXPECT_EQ(sorted(walk({tree.at("top/")})),
              sorted({tree.at("top/"), tree.at("top/seen/"), tree.at("top/seen/deeper/"),
                      tree.at("top/odd?name/"), tree.at("top/odd?name/below/")}));
    // A folder without subfolders leaves the list as it was.
    EXPECT_EQ(walk({tree.at("top/seen/deeper/")}), QStringList{tree.at("top/seen/deeper/")});
}

TEST(GetSubFolders, EntersAFolderReachedThroughLinksOnlyOnceSoCyclesEnd) {
    TempTree tree;
    tree.makeFolder("top/real/inner");
    QFile::link(tree.at("top"), tree.at("top/real/back-to-top"));
    QFile::link(tree.at("top/real"), tree.at("top/again"));
    tree.makeFolder("elsewhere/sub");
    QFile::link(tree.at("elsewhere"), tree.at("top/real/inner/link-out"));

    const QStringList folders = walk({tree.at("top/")});
    // "real" is reached as top/real and top/again, whichever the listing gives
    // first; the linked-out tree is entered like any folder.
    ASSERT_EQ(folders.size(), 5) << folders.join(u' ').toStdString();
    EXPECT_EQ(folders.at(0), tree.at("top/"));
    EXPECT_EQ(folders.count(tree.at("top/real/")) + folders.count(tree.at("top/again/")), 1);
    EXPECT_TRUE(folders.last().endsWith("/inner/link-out/sub/"));

    // The one-pass walk of the folder button keeps the same folders, each once.
    tree.writeFile("top/real/inner/f.txt");
    ScriptedPump pump;
    QStringList walkedPaths;
    int files = 0;
    for (const WalkedFolder& walked : WalkFolderTree(tree.at("top/"), pump)) {
        walkedPaths << walked.path;
        files += int(walked.filePaths->size());
    }
    EXPECT_EQ(walkedPaths, folders);
    EXPECT_EQ(files, 1);
}

TEST(GetSubFolders, AFolderThatCannotBeListedFailsTheWalkAndLeavesTheListAsItWas) {
    TempTree tree;
    test::TooDeepFolder deep(tree.path());
    for (int listers : {0, 3}) {
        QStringList folders{deep.path() + "/"};
        ScriptedPump pump;
        EXPECT_THROW(GetSubFolders(folders, true, pump, listers), PlatformError);
        EXPECT_EQ(folders, QStringList{deep.path() + "/"});
        EXPECT_THROW(WalkFolderTree(deep.path() + "/", pump, listers), PlatformError);
    }
}

TEST(GetSubFolders, YieldsWhileListingAndUnwindsWhenTheWindowCloses) {
    TempTree tree;
    // More folders than the walk's table of entered folders first holds.
    const int count = 300;
    for (int i = 0; i < count; ++i)
        tree.makeFolder(QStringLiteral("top/f%1/g").arg(i));
    ScriptedPump pump;
    QStringList folders{tree.at("top/")};
    GetSubFolders(folders, true, pump);
    EXPECT_EQ(folders.size(), 2 * count + 1);
    EXPECT_EQ(QSet<QString>(folders.begin(), folders.end()).size(), 2 * count + 1);
    EXPECT_GE(pump.yields, 2 * count + 1); // at least once per folder listed

    pump.yields = 0;
    pump.onYield = [](int yields) {
        if (yields == 5)
            throw CommandAbandoned{};
    };
    folders = QStringList{tree.at("top/")};
    EXPECT_THROW(GetSubFolders(folders, true, pump), CommandAbandoned);
    EXPECT_EQ(folders, QStringList{tree.at("top/")});
}

TEST(WalkFolderTree, GivesTheWalksOrderWithTheFilesGetFilesWouldList) {
    TempTree tree;
    for (const char* file : {"t/a.txt", "t/.hidden", "t/s1/b.txt", "t/s1/s3/c", "t/s2/d",
                             "t/.dot/never.txt", "t/q?/listed?.txt"})
        tree.writeFile(file);
    tree.makeFifo("t/s2/pipe");
    tree.makeFolder("t/s2/empty");
    ScriptedPump pump;
    ScriptedUi ui;

    const std::vector<WalkedFolder> walked = WalkFolderTree(tree.at("t/"), pump);
    QStringList paths;
    for (const WalkedFolder& folder : walked) {
        paths << folder.path;
        ASSERT_TRUE(folder.filePaths.has_value());
        QStringList expected;
        for (const QString& name : GetFiles(folder.path, kAllNamesPattern, ui))
            expected << folder.path + name;
        EXPECT_EQ(folder.filePaths->toList(), expected) << folder.path.toStdString();
    }
    EXPECT_EQ(paths, breadthFirst({tree.at("t/")}));
    EXPECT_EQ(paths.size(), 6);
    EXPECT_TRUE(ui.messages().empty());
}

// Trees of random shape (hidden folders, links up, across and to nothing,
// files, FIFOs, names that are not UTF-8) walk the same with folders listed
// ahead on other threads as with every folder listed on the calling thread.
TEST(WalkFolderTree, ListingAheadOnOtherThreadsChangesNothing) {
    for (quint32 seed = 1; seed <= 12; ++seed) {
        TempTree tree;
        QRandomGenerator random(seed);
        QStringList folders{"t"};
        tree.makeFolder("t");
        for (int i = 0; i < 150; ++i) {
            const QString name =
                folders.at(random.bounded(folders.size())) + "/" + QString::number(i);
            const QString elsewhere = tree.at(folders.at(random.bounded(folders.size())));
            switch (random.bounded(8)) {
            case 0:
                tree.writeFile(name + ".txt");
                break;
            case 1:
                QFile::link(elsewhere, tree.at(name + "-link"));
                break;
            case 2:
                QFile::link(tree.at(name + "-missing"), tree.at(name + "-dangling"));
                break;
            case 3:
                tree.makeFolder(name + "/.hidden");
                break;
            case 4:
                ::mkdir((QFile::encodeName(tree.at(name)) + "\xff").constData(), 0755);
                break;
            case 5:
                tree.makeFifo(name + "-pipe");
                break;
            default:
                folders << name;
                tree.makeFolder(name);
            }
        }
        const auto walkWith = [&](int listers) {
            ScriptedPump pump;
            QStringList lines;
            for (const WalkedFolder& folder : WalkFolderTree(tree.at("t/"), pump, listers))
                lines << folder.path << folder.filePaths->toList();
            for (bool recurse : {true, false}) {
                QStringList subfolders{tree.at("t/"), tree.at(folders.last() + "/")};
                GetSubFolders(subfolders, recurse, pump, listers);
                lines << subfolders;
            }
            return lines;
        };
        const QStringList alone = walkWith(0);
        EXPECT_GT(alone.size(), 20) << seed;
        EXPECT_EQ(walkWith(3), alone) << seed;
    }
}

TEST(GetFiles, ListsEveryKindOfFileButNoFolderWithOrWithoutTheTrailingSeparator) {
    TempTree tree;
    for (const char* file : {"w/plain.txt", "w/noext", "w/.hidden", "w/sub/inner.txt"})
        tree.writeFile(file);
    tree.makeFifo("w/pipe");
    tree.makeFolder("w/folder.txt");
    ScriptedUi ui;

    const QStringList names = GetFiles(tree.at("w"), kAllNamesPattern, ui);
    EXPECT_EQ(sorted(names), (QStringList{".hidden", "noext", "pipe", "plain.txt"}));
    EXPECT_EQ(GetFiles(tree.at("w/"), kAllNamesPattern, ui), names);
    EXPECT_TRUE(GetFiles(tree.makeFolder("empty"), kAllNamesPattern, ui).isEmpty());
    EXPECT_TRUE(GetFiles(tree.at("missing"), kAllNamesPattern, ui).isEmpty());
    EXPECT_TRUE(ui.messages().empty());
}

TEST(GetFiles, ListsFoldersOfManyFilesCompletely) {
    TempTree tree;
    ScriptedUi ui;
    for (int count : {100, 101, 260}) {
        const QString folder = tree.makeFolder(QString::number(count));
        for (int i = 0; i < count; ++i)
            tree.writeFile(QStringLiteral("%1/f%2").arg(count).arg(i));
        const QStringList names = GetFiles(folder, kAllNamesPattern, ui);
        EXPECT_EQ(names.size(), count);
        EXPECT_EQ(QSet<QString>(names.begin(), names.end()).size(), count);
    }
}

TEST(GetFiles, AFailureIsReportedUnderItsOwnNameAndGivesNoNames) {
    ScriptedUi ui;
    const QString tooLong = "/" + QString(5000, u'x');
    EXPECT_TRUE(GetFiles(tooLong, kAllNamesPattern, ui).isEmpty());
    ASSERT_EQ(ui.messages().size(), 1u);
    const MessageRequest& shown = ui.messages().front().request;
    EXPECT_EQ(shown.title, kErrorReportTitle);
    EXPECT_TRUE(shown.text.contains(handler_identity::GetFiles + "at line 104\r\r"))
        << shown.text.toStdString();
}

} // namespace
} // namespace brassmoor
