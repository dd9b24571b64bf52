#pragma once

#include "destination_traits.h"
#include "platform_error.h"
#include "prepared_copy.h"
#include "staged_copy.h"
#include "unique_fd.h"
#include "write_back.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <sys/types.h>
#include <utility>

namespace brassmoor {

// Copies ordinary files without ever leaving a half-written target behind, on
// every file system a destination may have.
//
// The data goes to a temporary file in the target's folder (unnamed where the
// file system has O_TMPFILE, named otherwise), with copy_file_range (plain
// reads and writes where that is not possible, as between file systems). A
// large file goes in chunks of about 50 ms each, with betweenChunks(bytes
// copied so far) called between them so the window can repaint and show the
// progress during one big copy (what it throws ends the copy), each chunk
// written out and dropped from the page cache by the write-back thread
// meanwhile; its blocks are reserved first, so a copy that cannot fit fails
// before writing. Permission bits and the modification time are carried over.
// Only a complete copy is given the target's name, in the best way the
// folder's file system allows (PlacementWay, found out once per folder). Any
// failure throws PlatformError with a description in the user's terms; the old
// target is then left byte for byte as it was and no temporary file remains.
// The source is opened so that a FIFO or device can never block, and refused
// unless it is an ordinary file. A file larger than the destination's file
// system allows is refused before anything is written.
class FileCopier {
public:
    explicit FileCopier(std::function<void(long long)> betweenChunks = {});
    ~FileCopier();
    FileCopier(const FileCopier&) = delete;
    FileCopier& operator=(const FileCopier&) = delete;

    // Opens the folder for the copies to come (each copy opens its target's
    // folder itself too), removes what killed runs left there, and finds out
    // how copies are placed in it. Throws PlatformError when it cannot be opened.
    PlacementWay prepareFolder(const QString& folderPath);

    // Places the copy at target, atomically replacing an ordinary file or a link
    // there (a link is replaced, never written through). A folder, a special
    // file or a file the user may not write at target is a failure. Returns
    // false, having done nothing, when the target is the source itself (same
    // device and inode). Where the file system does not tell names apart by
    // case, a file there under another spelling is replaced under its own
    // (placedAt() tells the path).
    bool copyReplacing(const QString& source, const QString& target,
                       std::unique_ptr<PreparedCopy> prepared = {});

    // Places the copy at target only while that name is free. When it is taken
    // by a file or link, nextName() gives the next name to try, in the same
    // folder, and the data is not copied again; without nextName a taken name is
    // a failure. A folder or special file at a name is a failure. Returns the
    // path the copy was placed at.
    QString copyBesideExisting(const QString& source, const QString& target,
                               const std::function<QString()>& nextName = {},
                               std::unique_ptr<PreparedCopy> prepared = {});

    // The path the last copy was placed at.
    const QString& placedAt() const { return m_placedAt; }

    // Either copy above takes a prepared copy of the source, one the caller
    // has just found to stand for it (PreparedCopy::standsFor), and places it
    // instead of copying again when it lies in the target's folder; otherwise
    // it copies afresh.

    // Places such a prepared copy at target when the copy lies in the target's
    // folder and the name is free, and returns true. Otherwise returns false
    // having done nothing, `prepared` kept: the caller then goes the whole way,
    // where whatever stood in the way is met and reported.
    bool placeIfFree(const QString& target, std::unique_ptr<PreparedCopy>& prepared);

    // Starts the write-back of every copy as it is made (of a large one chunk
    // by chunk); copies made ahead can use it too.
    WriteBack& writeBack() { return m_writeBack; }

    // Flushes the file system holding the last target folder to the disk, so
    // that the copies survive a power cut. Throws PlatformError when it fails.
    void flush();
    // The same flush as a job of its own, for another thread: it holds the
    // folder open itself, so it may outlive the copier (a wait the user cut short).
    std::function<void()> flushJob() const;

    // For tests and measurements: place copies in this way whatever the file
    // system offers (a way it lacks then fails); close the target folder after
    // every copy.
    void setPlacementWay(std::optional<PlacementWay> way) { m_forcedWay = way; }
    void setKeepFolderOpen(bool keep);

    // The prefix of the temporary files, so that leftovers can be recognised.
    static const char* temporaryPrefix() { return TemporaryPrefix(); }

private:
    struct Source;
    enum class Mode { Replace, NoReplace };

    QString copy(const QString& source, const QString& target, Mode mode,
                 const std::function<QString()>& nextName, bool* sameFile,
                 std::unique_ptr<PreparedCopy> prepared);
    int folderFd(const QByteArray& folder);
    void closeFolderUnlessKept(); // after each copy, unless kept open (setKeepFolderOpen)
    void stage(Source& source, StagedCopy& staged);
    bool writesBackEarly() const;
    void copyData(int in, int out, long long size);
    // Goes on from `done` bytes that copy_file_range copied before it gave up.
    void readWriteData(int in, int out, long long done);
    bool placeNoReplace(StagedCopy& staged, const QByteArray& name);
    // The failure to report when staging a copy of `size` bytes failed so.
    PlatformError stagingFailure(const PlatformError& failure, long long size) const;
    void checkAllowed(const QByteArray& name, long long size) const;
    QByteArray existingSpelling(const QByteArray& name) const;

    std::function<void(long long)> m_betweenChunks;
    mode_t m_umask;
    std::pair<dev_t, ino_t> m_folderIdentity{0, 0};
    QByteArray m_folder;
    int m_folderFd = -1;
    // What the open folder's file system allows, found out once per folder.
    PlacementWay m_way = PlacementWay::UnnamedLink;
    DestinationTraits m_traits;
    std::optional<PlacementWay> m_forcedWay;
    bool m_keepFolderOpen = true;
    bool m_useCopyRange = true;
    size_t m_chunkBytes; // learnt from the last large copy
    std::unique_ptr<char[]> m_buffer;
    QString m_placedAt;
    WriteBack m_writeBack;
};

} // namespace brassmoor
