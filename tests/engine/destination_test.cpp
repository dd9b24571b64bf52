// The checks of the destination text, on real folders.
#include "engine/destination.h"
#include "support/permissions.h"
#include "support/printers.h"
#include "support/temp_tree.h"

#include <QFile>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace brassmoor {
namespace {

TEST(DestinationChecks, EachCheckOverTheKindsOfDestinationText) {
    test::TempTree tree;
    tree.makeFolder("out");
    tree.makeFolder(".backup");
    tree.writeFile("file.txt");
    QFile::link(tree.at("out"), tree.at("link"));
    QFile::link(tree.at("gone"), tree.at("dangling"));
    struct Row {
        QString text;
        bool blank, found, folder;
    };
    const QString t = tree.path();
    const Row rows[] = {
        {"", true, false, false},
        {"   ", true, false, false},
        {"\t", false, false, false},
        {t + "/out", false, true, true},
        {t + "/out/", false, true, true},
        {t + "/.backup", false, true, true},
        {t + "/.backup/", false, true, true},
        {t + "/link", false, true, true},
        // The window's check lets a file through; the command line's does not.
        {t + "/file.txt", false, true, false},
        {t + "/missing", false, false, false},
        {t + "/dangling", false, false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text.toStdString());
        EXPECT_EQ(IsBlankDestination(row.text), row.blank);
        // A blank text is told apart first, and never searched for.
        if (!row.blank) {
            EXPECT_EQ(FolderFound(row.text), row.found);
        }
        EXPECT_EQ(IsExistingFolder(row.text), row.folder);
        EXPECT_TRUE(DestinationFolderPath(row.text).endsWith(u'/'));
        EXPECT_FALSE(DestinationFolderPath(row.text).endsWith(u"//"));
    }
}

TEST(DestinationChecks, AFolderThatMayBeWrittenButNotListedIsFound) {
    // The browse button always gives the trailing slash, which lists the folder.
    test::TempTree tree;
    const QString dropBox = tree.makeFolder("dropbox");
    ::chmod(QFile::encodeName(dropBox).constData(), 0300);
    const std::optional<int> status = test::exitStatusWithoutPermissionOverrides(
        [&] { return FolderFound(dropBox + "/") && FolderFound(dropBox) ? 0 : 1; });
    if (!status)
        GTEST_SKIP() << "cannot drop capabilities here";
    EXPECT_EQ(*status, 0);
}

} // namespace
} // namespace brassmoor
