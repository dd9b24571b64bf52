/*
 * Tests the content helpers on files written into a temporary tree. HashFileContent must equal
 * xxHash's one-call XXH3 128-bit hash of the same bytes. SameFileContent and CompareAndHash must
 * agree with plain byte equality in both argument orders. Anything that cannot be read must never
 * count as hashed or as the same. OrdinaryFilesIn must list, with their sizes, only the regular
 * files directly in a folder.
 */
#include "platform/file_content.h"
#include "support/permissions.h"
#include "support/printers.h"
#include "support/temp_tree.h"

#include <QFile>
#include <QStringList>
#include <algorithm>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>
#include <xxhash.h>

namespace brassmoor {
namespace {

// The size of one read: contents around it and over several of it cross the
// places where the reading loops join their chunks.
constexpr qsizetype kReadBytes = 256 * 1024;

// A fixed seed for mt19937 makes each seed give the same bytes on every run.
QByteArray randomBytes(qsizetype size, unsigned seed) {
    std::mt19937 random(seed);
    QByteArray bytes(size, Qt::Uninitialized);
    std::generate(bytes.begin(), bytes.end(), [&] { return char(random()); });
    return bytes;
}

// Flips the lowest bit of one byte, giving content of the same size that differs only at that
// place.
QByteArray flipped(QByteArray bytes, qsizetype at) {
    bytes[at] = char(bytes[at] ^ 1);
    return bytes;
}

// The library's own one-call hash of the bytes, to hold the streamed one to.
ContentHash referenceHash(const QByteArray& bytes) {
    const XXH128_hash_t hash = XXH3_128bits(bytes.constData(), size_t(bytes.size()));
    return {hash.low64, hash.high64};
}

TEST(FileContent, ComparesAndHashesPairsOfFiles) {
    // Two reads plus 17 bytes (524305 bytes), so the last chunk is a partial one.
    const QByteArray big = randomBytes(2 * kReadBytes + 17, 1);
    const QByteArray oneRead = randomBytes(kReadBytes, 2);
    // The differences sit at the first byte, the last byte, and the first byte of the second read.
    // Pairs that differ only by one extra byte test the end of the shorter file.
    const struct {
        const char* what;
        QByteArray source, candidate;
    } cases[] = {
        {"both empty", "", ""},
        {"one byte alike", "a", "a"},
        {"the first byte differs", "abc", "xbc"},
        {"the last byte differs", "abc", "abd"},
        {"a prefix", "ab", "abc"},
        {"empty against one byte", "", "a"},
        {"several reads alike", big, big},
        {"several reads, the last byte differs", big, flipped(big, big.size() - 1)},
        {"several reads, the first byte of the second differs", big, flipped(big, kReadBytes)},
        {"exactly one read alike", oneRead, oneRead},
        {"one read and one byte more", oneRead, oneRead + 'x'},
    };
    test::TempTree tree;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const bool same = c.source == c.candidate;
        // Each case also runs with source and candidate swapped, so a prefix is tested both as the
        // source and as the candidate.
        for (const auto& [source, candidate] :
             {std::pair(c.source, c.candidate), std::pair(c.candidate, c.source)}) {
            const QString sourcePath = tree.writeFile("source", source);
            const QString candidatePath = tree.writeFile("candidate", candidate);
            EXPECT_EQ(HashFileContent(sourcePath), referenceHash(source));
            EXPECT_EQ(SameFileContent(sourcePath, candidatePath), same);
            const Comparison comparison = CompareAndHash(sourcePath, candidatePath);
            EXPECT_EQ(comparison.same, same);
            EXPECT_EQ(comparison.candidateHash, referenceHash(candidate));
        }
    }
}

// What goes wrong when `unreadable` is treated as a file that can be read,
// beside `readable`; empty when nothing does.
QStringList readingFaults(const QString& unreadable, const QString& readable) {
    QStringList faults;
    // A failed hash must be empty; any value counts as a fault.
    if (HashFileContent(unreadable))
        faults << "hashed";
    if (SameFileContent(unreadable, unreadable) || SameFileContent(readable, unreadable) ||
        SameFileContent(unreadable, readable))
        faults << "the same";
    const Comparison asCandidate = CompareAndHash(readable, unreadable);
    if (asCandidate.same || asCandidate.candidateHash)
        faults << "compared as the candidate";
    const Comparison asSource = CompareAndHash(unreadable, readable);
    // Even as the source, an unreadable file must leave the readable candidate hashed as usual.
    if (asSource.same || asSource.candidateHash != HashFileContent(readable))
        faults << "compared as the source";
    return faults;
}

TEST(FileContent, WhatCannotBeReadIsNeverTheSame) {
    test::TempTree tree;
    const QString readable = tree.writeFile("readable", "bytes");
    tree.writeFile("file", "bytes");
    // A FIFO without a writer would block a plain open for good.
    for (const QString& path : {tree.at("missing"), tree.makeFolder("folder"),
                                tree.makeFifo("fifo"), tree.at("file/below")}) {
        // The cases are a missing name, a folder, a FIFO without a writer, and a path that runs
        // through a regular file.
        EXPECT_EQ(readingFaults(path, readable), QStringList()) << path.toStdString();
    }

    const QString locked = tree.writeFile("locked", "bytes");
    ::chmod(QFile::encodeName(locked).constData(), 0);
    const std::optional<int> status = test::exitStatusWithoutPermissionOverrides(
        [&] { return readingFaults(locked, readable).isEmpty() ? 0 : 1; });
    if (!status)
        GTEST_SKIP() << "cannot drop the capabilities that read a file without permission";
    EXPECT_EQ(*status, 0) << "a file without read permission";
}

TEST(FileContent, ListsTheOrdinaryFilesDirectlyInAFolder) {
    test::TempTree tree;
    tree.writeFile("dest/photo.jpg", "1234");
    tree.writeFile("dest/.hidden", "1");
    tree.writeFile("dest/empty");
    tree.writeFile("dest/sub/inner", "below");
    tree.makeFifo("dest/fifo");
    tree.writeFile("elsewhere", "outside");
    // The trailing slash lets the names below be appended directly to these bytes.
    const QByteArray folder = QFile::encodeName(tree.at("dest/"));
    ASSERT_EQ(::symlink("../elsewhere", (folder + "link").constData()), 0);
    const int undecodable =
        ::open((folder + "bad\xff").constData(), O_CREAT | O_WRONLY | O_CLOEXEC, 0600);
    ASSERT_GE(undecodable, 0);
    ::close(undecodable);

    std::vector<SizedName> files = OrdinaryFilesIn(tree.at("dest/"));
    std::ranges::sort(files, {}, &SizedName::name);
    QStringList listed;
    for (const SizedName& file : files)
        listed << file.name + ':' + QString::number(file.size);
    // Only the three regular files directly in dest are listed. The subfolder and its file, the
    // FIFO, the link to a file outside, and the name with an undecodable byte are all left out.
    EXPECT_EQ(listed, QStringList({".hidden:1", "empty:0", "photo.jpg:4"}));
    // A missing folder gives an empty list rather than an error.
    EXPECT_TRUE(OrdinaryFilesIn(tree.at("missing/")).empty());
}

} // namespace
} // namespace brassmoor
