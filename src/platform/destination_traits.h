#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

namespace brassmoor {

// What a destination folder's file system allows in names and file sizes.
struct DestinationTraits {
    // For the user: "ext4", "btrfs", "xfs", "tmpfs", "FAT32", "FAT16", "exFAT", "NTFS", "SMB",
    // "NFS", "sshfs", "rclone", or the mount table's type.
    QString fileSystem;
    // Forbids " * : < > ? \ | and control characters (1-31), names ending in a dot or a space,
    // and the reserved names CON PRN AUX NUL COM1-COM9 LPT1-LPT9 (also with an extension).
    bool windowsNames = false;
    // Refuses every name with a character outside ASCII.
    bool asciiOnly = false;
    // "Report.txt" and "report.txt" are the same name.
    bool caseInsensitive = false;
    // The longest name is counted in UTF-16 units, else in UTF-8 bytes.
    bool nameInUtf16 = false;
    int maxNameLength = 255;
    // The largest file the file system holds, where that is small enough to matter (FAT).
    std::optional<long long> maxFileSize;
    bool operator==(const DestinationTraits&) const = default;
};

// The FAT limit: a file's size is held in 32 bits.
inline constexpr long long kFatMaxFileSize = 4294967295LL;

// Finds out what the file system holding `folderPath` (an existing folder) allows. Cached per
// (device, inode) of the folder for the life of the process, so a preview and the runs after it
// ask once. Never throws: an unreadable or missing folder gives the Linux defaults.
DestinationTraits DestinationTraitsOf(const QString& folderPath);

// One line of /proc/self/mountinfo, with its escapes ("\040") decoded.
struct MountEntry {
    QString type;
    QString source;
    QString mountPoint;
    bool operator==(const MountEntry&) const = default;
};

// The mount whose device (major:minor of st_dev) matches, from the text of a mountinfo file;
// nothing when no line matches.
std::optional<MountEntry> MountEntryForDevice(const QByteArray& mountinfoText, unsigned major,
                                              unsigned minor);

// "exFAT", "NTFS", "FAT32", "FAT16" or "FAT12" from the first 512 bytes of a volume, else empty.
QString FileSystemOfBootSector(const QByteArray& firstSector);

// Tries names in the folder (each created, closed and removed again) and corrects `guess` where
// the file system answers otherwise: case, Windows names, ASCII only, UTF-16 name length. A
// folder that takes no new file leaves `guess` as it is.
DestinationTraits ProbeFolderNames(const QString& folderPath, DestinationTraits guess);

} // namespace brassmoor
