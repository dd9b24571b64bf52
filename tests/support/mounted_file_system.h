#pragma once

#include <QString>

namespace brassmoor::test {

// A small file system of its own for a test: an image in a scratch folder,
// made and mounted with the same tools a desktop without kernel drivers uses
// (FUSE for exFAT, FAT32 and NTFS; a loop device for ext4, to copy across
// kernel file systems). The destructor always unmounts it and removes the
// image, also when the test failed or threw; mounts left behind by a test
// program that crashed are removed the next time one is made.
class MountedFileSystem {
public:
    enum class Kind { ExFat, Fat32, Ntfs, Ext4 };

    // Makes an image of this size (FAT32 needs at least 33 MiB) and mounts it.
    // Check isMounted(): a step that fails leaves failure() saying which.
    MountedFileSystem(Kind kind, int mebibytes);
    ~MountedFileSystem();
    MountedFileSystem(const MountedFileSystem&) = delete;
    MountedFileSystem& operator=(const MountedFileSystem&) = delete;

    bool isMounted() const { return m_mounted; }
    const QString& failure() const { return m_failure; }
    // The mounted folder, without a trailing separator.
    QString path() const { return m_scratch + QStringLiteral("/mnt"); }
    Kind kind() const { return m_kind; }

    // "exFAT", "FAT32", "NTFS", "ext4".
    static QString name(Kind kind);
    // Whether names differing only in case name the same file there.
    static bool foldsCase(Kind kind);
    // Why this kind cannot be mounted here (not root, no /dev/fuse, a tool
    // missing, the mount refused), or nothing when it can. Tried once per kind
    // and program.
    static QString unavailableReason(Kind kind);

private:
    QString log() const { return m_scratch + QStringLiteral("/log"); }

    Kind m_kind;
    QString m_scratch;
    QString m_failure;
    bool m_mounted = false;
};

// A tmpfs of `size` ("1m", "20m") mounted on an existing folder for one
// test, for a destination that fills up; unmounted when it goes. Where
// mounting is not allowed, reason() says why.
class SmallTmpfs {
public:
    SmallTmpfs(const QString& folder, const char* size);
    ~SmallTmpfs();
    SmallTmpfs(const SmallTmpfs&) = delete;
    SmallTmpfs& operator=(const SmallTmpfs&) = delete;

    bool isMounted() const { return m_reason.isEmpty(); }
    const QString& reason() const { return m_reason; }

private:
    QString m_folder;
    QString m_reason;
};

} // namespace brassmoor::test
