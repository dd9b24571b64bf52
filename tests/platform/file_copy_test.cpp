/*
 * Tests FileCopier, WriteBack and PreparedCopy on real files in temporary trees. Most tests run
 * once for each PlacementWay the copier can use to put a finished copy under its name. They check
 * content, mode bits, times, the refusal of odd sources and targets, and that a failure leaves the
 * old target and no stray names. Failures arrive as PlatformError, whose description is compared
 * with strerror text or the copier's own messages. Some cases fork or drop permission overrides so
 * that limits apply which the test process or root would otherwise escape.
 */
#include "platform/destination_naming.h"
#include "platform/file_copy.h"
#include "platform/platform_error.h"
#include "support/listing.h"
#include "support/mounted_file_system.h"
#include "support/permissions.h"
#include "support/printers.h"
#include "support/temp_tree.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <linux/capability.h>
#include <linux/magic.h>
#include <sys/mman.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace brassmoor {
namespace {

using test::namesIn;

// The system's text for an error number, which the copier's failure descriptions are expected to
// match.
QString strerrorText(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

// Fails the current test when the path cannot be statted, yet still returns the zeroed structure.
// followLinks false looks at a link itself rather than its target.
struct stat statOf(const QString& path, bool followLinks = true) {
    struct stat st {};
    const QByteArray bytes = QFile::encodeName(path);
    EXPECT_EQ(followLinks ? ::stat(bytes.constData(), &st) : ::lstat(bytes.constData(), &st), 0)
        << path.toStdString();
    return st;
}

// How much of the file at path sits in the page cache.
qsizetype bytesInPageCache(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() == 0)
        return 0;
    // Mapping does not read the file, so mincore reports what was already cached, with the lowest
    // bit of each byte marking a resident page.
    void* map = ::mmap(nullptr, size_t(file.size()), PROT_READ, MAP_SHARED, file.handle(), 0);
    if (map == MAP_FAILED)
        return -1;
    const long page = ::sysconf(_SC_PAGESIZE);
    // One byte per page, rounded up: a 5000-byte file with 4096-byte pages needs two.
    std::vector<unsigned char> resident(size_t((file.size() + page - 1) / page));
    const int status = ::mincore(map, size_t(file.size()), resident.data());
    ::munmap(map, size_t(file.size()));
    if (status != 0)
        return -1;
    return page *
           std::count_if(resident.begin(), resident.end(), [](unsigned char r) { return r & 1; });
}

// tmpfs and ramfs keep file data only in memory, so their pages cannot be dropped from the cache.
bool keepsFilesInMemory(const QString& folder) {
    struct statfs fs {};
    return ::statfs(QFile::encodeName(folder).constData(), &fs) == 0 &&
           (fs.f_type == TMPFS_MAGIC || fs.f_type == RAMFS_MAGIC);
}

// The i * 7 term alone would repeat every 256 bytes. The i >> 12 term shifts the pattern every
// 4096 bytes, so a chunk written at a wrong offset shows up in the comparison.
QByteArray patterned(qsizetype size, char seed) {
    QByteArray bytes(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = char(seed + i * 7 + (i >> 12));
    return bytes;
}

// Runs the check with the failure's description; fails when nothing was thrown.
template <typename F> QString failureOf(F&& body) {
    // Only PlatformError is caught. Any other exception, such as CommandAbandoned, passes through
    // to the test.
    try {
        body();
    } catch (const PlatformError& error) {
        return error.description();
    }
    // This text matches no expected description, so an expectation on it fails.
    return QStringLiteral("(no failure)");
}

// Every behaviour holds in each way a file system may let copies be placed.
const auto kPlacementWays =
    ::testing::Values(PlacementWay::UnnamedLink, PlacementWay::NoReplaceRename,
                      PlacementWay::HardLink, PlacementWay::Reservation);
// The array is indexed by the value itself, so it must follow the order of PlacementWay's
// enumerators.
const auto kPlacementWayName = [](const auto& info) {
    static const char* const names[] = {"Unnamed", "NoReplaceRename", "HardLink", "Reservation"};
    return std::string(names[int(info.param)]);
};

class FileCopyTest : public ::testing::TestWithParam<PlacementWay> {
protected:
    // Only this copier gets the instance's way. Copiers made inside a test must be set on their
    // own, as several tests do.
    void SetUp() override { copier.setPlacementWay(GetParam()); }
    test::TempTree tree;
    FileCopier copier;
};

INSTANTIATE_TEST_SUITE_P(Temporaries, FileCopyTest, kPlacementWays, kPlacementWayName);

TEST_P(FileCopyTest, CarriesContentPermissionBitsAndModificationTime) {
    const QString source = tree.writeFile("src/a.bin", patterned(100000, 3));
    ::chmod(QFile::encodeName(source).constData(), 0757); // bits a usual umask would strip
    // Mode 0757 and a modification time with nanoseconds; UTIME_OMIT leaves the access time alone.
    // The copies must carry both exactly.
    const struct timespec times[2] = {{0, UTIME_OMIT}, {1234567890, 123456789}};
    ::utimensat(AT_FDCWD, QFile::encodeName(source).constData(), times, 0);
    const QString empty = tree.writeFile("src/empty");
    tree.makeFolder("out");

    EXPECT_TRUE(copier.copyReplacing(source, tree.at("out/a.bin")));
    // copyBesideExisting returns the path it placed the copy under, which is the target itself
    // when that name is free.
    EXPECT_EQ(copier.copyBesideExisting(source, tree.at("out/b.bin")), tree.at("out/b.bin"));
    EXPECT_TRUE(copier.copyReplacing(empty, tree.at("out/empty")));
    for (const char* name : {"out/a.bin", "out/b.bin"}) {
        EXPECT_EQ(test::TempTree::readFile(tree.at(name)), test::TempTree::readFile(source));
        const struct stat st = statOf(tree.at(name));
        EXPECT_EQ(st.st_mode & 07777, 0757u) << name;
        EXPECT_EQ(st.st_mtim.tv_sec, 1234567890) << name;
        EXPECT_EQ(st.st_mtim.tv_nsec, 123456789) << name;
    }
    EXPECT_TRUE(test::TempTree::readFile(tree.at("out/empty")).isEmpty());
    // No temporary is left in out after the three copies.
    EXPECT_EQ(namesIn(tree.at("out")), (QStringList{"a.bin", "b.bin", "empty"}));
}

TEST_P(FileCopyTest, ReplacesAFileAndALinkButNeverWritesThroughTheLink) {
    const QString source = tree.writeFile("src/a.txt", "new");
    const QString old = tree.writeFile("out/a.txt", "old");
    const QString elsewhere = tree.writeFile("elsewhere.txt", "keep me");
    QFile::link(elsewhere, tree.at("out/link.txt"));
    QFile::link(tree.at("nowhere"), tree.at("out/dangling.txt"));
    // The old inode is kept to show that replacing puts a new file under the name instead of
    // writing into the old one.
    const ino_t oldInode = statOf(old).st_ino;

    for (const char* name : {"out/a.txt", "out/link.txt", "out/dangling.txt"}) {
        // A link, dangling or not, is replaced by a regular file, and the file it pointed to keeps
        // its content.
        EXPECT_TRUE(copier.copyReplacing(source, tree.at(name)));
        const struct stat st = statOf(tree.at(name), false);
        EXPECT_TRUE(S_ISREG(st.st_mode)) << name;
        EXPECT_EQ(test::TempTree::readFile(tree.at(name)), "new") << name;
    }
    EXPECT_NE(statOf(old).st_ino, oldInode); // a new file took the name
    EXPECT_EQ(test::TempTree::readFile(elsewhere), "keep me");
    EXPECT_EQ(namesIn(tree.at("out")), (QStringList{"a.txt", "dangling.txt", "link.txt"}));
}

TEST_P(FileCopyTest, RefusesFoldersAndSpecialFilesAtTheTarget) {
    const QString source = tree.writeFile("src/a.txt", "new");
    tree.writeFile("out/folder/inside.txt", "inside");
    tree.makeFifo("out/pipe");
    for (bool replace : {true, false}) {
        // Both ways of copying must refuse the same targets with the same description.
        const auto copyTo = [&](const char* name) {
            return failureOf([&] {
                if (replace)
                    copier.copyReplacing(source, tree.at(name));
                else
                    copier.copyBesideExisting(source, tree.at(name), [] { return QString(); });
            });
        };
        EXPECT_EQ(copyTo("out/folder"), strerrorText(EISDIR));
        // A FIFO gets the copier's own description rather than the text for an error number.
        EXPECT_EQ(copyTo("out/pipe"), "Not an ordinary file");
    }
    EXPECT_EQ(test::TempTree::readFile(tree.at("out/folder/inside.txt")), "inside");
    EXPECT_TRUE(S_ISFIFO(statOf(tree.at("out/pipe")).st_mode));
    EXPECT_EQ(namesIn(tree.at("out")), (QStringList{"folder", "pipe"}));
}

TEST_P(FileCopyTest, LeavesASourceThatIsItsOwnTargetAlone) {
    const QString source = tree.writeFile("out/a.txt", "precious");
    ::link(QFile::encodeName(source).constData(),
           QFile::encodeName(tree.at("out/b.txt")).constData());
    // The same file is given as the target three ways: by the same path, by a second hard link,
    // and by a path with a . component. In each case copyReplacing returns false and writes
    // nothing.
    EXPECT_FALSE(copier.copyReplacing(source, source));
    EXPECT_FALSE(copier.copyReplacing(source, tree.at("out/b.txt")));
    EXPECT_FALSE(copier.copyReplacing(tree.at("out/./a.txt"), source));
    EXPECT_EQ(test::TempTree::readFile(source), "precious");
    // Still two links, so neither name was given a new file.
    EXPECT_EQ(statOf(source).st_nlink, 2u);
    EXPECT_EQ(namesIn(tree.at("out")), (QStringList{"a.txt", "b.txt"}));
}

TEST_P(FileCopyTest, BesideExistingTakesTheNextFreeNameAndKeepsTheOldOnes) {
    const QString source = tree.writeFile("src/a.txt", "new");
    tree.writeFile("out/a.txt", "first");
    tree.writeFile("out/a1.txt", "second");
    QFile::link(tree.at("nowhere"), tree.at("out/a2.txt"));
    int asked = 0;
    // The callback is asked for one name after another until a free one turns up. a1.txt and
    // a2.txt are taken, the latter by a dangling link, so the third call gives a3.txt.
    const QString placed = copier.copyBesideExisting(source, tree.at("out/a.txt"), [&] {
        return tree.at(QStringLiteral("out/a%1.txt").arg(++asked));
    });
    EXPECT_EQ(placed, tree.at("out/a3.txt"));
    EXPECT_EQ(asked, 3);
    EXPECT_EQ(test::TempTree::readFile(tree.at("out/a.txt")), "first");
    EXPECT_EQ(test::TempTree::readFile(tree.at("out/a1.txt")), "second");
    EXPECT_EQ(test::TempTree::readFile(tree.at("out/a3.txt")), "new");
    EXPECT_EQ(namesIn(tree.at("out")), (QStringList{"a.txt", "a1.txt", "a2.txt", "a3.txt"}));

    // Without a next name a taken name is a failure.
    EXPECT_EQ(failureOf([&] { copier.copyBesideExisting(source, tree.at("out/a.txt")); }),
              strerrorText(EEXIST));
    EXPECT_EQ(namesIn(tree.at("out")).size(), 4);
}

TEST_P(FileCopyTest, RefusesSourcesThatAreNotOrdinaryFilesWithoutBlocking) {
    tree.makeFifo("src/pipe"); // no writer: a blocking open would never return
    tree.makeFolder("src/folder");
    tree.makeFolder("out");
    const std::vector<std::pair<QString, QString>> cases = {
        {tree.at("src/pipe"), "Not an ordinary file"},
        {"/dev/zero", "Not an ordinary file"},
        {tree.at("src/folder"), strerrorText(EISDIR)},
        {tree.at("src/missing"), strerrorText(ENOENT)},
    };
    for (const auto& [source, description] : cases) {
        EXPECT_EQ(failureOf([&] { copier.copyReplacing(source, tree.at("out/x")); }), description)
            << source.toStdString();
        EXPECT_EQ(failureOf([&] { copier.copyBesideExisting(source, tree.at("out/x")); }),
                  description)
            << source.toStdString();
    }
    EXPECT_TRUE(namesIn(tree.at("out")).isEmpty());
}

TEST_P(FileCopyTest, BadTargetsFailWithTheirDescription) {
    const QString source = tree.writeFile("src/a.txt", "data");
    const QString file = tree.writeFile("out/file.txt", "old");
    // 256 characters, one more than the 255-byte name limit of the usual Linux file systems.
    const QString longName = tree.at("out/") + QString(256, u'n');
    const std::vector<std::pair<QString, QString>> cases = {
        {longName, strerrorText(ENAMETOOLONG)},
        {file + "/a.txt", strerrorText(ENOTDIR)},
        {tree.at("missing/a.txt"), strerrorText(ENOENT)},
        {tree.at("out/"), strerrorText(EISDIR)},
    };
    for (const auto& [target, description] : cases) {
        EXPECT_EQ(failureOf([&] { copier.copyReplacing(source, target); }), description)
            << target.toStdString();
        EXPECT_EQ(failureOf([&] { copier.copyBesideExisting(source, target); }), description)
            << target.toStdString();
    }
    // After eight failed attempts out still holds only the old file, with its old content.
    EXPECT_EQ(namesIn(tree.at("out")), QStringList{"file.txt"});
    EXPECT_EQ(test::TempTree::readFile(file), "old");
}

TEST_P(FileCopyTest, CopiesBigFilesInChunksAndCleansUpWhenInterrupted) {
    // 20 MiB takes several chunks, so progress is reported before the copy ends.
    const QByteArray big = patterned(20 << 20, 11);
    const QString source = tree.writeFile("src/big.bin", big);
    const QString old = tree.writeFile("out/big.bin", "old");
    int calls = 0;
    long long lastCopied = 0;
    bool rising = true; // each call tells more bytes copied, never all of them
    FileCopier counting([&](long long copied) {
        ++calls;
        rising = rising && copied > lastCopied && copied < big.size();
        lastCopied = copied;
    });
    counting.setPlacementWay(GetParam());
    EXPECT_TRUE(counting.copyReplacing(source, tree.at("out/copy.bin")));
    // The write-back thread writes the chunks before the last and drops them
    // from the page cache (file systems that keep files in memory cannot, and
    // a named temporary is left to go when it is closed).
    if (!keepsFilesInMemory(tree.at("out")) && GetParam() == PlacementWay::UnnamedLink) {
        const auto cached = [&] { return bytesInPageCache(tree.at("out/copy.bin")); };
        // Waits up to 500 × 10 ms = 5 s for the pages to be dropped, then requires at most half of
        // the file to be cached.
        for (int tries = 0; tries < 500 && cached() > big.size() / 2; ++tries)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        EXPECT_LE(cached(), big.size() / 2);
    }
    EXPECT_EQ(test::TempTree::readFile(tree.at("out/copy.bin")), big);
    EXPECT_GE(calls, 1); // called back between chunks, not only at the end
    EXPECT_TRUE(rising);

    // The window closing in the middle of a copy unwinds through the copier.
    // (A new copier each time: a copier learns how big its chunks can be.)
    for (bool replace : {true, false}) {
        // The first progress report throws, so each copy is abandoned partway through.
        FileCopier interrupted([](long long) { throw CommandAbandoned{}; });
        interrupted.setPlacementWay(GetParam());
        if (replace)
            EXPECT_THROW(interrupted.copyReplacing(source, old), CommandAbandoned);
        else
            EXPECT_THROW(interrupted.copyBesideExisting(source, tree.at("out/new.bin")),
                         CommandAbandoned);
    }
    EXPECT_EQ(test::TempTree::readFile(old), "old");
    // Neither abandoned copy left a trace: big.bin still holds old, and new.bin does not exist.
    EXPECT_EQ(namesIn(tree.at("out")), (QStringList{"big.bin", "copy.bin"}));
}

// The write-back holds a descriptor of its own per waiting range: all of them
// are closed, those still waiting when it is destroyed too, and a bad
// descriptor or a full queue is no failure.
TEST(WriteBackTest, LeavesNoDescriptorOpenAndTheFilesIntact) {
    test::TempTree tree;
    // The same count is taken before and after, so any fixed extra entries in the listing cancel
    // out.
    const auto openDescriptors = [] { return QDir(QStringLiteral("/proc/self/fd")).count(); };
    const QByteArray data = patterned(1 << 20, 3);
    const QString path = tree.writeFile("a.bin", data);
    const auto before = openDescriptors();
    {
        WriteBack writeBack;
        // A bad descriptor first: it must neither fail nor leave anything open.
        writeBack.start(-1);
        // Four times the queue limit means some ranges are turned away while the queue is full.
        // Each descriptor is closed here right after start, so WriteBack is left holding only its
        // own.
        for (int i = 0; i < 4 * WriteBack::kMaxQueued; ++i) {
            const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CLOEXEC);
            ASSERT_GE(fd, 0);
            const auto drop = i % 3 ? WriteBack::Drop::Never : WriteBack::Drop::WhenWritten;
            // Rounds alternate between zeros and 4096 for both numbers. Every third round asks for
            // the pages to be dropped once written.
            writeBack.start(fd, i % 2 ? 0 : 4096, i % 2 ? 0 : 4096, drop);
            ::close(fd);
        }
    }
    // writeBack was destroyed at the closing brace, possibly with ranges still waiting, and its
    // descriptors must be closed by now.
    EXPECT_EQ(openDescriptors(), before);
    EXPECT_EQ(test::TempTree::readFile(path), data);
}

// A copy made ahead stands for its source only while nothing about the source
// has changed: not its bytes (even with the old time put back), its size, or
// which file or folder the name holds.
TEST(PreparedCopyTest, StandsForItsSourceOnlyWhileTheSourceIsUnchanged) {
    // Sets both access and modification times back to the ones recorded in was.
    const auto giveTimesOf = [](const struct stat& was, const QString& path) {
        const struct timespec times[2] = {was.st_atim, was.st_mtim};
        ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0);
    };
    // Same size, same times, different bytes: only a look at the content can tell the file has
    // changed.
    const auto rewriteKeepingTime = [&](const QString& path) {
        const struct stat was = statOf(path);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        file.write(QByteArray(file.size(), 'x'));
        file.close();
        giveTimesOf(was, path);
    };
    // A copy with equal content and times is renamed over the source, so the name now holds a
    // different file.
    const auto replaceWithTwin = [&](const QString& path) {
        const QString twin = path + ".twin";
        ASSERT_TRUE(QFile::copy(path, twin));
        giveTimesOf(statOf(path), twin);
        ::rename(QFile::encodeName(twin).constData(), QFile::encodeName(path).constData());
    };
    const struct {
        const char* what;
        std::function<void(const QString&)> change;
        bool stands;
    } cases[] = {
        {"unchanged", [](const QString&) {}, true},
        {"rewritten, its time put back", rewriteKeepingTime, false},
        {"grown",
         [](const QString& path) {
             QFile file(path);
             ASSERT_TRUE(file.open(QIODevice::Append));
             file.write("y");
         },
         false},
        {"replaced by a twin", replaceWithTwin, false},
        {"removed", [](const QString& path) { QFile::remove(path); }, false},
        {"replaced by a folder",
         [](const QString& path) {
             QFile::remove(path);
             QDir().mkdir(path);
         },
         false},
    };
    for (const auto& c : cases) {
        test::TempTree tree;
        const QString source = tree.writeFile("src/a.bin", patterned(5000, 1));
        AheadFolder folder(tree.makeFolder("out"));
        const std::unique_ptr<PreparedCopy> prepared =
            PreparedCopy::Prepare(folder, source, 1 << 20);
        ASSERT_TRUE(prepared) << c.what;
        // The change comes between preparing the copy and asking whether it still stands for the
        // source.
        c.change(source);
        // The question is asked about the source's current version as a file search sees it.
        EXPECT_EQ(prepared->standsFor(DirectorySearch(source, SearchMask::Files).exactVersion()),
                  c.stands)
            << c.what;
    }
}

// A copy made ahead goes to a free name of its own folder only; anything at the
// name, or another folder, leaves the copy with the caller and the name as it was.
TEST(PreparedCopyTest, IsPlacedOnlyUnderAFreeNameOfItsOwnFolder) {
    const struct {
        const char* what;
        const char* target; // below the tree
        std::function<void(test::TempTree&)> before;
        bool placed;
    } cases[] = {
        {"a free name", "out/a.bin", [](test::TempTree&) {}, true},
        {"a file there", "out/a.bin", [](test::TempTree& t) { t.writeFile("out/a.bin", "old"); },
         false},
        {"a folder there", "out/a.bin", [](test::TempTree& t) { t.makeFolder("out/a.bin"); },
         false},
        {"another folder", "elsewhere/a.bin", [](test::TempTree& t) { t.makeFolder("elsewhere"); },
         false},
    };
    for (const auto& c : cases) {
        test::TempTree tree;
        const QByteArray bytes = patterned(5000, 2);
        const QString source = tree.writeFile("src/a.bin", bytes);
        AheadFolder folder(tree.makeFolder("out"));
        std::unique_ptr<PreparedCopy> prepared = PreparedCopy::Prepare(folder, source, 1 << 20);
        ASSERT_TRUE(prepared) << c.what;
        c.before(tree);
        const QFileInfo was(tree.at(c.target));
        FileCopier copier;
        // placeIfFree takes the copy only on success, so prepared becomes null exactly when the
        // copy was placed.
        EXPECT_EQ(copier.placeIfFree(tree.at(c.target), prepared), c.placed) << c.what;
        EXPECT_EQ(prepared == nullptr, c.placed) << c.what;
        // Content is checked only where it is known: the placed bytes, or the old file that was
        // already at the name.
        if (c.placed || was.isFile()) {
            EXPECT_EQ(test::TempTree::readFile(tree.at(c.target)), c.placed ? bytes : "old")
                << c.what;
        }
    }
}

TEST_P(FileCopyTest, AFileSizeLimitFailsTheCopyAndKeepsTheOldTarget) {
    const QString source = tree.writeFile("src/a.bin", patterned(1 << 20, 5));
    const QString old = tree.writeFile("out/a.bin", "old");
    const QByteArray sourceBytes = QFile::encodeName(source);
    const QByteArray oldBytes = QFile::encodeName(old);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // In a child process the file size limit is set to 64 KiB. SIGXFSZ is ignored so that
        // writing past the limit fails with an error instead of killing the child.
        std::signal(SIGXFSZ, SIG_IGN);
        const struct rlimit limit = {64 << 10, 64 << 10};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        FileCopier limited;
        limited.setPlacementWay(GetParam());
        int status = 0;
        for (bool replace : {true, false}) {
            try {
                if (replace)
                    limited.copyReplacing(source, old);
                else
                    limited.copyBesideExisting(source, old + ".new");
                status |= 1;
            } catch (const PlatformError& error) {
                // The expected text comes from FileTooLargeText for the traits of the target's
                // folder.
                if (error.description() !=
                    FileTooLargeText(DestinationTraitsOf(QFileInfo(old).path())))
                    status |= 2;
            }
        }
        ::_exit(status);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: a copy succeeded, 2: another failure";
    EXPECT_EQ(test::TempTree::readFile(old), "old");
    // The limited copies left neither an a.bin.new nor a temporary.
    EXPECT_EQ(namesIn(tree.at("out")), QStringList{"a.bin"});
}

TEST_P(FileCopyTest, AReadOnlyTargetIsNotReplaced) {
    const QString source = tree.writeFile("src/a.txt", "new");
    const QString readOnly = tree.writeFile("out/a.txt", "old");
    ::chmod(QFile::encodeName(readOnly).constData(), 0444);
    // Without overrides the 0444 bits alone must stop replacement with the text for EACCES. The
    // next-name callback shows that a copy beside the file still works.
    const std::optional<int> status = test::exitStatusWithoutPermissionOverrides([&] {
        FileCopier plain;
        plain.setPlacementWay(GetParam());
        int failures = 0;
        if (failureOf([&] { plain.copyReplacing(source, readOnly); }) != strerrorText(EACCES))
            failures |= 1;
        // Still possible: a new name beside it.
        if (plain.copyBesideExisting(source, readOnly, [&] { return readOnly + ".2"; }) !=
            readOnly + ".2")
            failures |= 2;
        return failures;
    });
    if (!status)
        GTEST_SKIP() << "cannot drop capabilities here";
    EXPECT_EQ(*status, 0) << "1: replaced or other failure, 2: no copy beside";
    EXPECT_EQ(test::TempTree::readFile(readOnly), "old");
    EXPECT_EQ(test::TempTree::readFile(readOnly + ".2"), "new");
    EXPECT_EQ(namesIn(tree.at("out")), (QStringList{"a.txt", "a.txt.2"}));
}

TEST_P(FileCopyTest, AFileWithoutWriteBitsIsNotReplacedEvenByRoot) {
    // The bits are the file's read-only mark: root's power to ignore them is no
    // reason to overwrite a file its owner protected.
    const QString source = tree.writeFile("src/a.txt", "new");
    const QString readOnly = tree.writeFile("out/a.txt", "old");
    ::chmod(QFile::encodeName(readOnly).constData(), 0444);
    // This test may run as root, and the copier must still refuse on its own.
    EXPECT_EQ(failureOf([&] { copier.copyReplacing(source, readOnly); }), strerrorText(EACCES));
    EXPECT_EQ(test::TempTree::readFile(readOnly), "old");
    EXPECT_EQ(namesIn(tree.at("out")), QStringList{"a.txt"});
}

// A destination on a nearly full file system: a 1 MiB tmpfs, when mounting is allowed.
class FullFileSystemTest : public ::testing::TestWithParam<PlacementWay> {
protected:
    // Skips rather than fails, since mounting needs privileges the run may lack.
    void SetUp() override {
        if (!tmpfs.isMounted())
            GTEST_SKIP() << "cannot mount a small tmpfs here: " << tmpfs.reason().toStdString();
    }
    test::TempTree tree;
    // Members are initialised in declaration order, so the tree and its folder exist before the
    // mount. tmpfs is destroyed before tree.
    QString mountPoint = tree.makeFolder("full");
    test::SmallTmpfs tmpfs{mountPoint, "1m"};
};

INSTANTIATE_TEST_SUITE_P(Temporaries, FullFileSystemTest, kPlacementWays, kPlacementWayName);

TEST_P(FullFileSystemTest, FailsWithoutTouchingTheOldTargetOrLeavingDebris) {
    // 2 MiB cannot fit in the 1 MiB file system, which already holds 100 KiB in big.bin.
    const QString source = tree.writeFile("src/big.bin", patterned(2 << 20, 9));
    const QString small = tree.writeFile("src/small.txt", "fits");
    const QString old = mountPoint + "/big.bin";
    {
        QFile file(old);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(patterned(100 << 10, 1));
    }
    FileCopier copier;
    copier.setPlacementWay(GetParam());
    // Both ways of copying must fail with the same full-destination text.
    const QString full = DestinationFullText();
    EXPECT_EQ(failureOf([&] { copier.copyReplacing(source, old); }), full);
    EXPECT_EQ(failureOf([&] { copier.copyBesideExisting(source, mountPoint + "/other.bin"); }),
              full);
    // A large file is refused before any of it is written.
    const QString large = tree.writeFile("src/large.bin", patterned(20 << 20, 4));
    EXPECT_EQ(failureOf([&] { copier.copyReplacing(large, old); }), full);
    EXPECT_EQ(failureOf([&] { copier.copyBesideExisting(large, mountPoint + "/large.bin"); }),
              full);
    // The old file keeps its 100 KiB unchanged, and no temporary or partial file remains.
    EXPECT_EQ(test::TempTree::readFile(old), patterned(100 << 10, 1));
    EXPECT_EQ(namesIn(mountPoint), QStringList{"big.bin"});
    // Across file systems the data still arrives whole.
    EXPECT_TRUE(copier.copyReplacing(small, mountPoint + "/small.txt"));
    EXPECT_EQ(test::TempTree::readFile(mountPoint + "/small.txt"), "fits");
}

} // namespace
} // namespace brassmoor
