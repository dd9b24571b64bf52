/*
 * Tests the name helpers used when copying into a destination folder, and how ResolveTarget picks
 * among them under each DuplicateRule. The helpers take the name after the last separator, build
 * the plain target, build a name derived from the folder path, and insert a counter before the
 * name's last dot. ResolveTarget shares one CollisionCounter across calls and checks for an
 * existing file through a FoundTest callback, so the Windows cases run against a simulated set of
 * names. A run on a real TempTree folder repeats the worked sequence with the default separator
 * and test, and FileFound's cases define what counts as an existing file.
 */
#include "engine/duplicate_rules.h"
#include "support/temp_tree.h"

#include <QFile>
#include <QSet>
#include <gtest/gtest.h>

namespace brassmoor {
namespace {

struct TextCase {
    QString in;
    QString out;
};

// With '\\' as the separator, '/' is plain text, so "C:/a/b.txt" comes back whole; a trailing
// separator leaves an empty name.
TEST(FileNameOfPath, TakesTheTextAfterTheLastSeparator) {
    const std::vector<TextCase> windows = {
        {"C:\\a\\b.txt", "b.txt"},  {"b.txt", "b.txt"},           {"C:\\a\\", ""},
        {"\\\\srv\\share\\x", "x"}, {"C:/a/b.txt", "C:/a/b.txt"},
    };
    for (const auto& c : windows)
        EXPECT_EQ(FileNameOfPath(c.in, u'\\'), c.out) << c.in.toStdString();
    // Called without a separator, these cases show '/' is the one used, and backslashes stay part
    // of the name.
    const std::vector<TextCase> linux = {
        {"/a/b.txt", "b.txt"}, {"b.txt", "b.txt"}, {"/a/", ""}, {"/", ""}, {"C:\\a\\b", "C:\\a\\b"},
    };
    for (const auto& c : linux)
        EXPECT_EQ(FileNameOfPath(c.in), c.out) << c.in.toStdString();
}

struct TargetCase {
    QChar separator;
    QString folder;
    QString name;
    QString candidate;
};

// The first part of the folder (drive, or the empty text before a leading separator) is dropped,
// and the rest are joined by '_' in front of the name. A bare root gives the plain target
// unchanged. In the UNC case the second empty part survives, hence the leading '_'.
TEST(PathBasedTarget, JoinsTheDestinationFolderNamesAfterTheDrive) {
    const std::vector<TargetCase> cases = {
        {u'\\', "C:\\Collected\\Photos\\", "IMG_0001.JPG",
         "C:\\Collected\\Photos\\Collected_Photos_IMG_0001.JPG"},
        {u'\\', "D:\\Out\\", "report.txt", "D:\\Out\\Out_report.txt"},
        {u'\\', "C:\\Users\\Owner\\Desktop\\", "notes.txt",
         "C:\\Users\\Owner\\Desktop\\Users_Owner_Desktop_notes.txt"},
        {u'\\', "C:\\", "a.txt", "C:\\a.txt"},
        {u'\\', "\\\\srv\\share\\out\\", "a.txt", "\\\\srv\\share\\out\\_srv_share_out_a.txt"},
        // Linux: the dropped first part is the empty text before the leading '/'.
        {u'/', "/home/u/Out/", "report.txt", "/home/u/Out/home_u_Out_report.txt"},
        {u'/', "/", "a.txt", "/a.txt"},
        {u'/', "/data/v1.2/", "README", "/data/v1.2/data_v1.2_README"},
    };
    for (const auto& c : cases) {
        // The source is built as "X:" plus separator plus name, so the plain target must keep only
        // the name and append it to the folder.
        const QString plain =
            PlainTarget(c.folder, "X:" + QString(c.separator) + c.name, c.separator);
        EXPECT_EQ(plain, c.folder + c.name);
        EXPECT_EQ(PathBasedTarget(c.folder, plain, c.separator), c.candidate)
            << c.folder.toStdString() << c.name.toStdString();
    }
}

struct CounterCase {
    QChar separator;
    QString plain;
    CollisionCounter counter;
    QString candidate;
};

// Only the last dot of the file name counts, so "archive.tar.gz" becomes "archive.tar3.gz", and a
// leading dot puts the counter first. The largest 64-bit counter is written in full.
TEST(CounterTarget, PutsTheCounterInFrontOfTheLastDotOfTheName) {
    const std::vector<CounterCase> cases = {
        {u'\\', "D:\\Out\\report.txt", 3, "D:\\Out\\report3.txt"},
        {u'\\', "D:\\Out\\archive.tar.gz", 3, "D:\\Out\\archive.tar3.gz"},
        {u'\\', "D:\\Out\\.profile", 3, "D:\\Out\\3.profile"},
        {u'\\', "D:\\v1.2\\report.txt", 12, "D:\\v1.2\\report12.txt"},
        // No dot in the name: the counter goes at the end, folder dots untouched.
        {u'\\', "D:\\Out\\README", 3, "D:\\Out\\README3"},
        {u'\\', "D:\\v1.2\\README", 3, "D:\\v1.2\\README3"},
        {u'/', "/out/report.txt", 1, "/out/report1.txt"},
        {u'/', "/my.out/README", 3, "/my.out/README3"},
        {u'/', "/out/name.", 7, "/out/name7."},
        {u'/', "/out/x.txt", 18446744073709551615ull, "/out/x18446744073709551615.txt"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CounterTarget(c.plain, c.counter, c.separator), c.candidate)
            << c.plain.toStdString();
}

// A destination simulated as a set of names, so the Windows examples run as written.
struct SimulatedFolder {
    // Paths that exist in the simulated destination; tests add their expected targets to mimic
    // copies.
    QSet<QString> files;
    // Counts every existence check, so a rule can be shown to probe nothing.
    int tests = 0;
    FoundTest found() {
        // Captures this, so the SimulatedFolder must outlive every callback it hands out.
        return [this](const QString& path) {
            ++tests;
            return files.contains(path);
        };
    }
};

TEST(ResolveTarget, WorkedRunUnderRuleTwo) {
    SimulatedFolder out;
    CollisionCounter counter = 1;
    const QStringList sources = {"C:\\a\\report.txt", "C:\\b\\report.txt", "C:\\c\\photo.jpg",
                                 "C:\\d\\photo.jpg", "C:\\e\\report.txt"};
    QStringList targets;
    for (const QString& source : sources) {
        targets << ResolveTarget("D:\\Out\\", source, DuplicateRule::CounterAtEnd, counter, u'\\',
                                 out.found());
        // Recording each target as taken stands in for the copy, so later sources collide with it.
        out.files.insert(targets.last());
    }
    EXPECT_EQ(targets,
              (QStringList{"D:\\Out\\report.txt", "D:\\Out\\report1.txt", "D:\\Out\\photo.jpg",
                           "D:\\Out\\photo2.jpg", "D:\\Out\\report3.txt"}));
    EXPECT_EQ(counter, 4u);
}

// Even with "D:\\Out\\a.txt" taken, the path-based candidate is returned on both passes without
// testing it.
TEST(ResolveTarget, RuleOneRepeatsItsCandidateAndNeverMovesTheCounter) {
    SimulatedFolder out;
    out.files = {"D:\\Out\\a.txt", "C:\\a.txt"};
    CollisionCounter counter = 1;
    for (int pass = 0; pass < 2; ++pass)
        EXPECT_EQ(ResolveTarget("D:\\Out\\", "E:\\x\\a.txt", DuplicateRule::RenameFromPath, counter,
                                u'\\', out.found()),
                  "D:\\Out\\Out_a.txt");
    // A drive root as destination: the candidate is the plain target itself.
    EXPECT_EQ(ResolveTarget("C:\\", "E:\\x\\a.txt", DuplicateRule::RenameFromPath, counter, u'\\',
                            out.found()),
              "C:\\a.txt");
    // A free plain target is kept as is, and the counter stays at 1 throughout.
    EXPECT_EQ(ResolveTarget("D:\\Out\\", "E:\\x\\b.txt", DuplicateRule::RenameFromPath, counter,
                            u'\\', out.found()),
              "D:\\Out\\b.txt");
    EXPECT_EQ(counter, 1u);
}

TEST(ResolveTarget, RuleThreeTestsNothingAndLeavesTheCounter) {
    SimulatedFolder out;
    out.files = {"D:\\Out\\a.txt"};
    CollisionCounter counter = 5;
    // Values 0 and 7 lie outside the named rules and behave like Overwrite: the plain target, with
    // no existence test.
    for (auto rule : {DuplicateRule::Overwrite, DuplicateRule(0), DuplicateRule(7)})
        EXPECT_EQ(ResolveTarget("D:\\Out\\", "E:\\a.txt", rule, counter, u'\\', out.found()),
                  "D:\\Out\\a.txt");
    EXPECT_EQ(out.tests, 0);
    EXPECT_EQ(counter, 5u);
}

// Each resolved name is then written into out/, so the next source sees it, as a real copy would.
TEST(ResolveTarget, WorkedRunOnARealFolder) {
    test::TempTree tree;
    const QString out = tree.makeFolder("out") + '/';
    CollisionCounter counter = 1;
    QStringList names;
    for (const char* source :
         {"a/report.txt", "b/report.txt", "c/photo.jpg", "d/photo.jpg", "e/report.txt"}) {
        const QString target = ResolveTarget(out, tree.writeFile(source, source),
                                             DuplicateRule::CounterAtEnd, counter);
        names << FileNameOfPath(target);
        tree.writeFile("out/" + names.last(), source);
    }
    EXPECT_EQ(names,
              (QStringList{"report.txt", "report1.txt", "photo.jpg", "photo2.jpg", "report3.txt"}));
    EXPECT_EQ(counter, 4u);
}

// Only regular files count, including a symlink to one. Folders, hidden names, FIFOs, dangling
// links, a file path with a trailing separator and an empty path all give false.
TEST(FileFound, AcceptsOrdinaryVisibleFilesOnly) {
    test::TempTree tree;
    tree.writeFile("plain.txt");
    tree.writeFile("folder/inner.txt");
    tree.writeFile(".hidden");
    tree.makeFifo("pipe");
    QFile::link(tree.at("plain.txt"), tree.at("link"));
    QFile::link(tree.at("missing"), tree.at("dangling"));
    tree.writeFile("*");
    const std::vector<std::pair<QString, bool>> cases = {
        {"plain.txt", true}, {"link", true},      {"missing", false},
        {"folder", false},   {"folder/", false},  {".hidden", false},
        {"pipe", false},     {"dangling", false}, {"plain.txt/", false},
    };
    for (const auto& [name, found] : cases)
        EXPECT_EQ(FileFound(tree.at(name)), found) << name.toStdString();
    EXPECT_FALSE(FileFound(QString()));
    // Wildcard-looking names name one entry, never a listing of the folder.
    EXPECT_TRUE(FileFound(tree.at("*")));
    EXPECT_FALSE(FileFound(tree.at("folder/*")));
    EXPECT_FALSE(FileFound(tree.at("folder/*.*")));
}

} // namespace
} // namespace brassmoor
