/*
 * Tests SameContentIndex: given a source path and its size, find returns the name of a destination
 * file holding the same bytes. Scenarios are lists of Steps run in order by runSteps on a
 * TempTree. Files written behind the index's back are kept apart from those reported through add.
 * The cases fix the rules: empty files never match, unreadable files on either side match nothing,
 * add replaces what was known of a name, and a stored hash only nominates a file whose bytes are
 * then compared. A seeded test checks find against reading every destination file.
 */
#include "engine/same_content.h"
#include "support/printers.h"
#include "support/temp_tree.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <gtest/gtest.h>
#include <random>

namespace brassmoor {
namespace {

// One step of a scenario over a destination folder "dest/" and sources in
// "sources/", taken in order.
struct Step {
    enum Kind {
        Place,          // writes dest/name, not telling the index
        Find,           // writes sources/name and finds it; expects `found`
        FindFifo,       // finds a FIFO of bytes.size() named sources/name; expects nothing
        Copy,           // writes dest/name and tells the index
        Preview,        // writes sources/name and tells the index dest/name will hold it
        MakeUnreadable, // replaces dest/name with a FIFO, not telling the index
    } kind;
    QString name;
    QByteArray bytes;
    // The name a Find step expects. Empty means it expects no match; other kinds ignore it.
    std::optional<QString> found;
};

Step place(const QString& name, const QByteArray& bytes) {
    return {Step::Place, name, bytes, {}};
}
// The source is written under sources/ with the given bytes, and find must return found.
Step finds(const QString& source, const QByteArray& bytes, const QString& found) {
    return {Step::Find, source, bytes, found};
}
Step findsNone(const QString& source, const QByteArray& bytes) {
    return {Step::Find, source, bytes, {}};
}
Step copy(const QString& name, const QByteArray& bytes) {
    return {Step::Copy, name, bytes, {}};
}
Step preview(const QString& name, const QByteArray& bytes) {
    return {Step::Preview, name, bytes, {}};
}

void runSteps(const std::vector<Step>& steps) {
    test::TempTree tree;
    tree.makeFolder("sources");
    // Built on the still-empty dest folder, so every Place step writes behind the index's back,
    // yet the cases expect find to see those files.
    SameContentIndex index(tree.makeFolder("dest") + '/');
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const Step& step = steps[i];
        SCOPED_TRACE("step " + std::to_string(i + 1));
        const QString source = "sources/" + step.name;
        const QString target = "dest/" + step.name;
        switch (step.kind) {
        case Step::Place:
            tree.writeFile(target, step.bytes);
            break;
        case Step::Find: {
            // The size passed is the byte count just written, matching the source file.
            const std::optional<QString> found =
                index.find(tree.writeFile(source, step.bytes), step.bytes.size());
            EXPECT_EQ(found.value_or("(nothing)").toStdString(),
                      step.found.value_or("(nothing)").toStdString());
            break;
        }
        case Step::FindFifo:
            // The FIFO holds no bytes but is announced with the step's size. find must return
            // nothing without reading a match from it.
            EXPECT_FALSE(index.find(tree.makeFifo(source), step.bytes.size()));
            break;
        case Step::Copy:
            // Copy tells the index the destination name and the path it was written to.
            index.add(step.name, tree.writeFile(target, step.bytes), step.bytes.size());
            break;
        case Step::Preview:
            // Preview passes the source path under the destination name, so the index treats that
            // name as holding the source's bytes before any copy exists.
            index.add(step.name, tree.writeFile(source, step.bytes), step.bytes.size());
            break;
        case Step::MakeUnreadable:
            // ASSERT ends the scenario if removal fails, since a FIFO cannot be made over an
            // existing file.
            ASSERT_TRUE(QFile::remove(tree.at(target)));
            tree.makeFifo(target);
            break;
        }
    }
}

TEST(SameContentIndex, FindsTheFilesHoldingASourcesBytes) {
    // 300 KiB files with the same size and almost the same bytes: one differs at offset 1234, the
    // other only at its last byte. Only a full comparison tells them apart.
    QByteArray big(300 * 1024, 'x');
    big[1234] = 'y';
    QByteArray bigLastDiffers = big;
    bigLastDiffers.back() = 'z';
    const struct {
        const char* what;
        std::vector<Step> steps;
    } cases[] = {
        {"same name, same bytes", {place("a.txt", "hello"), finds("a.txt", "hello", "a.txt")}},
        {"other name, same bytes",
         {place("b.txt", "hello"), place("c.txt", "world"), finds("a.txt", "hello", "b.txt")}},
        {"same size, other bytes", {place("a.txt", "hello"), findsNone("a.txt", "jello")}},
        {"only the last byte differs",
         {place("a.txt", "hello"), place("big", big), findsNone("a.txt", "hellp"),
          findsNone("b", bigLastDiffers), finds("c", big, "big")}},
        {"empty files never match",
         {place("e", ""), findsNone("e", ""), copy("f", ""), findsNone("e", "")}},
        {"an unreadable folder file counts as different",
         {place("a", "hello"),
          findsNone("s", "zz"),
          {Step::MakeUnreadable, "a", {}, {}},
          findsNone("s", "hello"),
          copy("b", "hello"),
          finds("s", "hello", "b")}},
        {"an unreadable source matches nothing",
         {place("a", "hello"), {Step::FindFifo, "s", "hello", {}}}},
        {"a source listed twice finds the first one's copy",
         {findsNone("s", "data"), copy("s", "data"), finds("s", "data", "s")}},
        {"a preview's source stands for the copy it would make",
         {findsNone("s", "data"), preview("s", "data"), finds("s", "data", "s"),
          finds("t", "data", "s")}},
        {"add replaces what was known of a name",
         {place("a", "old!"), finds("s", "old!", "a"), preview("a", "new!"), findsNone("s", "old!"),
          finds("t", "new!", "a"), copy("a", "longer"), findsNone("t", "new!"),
          finds("s", "longer", "a")}},
        {"a file copied in after the listing",
         {place("a", "x"), findsNone("s", "yy"), copy("b", "hello"), finds("s", "hello", "b")}},
        // A hash found equal is only a hint: the bytes decide, as they must
        // for a collision.
        {"a file changed since it was hashed",
         {place("a", "hello"), finds("s", "hello", "a"), place("a", "jello"),
          findsNone("t", "hello")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        runSteps(c.steps);
    }
}

// Random small folders, where sizes and contents often coincide, against a
// byte comparison with every file in the folder. Copies are told to the index
// as a run would, some under names already taken.
TEST(SameContentIndex, AgreesWithComparingEveryFile) {
    for (unsigned seed = 1; seed <= 40; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        std::mt19937 random(seed);
        // Lengths 0 to 3 over the letters 'a' and 'b' make equal sizes and equal contents
        // frequent.
        const auto randomBytes = [&] {
            QByteArray bytes(qsizetype(random() % 4), 'a');
            for (char& byte : bytes)
                byte = "ab"[random() % 2];
            return bytes;
        };
        test::TempTree tree;
        const QString folder = tree.makeFolder("dest") + '/';
        // Between zero and seven files, f1 up to f7, exist before the index is built.
        for (unsigned i = random() % 8; i > 0; --i)
            tree.writeFile(QString("dest/f%1").arg(i), randomBytes());
        SameContentIndex index(folder);

        for (int step = 0; step < 30; ++step) {
            const QByteArray bytes = randomBytes();
            const QString source = tree.writeFile(QString("sources/s%1").arg(step), bytes);
            QStringList holders;
            // The reference answer: every destination file whose bytes equal the source. An empty
            // source has no holders.
            for (const QString& name : QDir(folder).entryList(QDir::Files))
                if (!bytes.isEmpty() && test::TempTree::readFile(folder + name) == bytes)
                    holders << name;

            const std::optional<QString> found = index.find(source, bytes.size());
            if (holders.isEmpty()) {
                EXPECT_FALSE(found) << found->toStdString() << " for " << bytes.toStdString();
            } else {
                // When several files hold the bytes, any one of them is an acceptable answer.
                EXPECT_TRUE(found && holders.contains(*found)) << bytes.toStdString();
            }

            // Only unmatched sources are copied, under names c0 to c9, so later adds often
            // overwrite and replace a name the index already knows.
            if (!found && random() % 2) {
                const QString name = QString("c%1").arg(random() % 10);
                index.add(name, tree.writeFile("dest/" + name, bytes), bytes.size());
            }
        }
    }
}

} // namespace
} // namespace brassmoor
