#pragma once

#include "directory_search.h"
#include "write_back.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <sys/types.h>
#include <utility>

namespace brassmoor {

// Copies ordinary files without ever leaving a half-written target behind.
//
// The data goes to an unnamed temporary file in the target's folder (a named
// one, removed on any failure, where the file system has no O_TMPFILE), with
// copy_file_range (plain reads and writes where that is not possible). A large
// file goes in chunks of about 50 ms each, with betweenChunks() called between
// them so the window can repaint during one big copy, each chunk written out
// and dropped from the page cache by the write-back thread meanwhile; its
// blocks are reserved first, so a copy that cannot fit fails before writing. Permission bits and
// the modification time are carried over. Only a complete copy is given the target's name. Any
// failure throws PlatformError with the system's description; the old target is then left byte for
// byte as it was and no temporary file remains. The source is opened so that a FIFO or device can
// never block, and refused unless it is an ordinary file.

// The folder a run's copies are made ahead in, open for the whole run: its
// identity and the process's file-creation mask are read once, not per file.
class AheadFolder {
public:
    // Not open when the folder cannot be opened; the run then meets whatever
    // is wrong with it itself.
    explicit AheadFolder(const QString& path);
    ~AheadFolder();
    AheadFolder(const AheadFolder&) = delete;
    AheadFolder& operator=(const AheadFolder&) = delete;

    bool isOpen() const { return m_fd >= 0; }

private:
    friend class PreparedCopy;
    int m_fd = -1;
    std::pair<dev_t, ino_t> m_identity{};
    mode_t m_umask = 0777;
};

// A complete copy of a source made ahead of its turn, on any thread, in an
// unnamed temporary file of the target folder: it has no name until a copier
// places it, and vanishes with its descriptor if it is never placed.
class PreparedCopy {
public:
    ~PreparedCopy();
    PreparedCopy(const PreparedCopy&) = delete;
    PreparedCopy& operator=(const PreparedCopy&) = delete;

    long long size() const;

    // True while the source, as `now` found it at its turn, is still the very
    // file that was copied: the same entry, size and change and modification
    // times, still a regular file.
    bool standsFor(const std::optional<FileVersion>& now) const;

    // Copies the source into the open folder, carrying its bits and
    // modification time, and starts its write-back with writeBack (if given);
    // none when the source is not an ordinary file of at most maxBytes, when
    // the file system has no unnamed temporary files, or on any failure: the
    // entry's turn then copies it afresh and meets the failure there. Safe to
    // call from any thread.
    static std::unique_ptr<PreparedCopy> Prepare(const AheadFolder& folder, const QString& source,
                                                 long long maxBytes,
                                                 WriteBack* writeBack = nullptr);

private:
    friend class FileCopier;
    PreparedCopy() = default;
    struct Data;
    std::unique_ptr<Data> m_data;
};

// One copier serves a whole run: it keeps the last target folder open and
// remembers the chunk size that suits the disks.
class FileCopier {
public:
    explicit FileCopier(std::function<void()> betweenChunks = {});
    ~FileCopier();
    FileCopier(const FileCopier&) = delete;
    FileCopier& operator=(const FileCopier&) = delete;

    // Places the copy at target, atomically replacing an ordinary file or a link
    // there (a link is replaced, never written through). A folder, a special
    // file or a file the user may not write at target is a failure. Returns
    // false, having done nothing, when the target is the source itself (same
    // device and inode).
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

    // For tests and measurements: use named temporary files as on file systems
    // without O_TMPFILE; close the target folder after every copy.
    void setUseUnnamedTemporary(bool use) { m_useUnnamedTemporary = use; }
    void setKeepFolderOpen(bool keep);

    // The prefix of the named temporary files, so that leftovers can be recognised.
    static const char* temporaryPrefix();

private:
    struct Source;
    struct Staged;
    enum class Mode { Replace, NoReplace };

    QString copy(const QString& source, const QString& target, Mode mode,
                 const std::function<QString()>& nextName, bool* sameFile,
                 std::unique_ptr<PreparedCopy> prepared);
    int folderFd(const QByteArray& folder);
    void closeFolderUnlessKept(); // after each copy, unless kept open (setKeepFolderOpen)
    void stage(Source& source, Staged& staged);
    void copyData(int in, int out, long long size);
    // Goes on from `done` bytes that copy_file_range copied before it gave up.
    void readWriteData(int in, int out, long long done);
    bool placeNoReplace(Staged& staged, const QByteArray& name);
    void placeReplacing(Staged& staged, const QByteArray& name);
    int linkUnnamed(Staged& staged, const QByteArray& name); // 0 or an errno value
    int placeOnce(Staged& staged, const QByteArray& name);   // 0 or an errno value

    std::function<void()> m_betweenChunks;
    mode_t m_umask;
    std::pair<dev_t, ino_t> m_folderIdentity{0, 0};
    QByteArray m_folder;
    int m_folderFd = -1;
    bool m_keepFolderOpen = true;
    bool m_useUnnamedTemporary = true;
    bool m_useCopyRange = true;
    bool m_linkThroughProc = false;
    size_t m_chunkBytes; // learnt from the last large copy
    std::unique_ptr<char[]> m_buffer;
    WriteBack m_writeBack;
};

} // namespace brassmoor
