#pragma once

#include <QByteArray>
#include <QString>
#include <functional>
#include <memory>
#include <sys/types.h>

namespace brassmoor {

// Copies ordinary files without ever leaving a half-written target behind.
//
// The data goes to an unnamed temporary file in the target's folder (a named
// one, removed on any failure, where the file system has no O_TMPFILE), with
// copy_file_range (plain reads and writes where that is not possible). A large
// file goes in chunks of about 50 ms each, with betweenChunks() called between
// them so the window can repaint during one big copy; its blocks are reserved
// first, so a copy that cannot fit fails before writing. Permission bits and
// the modification time are carried over. Only a complete copy is given the target's name. Any
// failure throws PlatformError with the system's description; the old target is then left byte for
// byte as it was and no temporary file remains. The source is opened so that a FIFO or device can
// never block, and refused unless it is an ordinary file.
//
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
    bool copyReplacing(const QString& source, const QString& target);

    // Places the copy at target only while that name is free. When it is taken
    // by a file or link, nextName() gives the next name to try, in the same
    // folder, and the data is not copied again; without nextName a taken name is
    // a failure. A folder or special file at a name is a failure. Returns the
    // path the copy was placed at.
    QString copyBesideExisting(const QString& source, const QString& target,
                               const std::function<QString()>& nextName = {});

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
                 const std::function<QString()>& nextName, bool* sameFile);
    int folderFd(const QByteArray& folder);
    void stage(Source& source, Staged& staged);
    void copyData(int in, int out, long long size);
    void readWriteData(int in, int out);
    bool placeNoReplace(Staged& staged, const QByteArray& name);
    void placeReplacing(Staged& staged, const QByteArray& name);
    int linkUnnamed(Staged& staged, const QByteArray& name); // 0 or an errno value
    int placeOnce(Staged& staged, const QByteArray& name);   // 0 or an errno value

    std::function<void()> m_betweenChunks;
    mode_t m_umask;
    QByteArray m_folder;
    int m_folderFd = -1;
    bool m_keepFolderOpen = true;
    bool m_useUnnamedTemporary = true;
    bool m_useCopyRange = true;
    bool m_linkThroughProc = false;
    size_t m_chunkBytes; // learnt from the last large copy
    std::unique_ptr<char[]> m_buffer;
};

} // namespace brassmoor
