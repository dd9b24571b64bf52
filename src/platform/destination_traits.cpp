#include "destination_traits.h"

#include "empty_file.h"
#include "native_path.h"

#include <QByteArrayView>
#include <QList>
#include <QRandomGenerator>
#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <linux/fs.h>
#include <linux/magic.h>
#include <map>
#include <mutex>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/vfs.h>
#include <unistd.h>
#include <utility>

namespace brassmoor {

namespace {

// Not in every linux/magic.h.
constexpr unsigned long kZfsMagic = 0x2FC12FC1;
constexpr unsigned long kBcachefsMagic = 0xCA451A4E;
constexpr unsigned long kJfsMagic = 0x3153464A;
constexpr unsigned long kNtfs3Magic = 0x7366746E;
constexpr unsigned long kNtfsMagic = 0x5346544E;
constexpr unsigned long kXfsMagic = 0x58465342;

constexpr qsizetype kSectorSize = 512;

struct LinuxFileSystem {
    unsigned long magic;
    const char* name;
};

// File systems with POSIX names: case-sensitive, any byte but "/" and NUL, no size limit that
// matters. The mount table's type names them more exactly where it is found (ext2/3/4).
constexpr LinuxFileSystem kLinuxFileSystems[] = {
    {EXT4_SUPER_MAGIC, "ext4"},
    {kXfsMagic, "xfs"},
    {BTRFS_SUPER_MAGIC, "btrfs"},
    {TMPFS_MAGIC, "tmpfs"},
    {RAMFS_MAGIC, "ramfs"},
    {OVERLAYFS_SUPER_MAGIC, "overlay"},
    {F2FS_SUPER_MAGIC, "f2fs"},
    {kZfsMagic, "zfs"},
    {kBcachefsMagic, "bcachefs"},
    {kJfsMagic, "jfs"},
    {REISERFS_SUPER_MAGIC, "reiserfs"},
    {NILFS_SUPER_MAGIC, "nilfs2"},
    {ECRYPTFS_SUPER_MAGIC, "ecryptfs"},
    {OCFS2_SUPER_MAGIC, "ocfs2"},
    {CEPH_SUPER_MAGIC, "ceph"},
};

const char* linuxFileSystemName(unsigned long magic) {
    for (const LinuxFileSystem& fs : kLinuxFileSystems) {
        if (fs.magic == magic)
            return fs.name;
    }
    return nullptr;
}

// Reads a whole file of unknown size (procfs reports 0); empty on any failure.
QByteArray readWholeFile(const char* path) {
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return {};
    QByteArray text;
    char buffer[16384];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        text.append(buffer, n);
    }
    ::close(fd);
    return text;
}

// The first sector of a mount's source, when it is a device or an image file we may read.
QByteArray firstSectorOf(const QString& source) {
    if (!source.startsWith(kNativeSeparator))
        return {};
    // O_NONBLOCK: a FIFO named as the source must not hold us up; it is refused below.
    const int fd =
        ::open(ToNativeBytes(source).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return {};
    QByteArray sector;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && (S_ISBLK(st.st_mode) || S_ISREG(st.st_mode))) {
        sector.resize(kSectorSize);
        if (::pread(fd, sector.data(), kSectorSize, 0) != kSectorSize)
            sector.clear();
    }
    ::close(fd);
    return sector;
}

// \ooo escapes, as the kernel writes space, tab, newline and backslash in mountinfo.
QString unescapeMountField(QByteArrayView field) {
    QByteArray bytes;
    bytes.reserve(field.size());
    for (qsizetype i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && i + 3 < field.size()) {
            const QByteArrayView digits = field.sliced(i + 1, 3);
            const bool octal = std::all_of(digits.begin(), digits.end(),
                                           [](char c) { return c >= '0' && c <= '7'; });
            if (octal) {
                bytes.append(
                    char((digits[0] - '0') * 64 + (digits[1] - '0') * 8 + (digits[2] - '0')));
                i += 3;
                continue;
            }
        }
        bytes.append(field[i]);
    }
    return QString::fromUtf8(bytes);
}

void setWindowsVolume(DestinationTraits& traits, const QString& name) {
    traits.fileSystem = name;
    traits.windowsNames = true;
    traits.caseInsensitive = true;
    traits.nameInUtf16 = true;
    traits.maxNameLength = 255;
    if (name.startsWith(u"FAT"))
        traits.maxFileSize = kFatMaxFileSize;
}

// The FAT, exFAT or NTFS whose boot sector the mount's source holds, if it can be read.
QString fileSystemOfSource(const std::optional<MountEntry>& mount) {
    return mount ? FileSystemOfBootSector(firstSectorOf(mount->source)) : QString();
}

DestinationTraits fuseTraits(const std::optional<MountEntry>& mount) {
    DestinationTraits traits;
    if (!mount) {
        traits.fileSystem = QStringLiteral("fuse");
        return traits;
    }
    // ntfs-3g and exfat-fuse say only "fuse" or "fuseblk": their source's boot sector tells.
    const QString volume = fileSystemOfSource(mount);
    if (!volume.isEmpty()) {
        setWindowsVolume(traits, volume);
        return traits;
    }
    const QString subtype = mount->type.section(u'.', 1);
    if (subtype == u"fusefat") {
        setWindowsVolume(traits, QStringLiteral("FAT"));
    } else if (subtype == u"sshfs" || subtype == u"rclone") {
        traits.fileSystem = subtype;
    } else {
        traits.fileSystem = mount->type;
    }
    return traits;
}

// ext4 and f2fs folders may be made case-insensitive one by one (chattr +F).
bool isCaseFoldedFolder(const QString& folderPath) {
    const int fd = ::open(ToNativeBytes(folderPath).constData(),
                          O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return false;
    long flags = 0;
    const bool folded = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0 && (flags & FS_CASEFOLD_FL) != 0;
    ::close(fd);
    return folded;
}

// What the type alone says; `probe` is set when the names should be tried in the folder.
DestinationTraits traitsOfType(const QString& folderPath, const struct stat& folder,
                               const struct statfs& fs, bool& probe) {
    const unsigned long magic = static_cast<unsigned long>(fs.f_type);
    const std::optional<MountEntry> mount = MountEntryForDevice(
        readWholeFile("/proc/self/mountinfo"), major(folder.st_dev), minor(folder.st_dev));
    DestinationTraits traits;
    probe = true;
    if (const char* name = linuxFileSystemName(magic)) {
        probe = false;
        traits.fileSystem = mount ? mount->type : QString::fromLatin1(name);
        if (fs.f_namelen > 0)
            traits.maxNameLength = std::min<long>(traits.maxNameLength, fs.f_namelen);
        traits.caseInsensitive = isCaseFoldedFolder(folderPath);
        return traits;
    }
    switch (magic) {
    case MSDOS_SUPER_MAGIC: {
        const QString volume = fileSystemOfSource(mount);
        setWindowsVolume(traits, volume.startsWith(u"FAT") ? volume : QStringLiteral("FAT"));
        break;
    }
    case EXFAT_SUPER_MAGIC:
        setWindowsVolume(traits, QStringLiteral("exFAT"));
        break;
    case kNtfs3Magic:
        // The kernel's ntfs3 keeps names case-sensitive unless mounted otherwise.
        setWindowsVolume(traits, QStringLiteral("NTFS"));
        traits.caseInsensitive = false;
        break;
    case kNtfsMagic:
        setWindowsVolume(traits, QStringLiteral("NTFS"));
        break;
    case CIFS_SUPER_MAGIC:
    case SMB2_SUPER_MAGIC:
    case SMB_SUPER_MAGIC:
        traits.fileSystem = QStringLiteral("SMB");
        traits.windowsNames = true;
        traits.caseInsensitive = true;
        break;
    case NFS_SUPER_MAGIC:
        // Linux-like, but the server's disk decides: the probe says.
        traits.fileSystem = QStringLiteral("NFS");
        break;
    case FUSE_SUPER_MAGIC:
        traits = fuseTraits(mount);
        break;
    default:
        traits.fileSystem =
            mount ? mount->type : QStringLiteral("0x%1").arg(qulonglong(magic), 0, 16);
        break;
    }
    return traits;
}

enum class NameAnswer { Accepted, Refused, Unknown };

// Errors that say nothing about the name itself.
bool saysNothingOfTheName(int error) {
    switch (error) {
    case ENOSPC:
    case EDQUOT:
    case EIO:
    case EROFS:
    case EACCES:
    case EMFILE:
    case ENFILE:
    case ENOMEM:
    case EAGAIN:
    case ETIMEDOUT:
    case ENOTCONN:
    case EINTR:
        return true;
    default:
        return false;
    }
}

// Creates a probe file (CreateEmptyFile). `error` is left 0 only when the file is ours to remove.
NameAnswer tryName(int folderFd, const QByteArray& name, int* error) {
    const int e = CreateEmptyFile(folderFd, name);
    if (e == 0)
        return NameAnswer::Accepted;
    *error = e;
    // Someone else's file by that name: the name is allowed, and the file is not ours.
    if (e == EEXIST)
        return NameAnswer::Accepted;
    return saysNothingOfTheName(e) ? NameAnswer::Unknown : NameAnswer::Refused;
}

void removeProbe(int folderFd, const QByteArray& name) {
    while (::unlinkat(folderFd, name.constData(), 0) != 0 && errno == EINTR) {
    }
}

NameAnswer tryAndRemove(int folderFd, const QByteArray& name, int* error = nullptr) {
    int e = 0;
    const NameAnswer answer = tryName(folderFd, name, &e);
    if (answer == NameAnswer::Accepted && e == 0)
        removeProbe(folderFd, name);
    if (error)
        *error = e;
    return answer;
}

DestinationTraits probeNames(int folderFd, DestinationTraits traits) {
    const QByteArray stem =
        ".brassmoor-probe-" + QByteArray::number(qint64(::getpid())) + "-" +
        QByteArray::number(QRandomGenerator::global()->generate64(), 16).rightJustified(16, '0');

    // (a) Case, on a plain name; a folder that takes no plain name tells nothing.
    const QByteArray lower = stem + "-a.tmp";
    int error = 0;
    if (tryName(folderFd, lower, &error) != NameAnswer::Accepted || error != 0)
        return traits;
    // The upper-case name is as new as the lower-case one: finding it at all is the answer.
    struct stat found {};
    const int foundResult =
        ::fstatat(folderFd, lower.toUpper().constData(), &found, AT_SYMLINK_NOFOLLOW);
    const int foundError = foundResult == 0 ? 0 : errno;
    removeProbe(folderFd, lower);
    if (foundResult == 0)
        traits.caseInsensitive = true;
    else if (foundError == ENOENT)
        traits.caseInsensitive = false;

    // (b) Windows names: "?" is the one character every such file system refuses.
    const NameAnswer question = tryAndRemove(folderFd, stem + "-q?.tmp");
    if (question != NameAnswer::Unknown)
        traits.windowsNames = question == NameAnswer::Refused;

    // (c) ASCII only.
    const NameAnswer accent = tryAndRemove(folderFd, stem + "-\xc3\xa9.tmp");
    if (accent != NameAnswer::Unknown)
        traits.asciiOnly = accent == NameAnswer::Refused;

    // (d) Length in UTF-16 units: exactly 255 of them, but more than 255 UTF-8 bytes.
    if (!traits.asciiOnly) {
        const QByteArray head = stem + "-";
        const QByteArray tail = ".tmp";
        const qsizetype accents = 255 - head.size() - tail.size();
        QByteArray longName = head;
        for (qsizetype i = 0; i < accents; ++i)
            longName += "\xc3\xa9";
        longName += tail;
        int lengthError = 0;
        const NameAnswer length = tryAndRemove(folderFd, longName, &lengthError);
        if (length == NameAnswer::Accepted)
            traits.nameInUtf16 = true;
        else if (length == NameAnswer::Refused && lengthError == ENAMETOOLONG)
            traits.nameInUtf16 = false;
    }
    return traits;
}

DestinationTraits findTraits(const QString& folderPath, int folderFd, const struct stat& folder,
                             const struct statfs& fs) {
    bool probe = false;
    const DestinationTraits byType = traitsOfType(folderPath, folder, fs, probe);
    return probe ? probeNames(folderFd, byType) : byType;
}

using FolderIdentity = std::pair<dev_t, ino_t>;

// A stick swapped for another in the same port comes back with the same device and, on FAT and
// exFAT, the same root inode; what the volume says of itself tells them apart.
struct VolumeFingerprint {
    unsigned long type = 0;
    long blockSize = 0;
    unsigned long long blocks = 0;
    long nameLength = 0;
    bool operator==(const VolumeFingerprint&) const = default;
};

VolumeFingerprint fingerprintOf(const struct statfs& fs) {
    return {static_cast<unsigned long>(fs.f_type), static_cast<long>(fs.f_bsize),
            static_cast<unsigned long long>(fs.f_blocks), static_cast<long>(fs.f_namelen)};
}

struct CachedTraits {
    VolumeFingerprint volume;
    DestinationTraits traits;
};

std::mutex& cacheMutex() {
    static std::mutex mutex;
    return mutex;
}

std::map<FolderIdentity, CachedTraits>& cache() {
    static std::map<FolderIdentity, CachedTraits> traits;
    return traits;
}

} // namespace

std::optional<MountEntry> MountEntryForDevice(const QByteArray& mountinfoText, unsigned major,
                                              unsigned minor) {
    const QByteArray device = QByteArray::number(major) + ':' + QByteArray::number(minor);
    for (const QByteArray& line : mountinfoText.split('\n')) {
        // id parent major:minor root mount-point options [optional fields...] - type source ...
        const QList<QByteArray> fields = line.split(' ');
        if (fields.size() < 10 || fields[2] != device)
            continue;
        const qsizetype separator = fields.indexOf("-", 6);
        if (separator < 0 || separator + 2 >= fields.size())
            continue;
        return MountEntry{unescapeMountField(fields[separator + 1]),
                          unescapeMountField(fields[separator + 2]), unescapeMountField(fields[4])};
    }
    return std::nullopt;
}

QString FileSystemOfBootSector(const QByteArray& firstSector) {
    if (firstSector.size() < kSectorSize || quint8(firstSector[510]) != 0x55 ||
        quint8(firstSector[511]) != 0xAA)
        return {};
    const auto signatureAt = [&](qsizetype offset, const char* signature) {
        return QByteArrayView(firstSector).sliced(offset, 8) == QByteArrayView(signature);
    };
    if (signatureAt(3, "EXFAT   "))
        return QStringLiteral("exFAT");
    if (signatureAt(3, "NTFS    "))
        return QStringLiteral("NTFS");
    if (signatureAt(82, "FAT32   "))
        return QStringLiteral("FAT32");
    if (signatureAt(54, "FAT16   "))
        return QStringLiteral("FAT16");
    if (signatureAt(54, "FAT12   "))
        return QStringLiteral("FAT12");
    return {};
}

DestinationTraits ProbeFolderNames(const QString& folderPath, DestinationTraits guess) {
    const int fd = ::open(ToNativeBytes(folderPath).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return guess;
    DestinationTraits traits = probeNames(fd, std::move(guess));
    ::close(fd);
    return traits;
}

DestinationTraits DestinationTraitsOf(const QString& folderPath) {
    // O_PATH: a folder we may not list still tells its file system.
    const int fd = ::open(ToNativeBytes(folderPath).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return {};
    DestinationTraits traits;
    struct stat folder {};
    struct statfs fs {};
    if (::fstat(fd, &folder) == 0 && ::fstatfs(fd, &fs) == 0) {
        // Held while finding out, so that two callers for one folder probe it once.
        const std::lock_guard lock(cacheMutex());
        const VolumeFingerprint volume = fingerprintOf(fs);
        const FolderIdentity identity{folder.st_dev, folder.st_ino};
        auto known = cache().find(identity);
        if (known == cache().end() || !(known->second.volume == volume)) {
            const CachedTraits found{volume, findTraits(folderPath, fd, folder, fs)};
            known = cache().insert_or_assign(identity, found).first;
        }
        traits = known->second.traits;
    }
    ::close(fd);
    return traits;
}

} // namespace brassmoor
