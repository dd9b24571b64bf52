// How names are made fit for a destination, and what the copier leaves in one.
#include "platform/destination_naming.h"
#include "platform/file_copy.h"
#include "platform/staged_copy.h"
#include "platform/unique_fd.h"
#include "support/listing.h"
#include "support/printers.h"
#include "support/temp_tree.h"

#include <QFile>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

namespace brassmoor {
namespace {

// Default-constructed traits. The first case below shows that they let a question mark through
// unchanged.
DestinationTraits linuxTraits() {
    return {};
}

// exFAT-like traits: Windows naming rules, case-insensitive matching, and name length counted in
// UTF-16 units.
DestinationTraits exfat() {
    DestinationTraits traits;
    traits.fileSystem = QStringLiteral("exFAT");
    traits.windowsNames = true;
    traits.caseInsensitive = true;
    traits.nameInUtf16 = true;
    return traits;
}

// FAT32 adds two limits to exFAT: names may hold only ASCII, and files may be at most 2^32 - 1
// bytes.
DestinationTraits fusefat() {
    DestinationTraits traits = exfat();
    traits.fileSystem = QStringLiteral("FAT32");
    traits.asciiOnly = true;
    traits.maxFileSize = 4294967295LL;
    return traits;
}

TEST(DestinationNaming, ReplacesWhatTheDestinationForbids) {
    // Reserved device names (CON, nul.tar.gz, com7.txt) get one character of their stem replaced,
    // while look-alikes such as console or com10 are kept. Under FAT32 each non-ASCII character
    // becomes one underscore, even an emoji made of two UTF-16 units.
    const struct {
        const char16_t* name;
        DestinationTraits traits;
        const char16_t* expected;
    } cases[] = {
        {u"what?.txt", linuxTraits(), u"what?.txt"},
        {u"what?.txt", exfat(), u"what\uFF1F.txt"},
        {u"a:b*c\"d<e>f|g\\h.txt", exfat(),
         u"a\uFF1Ab\uFF0Ac\uFF02d\uFF1Ce\uFF1Ef\uFF5Cg\uFF3Ch.txt"},
        {u"tab\there", exfat(), u"tab\u2409here"},
        {u"ends with dot.", exfat(), u"ends with dot\uFF0E"},
        {u"ends with space ", exfat(), u"ends with space\u3000"},
        {u"CON", exfat(), u"CO\uFF2E"},
        {u"nul.tar.gz", exfat(), u"nu\uFF4C.tar.gz"},
        {u"com7.txt", exfat(), u"com\uFF17.txt"},
        {u"console.txt", exfat(), u"console.txt"},
        {u"com10.txt", exfat(), u"com10.txt"},
        {u"日本?.txt", exfat(), u"日本\uFF1F.txt"},
        {u"日本?.txt", fusefat(), u"___.txt"},
        {u"\U0001F600.png", fusefat(), u"_.png"},
        {u"plain.txt", fusefat(), u"plain.txt"},
    };
    // Each case also checks that NameAllowed agrees with the replacement. The replaced name must
    // always be allowed, and the original is allowed exactly when replacement left it unchanged.
    for (const auto& c : cases) {
        const QString name = QString::fromUtf16(c.name);
        const QString replaced = WithForbiddenReplaced(name, c.traits);
        EXPECT_EQ(replaced, QString::fromUtf16(c.expected)) << name.toStdString();
        EXPECT_TRUE(NameAllowed(replaced, c.traits)) << replaced.toStdString();
        EXPECT_EQ(NameAllowed(name, c.traits), replaced == name) << name.toStdString();
    }
}

// Over many generated names: a fitted name fits, keeps what it was asked to
// keep, and is cut only at the end of the part before it, never in the middle
// of a character.
TEST(DestinationNaming, FittedNamesFitAndKeepTheirTail) {
    const QStringList pieces{"a", "é", "日", "\U0001F600", ".", " ", "x"};
    quint32 state = 7;
    // A fixed seed with a linear congruential step generates the same names on every run, so a
    // failure can be reproduced.
    const auto next = [&] { return state = state * 1103515245u + 12345u; };
    int shortened = 0;
    for (int round = 0; round < 400; ++round) {
        const DestinationTraits traits = round % 2 ? exfat() : linuxTraits();
        QString name;
        const int length = int(next() % 300);
        for (int i = 0; i < length; ++i)
            name += pieces[int(next() % pieces.size())];
        // The tail is a number of up to three digits followed by .ext, and FittedName must keep it
        // whole.
        const QString tail = QStringLiteral("%1.ext").arg(next() % 1000);
        const QString whole = name + tail;
        const QString fitted = FittedName(whole, tail.size(), traits);
        // Rounds with an empty head, or with a tail that alone reaches the limit, are skipped
        // because no cut of the head could make them fit.
        if (name.isEmpty() || NameLength(tail, traits) >= traits.maxNameLength)
            continue;
        EXPECT_LE(NameLength(fitted, traits), traits.maxNameLength) << whole.toStdString();
        EXPECT_TRUE(fitted.endsWith(tail)) << whole.toStdString();
        const QString head = fitted.chopped(tail.size());
        EXPECT_TRUE(whole.startsWith(head)) << whole.toStdString();
        // A head ending in a high surrogate would mean an emoji was split between its two UTF-16
        // units.
        EXPECT_FALSE(!head.isEmpty() && head.back().isHighSurrogate()) << whole.toStdString();
        shortened += fitted != whole;
    }
    EXPECT_GT(shortened, 50); // the generated names really were too long
}

TEST(DestinationNaming, ANameIsReplacedThenShortenedKeepingItsExtension) {
    NameChanges changes = 0;
    // A long name with one forbidden character still fits after replacement, so the only change
    // reported is the replacement.
    const QString long250 = QString(246, u'r') + QStringLiteral("?.txt");
    EXPECT_EQ(NameForDestination(long250, {exfat(), true}, &changes),
              QString(246, u'r') + QChar(0xFF1F) + QStringLiteral(".txt"));
    EXPECT_EQ(changes, kCharactersReplaced);
    // 250 characters of two bytes each: 500 bytes on Linux, 250 units on exFAT.
    const QString wide = QString(246, QChar(0xE9)) + QStringLiteral(".txt");
    // The same name is 500 bytes but only 250 UTF-16 units, so on exFAT it fits and stays as it
    // is.
    EXPECT_EQ(NameForDestination(wide, {exfat(), true}, &changes), wide);
    const QString cut = NameForDestination(wide, {linuxTraits(), true}, &changes);
    EXPECT_EQ(changes, kShortened);
    // Each é takes two bytes on Linux, so 125 of them plus .txt come to 254 bytes, while 126 would
    // come to 256. The cut keeps the extension and stops between whole characters.
    EXPECT_EQ(cut, QString(125, QChar(0xE9)) + QStringLiteral(".txt"));
    // Turned off, a forbidden name is left for the copy to refuse.
    EXPECT_EQ(NameForDestination(QStringLiteral("a:b"), {exfat(), false}, &changes),
              QStringLiteral("a:b"));
    EXPECT_EQ(changes, 0);
}

// A killed run's temporaries go; those of a live process or another machine stay.
TEST(StagedCopy, StaleTemporariesOfDeadRunsAreRemoved) {
    test::TempTree tree;
    const QString folder = tree.makeFolder("out");
    // A child process makes a temporary and exits, so the file it leaves belongs to a process that
    // no longer runs.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        QFile file(folder + u'/' + QString::fromUtf8(NewTemporaryName()));
        ::_exit(file.open(QIODevice::WriteOnly) ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_EQ(WEXITSTATUS(status), 0);
    const QString own = QString::fromUtf8(NewTemporaryName());
    QByteArray foreign = NewTemporaryName();
    // Overwriting the eight characters after the prefix gives a name whose middle part no longer
    // matches this machine.
    foreign.replace(sizeof ".brassmoor-" - 1, 8, "00000000");
    for (const QString& name : {own, QString::fromUtf8(foreign), QStringLiteral("keep.txt"),
                                QStringLiteral(".brassmoor-probe-1-2.tmp")})
        tree.writeFile("out/" + name, "x");
    // Five names: the dead child's temporary, own, foreign, keep.txt, and a name shaped like a
    // probe file.
    ASSERT_EQ(test::namesIn(folder).size(), 5);
    // The first copy into the folder clears it up.
    FileCopier copier;
    copier.copyBesideExisting(tree.writeFile("src/new.txt", "new"), folder + "/new.txt");
    // Only the dead child's temporary is gone, and new.txt takes its place in the count.
    EXPECT_EQ(
        test::sorted(test::namesIn(folder)),
        test::sorted({own, QString::fromUtf8(foreign), QStringLiteral("keep.txt"),
                      QStringLiteral(".brassmoor-probe-1-2.tmp"), QStringLiteral("new.txt")}));
    UniqueFd fd(::open(QFile::encodeName(folder).constData(), O_PATH | O_DIRECTORY));
    // The copy above has already swept the folder, so a second sweep finds nothing to remove.
    EXPECT_EQ(RemoveStaleTemporaries(fd.get()), 0);
    EXPECT_EQ(ProbePlacementWay(fd.get()), PlacementWay::UnnamedLink); // a Linux file system
    EXPECT_EQ(test::namesIn(folder).size(), 5);                        // and the probe left nothing
}

} // namespace
} // namespace brassmoor
