/*
 * Tests how the traits of a destination are found. Sources are the signature in a boot sector, the
 * mountinfo line for a device, a stat of the folder, and probing a folder with test names, which
 * can only loosen a guessed set of traits. The PrintTo overloads let gtest show traits and mount
 * entries in failure messages. Lookups and probes are also checked to leave the folder as they
 * found it.
 */
#include "platform/destination_traits.h"
#include "support/permissions.h"
#include "support/printers.h"
#include "support/temp_tree.h"

#include <QDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace brassmoor {

// gtest finds this overload through argument-dependent lookup, so it must stay in the namespace of
// the type it prints.
void PrintTo(const DestinationTraits& t, std::ostream* out) {
    *out << '{' << t.fileSystem.toStdString() << " windowsNames=" << t.windowsNames
         << " asciiOnly=" << t.asciiOnly << " caseInsensitive=" << t.caseInsensitive
         << " nameInUtf16=" << t.nameInUtf16 << " maxNameLength=" << t.maxNameLength
         << " maxFileSize=" << (t.maxFileSize ? std::to_string(*t.maxFileSize) : "none") << '}';
}

void PrintTo(const MountEntry& m, std::ostream* out) {
    *out << '{' << m.type.toStdString() << ' ' << m.source.toStdString() << ' '
         << m.mountPoint.toStdString() << '}';
}

namespace {

// Builds a 512-byte sector with the signature at offset and, unless bootMark is false, the two
// mark bytes at its end. It then keeps only the first size bytes, so a size of 511 drops the last
// mark byte as well.
QByteArray sectorWith(qsizetype offset, const QByteArray& signature, qsizetype size = 512,
                      bool bootMark = true) {
    QByteArray sector(512, '\0');
    sector.replace(offset, signature.size(), signature);
    if (bootMark) {
        sector[510] = char(0x55);
        sector[511] = char(0xAA);
    }
    return sector.left(size);
}

TEST(DestinationBootSector, SignaturesNameTheFileSystemOnlyInAWholeMarkedSector) {
    struct Case {
        const char* what;
        QByteArray sector;
        QString expected;
    };
    // A signature counts only at its own offset and only when all eight bytes match, padding
    // included. FAT32 text at the FAT16 offset, an unpadded NTFS name, a missing mark, or a buffer
    // shorter than 512 bytes each give an empty name.
    const Case cases[] = {
        {"exFAT", sectorWith(3, "EXFAT   "), "exFAT"},
        {"NTFS", sectorWith(3, "NTFS    "), "NTFS"},
        {"FAT32", sectorWith(82, "FAT32   "), "FAT32"},
        {"FAT16", sectorWith(54, "FAT16   "), "FAT16"},
        {"FAT12", sectorWith(54, "FAT12   "), "FAT12"},
        {"blank", sectorWith(0, ""), ""},
        {"FAT32 text at the FAT16 place", sectorWith(54, "FAT32   "), ""},
        {"NTFS without its padding", sectorWith(3, "NTFS-3G "), ""},
        {"no 55 AA mark", sectorWith(3, "EXFAT   ", 512, false), ""},
        {"short buffer", sectorWith(3, "EXFAT   ", 511), ""},
        {"empty buffer", QByteArray(), ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FileSystemOfBootSector(c.sector), c.expected) << c.what;
}

TEST(DestinationMountEntry, TheLineWithTheDeviceGivesTypeSourceAndDecodedMountPoint) {
    // Each line holds: mount ID, parent ID, major:minor, root, mount point, options, optional
    // tags, a lone dash, then type, source and super options. \040 is the octal escape for a
    // space.
    const QByteArray mountinfo =
        "22 27 0:21 / /proc rw,relatime - proc proc rw\n"
        "29 1 259:2 / / rw,relatime shared:1 - ext4 /dev/nvme0n1p2 rw\n"
        "41 29 8:17 / /media/ann/My\\040Stick rw,nosuid shared:52 - vfat /dev/sdb1 rw,fmask=0022\n"
        "45 29 0:52 / /mnt/ex rw,nosuid,relatime shared:60 - fuseblk /dev/loop1 rw,user_id=0\n"
        "48 29 0:55 / /home/ann/remote rw,relatime shared:63 - fuse.sshfs ann@host:/srv rw\n"
        "50 29 0:57 /sub /mnt/bind rw shared:7 master:3 - ext4 /dev/sda\\0401 rw\n";
    struct Case {
        unsigned major;
        unsigned minor;
        std::optional<MountEntry> expected;
    };
    // Matching uses the whole major:minor pair. 17:8 finds nothing although 8:17 does, and 8:1
    // does not match 8:17 as a prefix. Escapes are decoded in the source field as well as in the
    // mount point.
    const Case cases[] = {
        {8, 17, MountEntry{"vfat", "/dev/sdb1", "/media/ann/My Stick"}},
        {0, 52, MountEntry{"fuseblk", "/dev/loop1", "/mnt/ex"}},
        {0, 55, MountEntry{"fuse.sshfs", "ann@host:/srv", "/home/ann/remote"}},
        {259, 2, MountEntry{"ext4", "/dev/nvme0n1p2", "/"}},
        {0, 57, MountEntry{"ext4", "/dev/sda 1", "/mnt/bind"}},
        {0, 5, std::nullopt},
        {8, 1, std::nullopt},
        {17, 8, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MountEntryForDevice(mountinfo, c.major, c.minor), c.expected)
            << c.major << ':' << c.minor;
    EXPECT_EQ(MountEntryForDevice("", 8, 17), std::nullopt);
}

bool isEmptyFolder(const QString& path) {
    return QDir(path)
        .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)
        .isEmpty();
}

TEST(DestinationTraitsOf, ATemporaryFolderHasLinuxNamesAndIsLeftAsItWas) {
    test::TempTree tree;
    // Only fileSystem may differ from the defaults for a temporary folder. Finding the traits must
    // also leave no file behind.
    const DestinationTraits traits = DestinationTraitsOf(tree.path());
    EXPECT_FALSE(traits.fileSystem.isEmpty());
    DestinationTraits linuxDefaults;
    linuxDefaults.fileSystem = traits.fileSystem;
    EXPECT_EQ(traits, linuxDefaults);
    EXPECT_TRUE(isEmptyFolder(tree.path()));
}

TEST(DestinationTraitsOf, WhatIsNoFolderGivesTheDefaults) {
    test::TempTree tree;
    // A missing path and a plain file both give the default traits rather than an error.
    EXPECT_EQ(DestinationTraitsOf(tree.at("missing")), DestinationTraits{});
    EXPECT_EQ(DestinationTraitsOf(tree.writeFile("file.txt")), DestinationTraits{});
}

// A guess with every restriction switched on, so a probe that lifts them shows each lift on its
// own.
DestinationTraits everythingRestricted() {
    DestinationTraits guess;
    guess.fileSystem = "guessed";
    guess.windowsNames = true;
    guess.asciiOnly = true;
    guess.caseInsensitive = true;
    guess.nameInUtf16 = true;
    guess.maxFileSize = kFatMaxFileSize;
    return guess;
}

TEST(DestinationProbe, AFolderThatTakesAnyNameOverridesEveryGuessAndKeepsNoProbeFile) {
    test::TempTree tree;
    tree.writeFile("keep.txt");
    // The probe lifts the naming restrictions but keeps fileSystem and maxFileSize as guessed.
    DestinationTraits expected = everythingRestricted();
    expected.windowsNames = false;
    expected.asciiOnly = false;
    expected.caseInsensitive = false;
    // 255 UTF-16 units but over 255 bytes: refused where bytes count.
    expected.nameInUtf16 = false;
    EXPECT_EQ(ProbeFolderNames(tree.path(), everythingRestricted()), expected);
    // keep.txt is the only file left, so the probe removed its own files.
    EXPECT_EQ(QDir(tree.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"keep.txt"});
}

TEST(DestinationProbe, AFolderThatTakesNoFileKeepsTheGuess) {
    test::TempTree tree;
    const QString folder = tree.makeFolder("locked");
    ::chmod(QFile::encodeName(folder).constData(), 0555);
    // Runs without root's permission overrides, since root could create files in the folder
    // anyway. nullopt means that run could not be arranged.
    const std::optional<int> status = test::exitStatusWithoutPermissionOverrides([&] {
        return ProbeFolderNames(folder, everythingRestricted()) == everythingRestricted() ? 0 : 1;
    });
    ::chmod(QFile::encodeName(folder).constData(), 0755);
    if (!status)
        GTEST_SKIP() << "cannot drop capabilities here";
    EXPECT_EQ(*status, 0);
    EXPECT_TRUE(isEmptyFolder(folder));
}

} // namespace
} // namespace brassmoor
