#include "file_copy.h"

#include "native_path.h"
#include "platform_error.h"

#include <QFile>
#include <QRandomGenerator>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace brassmoor {

namespace {

using Clock = std::chrono::steady_clock;

// copy_file_range is asked for chunks sized to take about this long, so the
// window repaints often during a large copy while fast disks get big chunks
// (each call has a cost of its own).
constexpr auto kChunkTime = std::chrono::milliseconds(50);
constexpr size_t kFirstChunkBytes = size_t(16) << 20;
constexpr size_t kMinChunkBytes = size_t(1) << 20;
constexpr size_t kMaxChunkBytes = size_t(1) << 30;
// The read and write fallback calls back after about this many bytes.
constexpr size_t kChunkBytes = size_t(8) << 20;
constexpr size_t kBufferBytes = size_t(1) << 20;
constexpr char kTemporaryPrefix[] = ".brassmoor-";
// A name that stays taken after this many tries is not going to come free.
constexpr int kMaxNameTries = 1000000;

class Fd {
public:
    explicit Fd(int fd = -1)
        : m_fd(fd) {}
    ~Fd() { reset(); }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return m_fd; }
    int release() { return std::exchange(m_fd, -1); }
    void reset(int fd = -1) {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = fd;
    }

private:
    int m_fd;
};

[[noreturn]] void throwErrno(int error) {
    throw PlatformError::fromErrno(error);
}

[[noreturn]] void throwNotOrdinary() {
    throw PlatformError(QStringLiteral("Not an ordinary file"));
}

// Refuses folders and special files; files and links may be replaced.
void checkReplaceable(const struct stat& st) {
    if (S_ISDIR(st.st_mode))
        throwErrno(EISDIR);
    if (!S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode))
        throwNotOrdinary();
}

void splitTarget(const QString& target, QByteArray& folder, QByteArray& name) {
    const QByteArray bytes = ToNativeBytes(target);
    const qsizetype cut = bytes.lastIndexOf('/');
    folder = cut < 0 ? QByteArray(".") : bytes.left(cut + 1);
    name = bytes.mid(cut + 1);
    if (name.isEmpty())
        throwErrno(EISDIR);
}

QByteArray randomTemporaryName() {
    char text[sizeof kTemporaryPrefix + 24];
    std::snprintf(text, sizeof text, "%s%016llx.tmp", kTemporaryPrefix,
                  static_cast<unsigned long long>(QRandomGenerator::global()->generate64()));
    return QByteArray(text);
}

bool isCopyRangeUnsupported(int error) {
    return error == EXDEV || error == EINVAL || error == ENOSYS || error == EOPNOTSUPP ||
           error == EBADF;
}

} // namespace

struct PreparedCopy::Data {
    Fd fd;                          // the unnamed copy
    struct stat source {};          // the source as it was copied
    std::pair<dev_t, ino_t> folder; // the folder the copy lies in
};

struct FileCopier::Source {
    Fd fd;
    struct stat st {};
};

// The finished copy waiting for its name. A named temporary file is removed
// unless it was renamed into place.
struct FileCopier::Staged {
    int dir = -1;
    Fd fd;
    QByteArray temporaryName;
    ~Staged() {
        if (!temporaryName.isEmpty())
            ::unlinkat(dir, temporaryName.constData(), 0);
    }
};

namespace {

// The process's file-creation mask, read without changing it for a moment
// (as umask() would) where the kernel tells it.
mode_t currentUmask() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly)) {
        for (QByteArray line = status.readLine(); !line.isEmpty(); line = status.readLine()) {
            if (line.startsWith("Umask:")) {
                bool ok = false;
                const uint mask = line.mid(6).trimmed().toUInt(&ok, 8);
                if (ok)
                    return mode_t(mask);
            }
        }
    }
    return 0777; // unknown: every copy sets its bits itself
}

} // namespace

FileCopier::FileCopier(std::function<void()> betweenChunks)
    : m_betweenChunks(std::move(betweenChunks))
    , m_umask(currentUmask())
    , m_chunkBytes(kFirstChunkBytes) {}

FileCopier::~FileCopier() {
    if (m_folderFd >= 0)
        ::close(m_folderFd);
}

const char* FileCopier::temporaryPrefix() {
    return kTemporaryPrefix;
}

void FileCopier::setKeepFolderOpen(bool keep) {
    m_keepFolderOpen = keep;
}

bool FileCopier::copyReplacing(const QString& source, const QString& target,
                               std::unique_ptr<PreparedCopy> prepared) {
    bool sameFile = false;
    copy(source, target, Mode::Replace, {}, &sameFile, std::move(prepared));
    return !sameFile;
}

QString FileCopier::copyBesideExisting(const QString& source, const QString& target,
                                       const std::function<QString()>& nextName,
                                       std::unique_ptr<PreparedCopy> prepared) {
    return copy(source, target, Mode::NoReplace, nextName, nullptr, std::move(prepared));
}

bool FileCopier::placeIfFree(const QString& target, std::unique_ptr<PreparedCopy>& prepared) {
    if (!prepared)
        return false;
    Staged staged;
    try {
        QByteArray folder, name;
        splitTarget(target, folder, name);
        staged.dir = folderFd(folder);
        if (m_folderIdentity == prepared->m_data->folder) {
            // Lent for the one attempt; the copy keeps its descriptor unless placed.
            staged.fd.reset(prepared->m_data->fd.release());
            const int error = linkUnnamed(staged, name);
            prepared->m_data->fd.reset(staged.fd.release());
            if (error == 0)
                prepared.reset();
        }
    } catch (const PlatformError&) {
    }
    closeFolderUnlessKept();
    return !prepared;
}

void FileCopier::closeFolderUnlessKept() {
    if (!m_keepFolderOpen && m_folderFd >= 0) {
        ::close(m_folderFd);
        m_folderFd = -1;
    }
}

void FileCopier::flush() {
    if (m_folder.isEmpty())
        return;
    Fd folder(::open(m_folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.get() < 0 || ::syncfs(folder.get()) != 0)
        throwErrno(errno);
}

int FileCopier::folderFd(const QByteArray& folder) {
    if (m_folderFd >= 0 && folder == m_folder)
        return m_folderFd;
    if (m_folderFd >= 0) {
        ::close(m_folderFd);
        m_folderFd = -1;
    }
    const int fd = ::open(folder.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        throwErrno(errno);
    m_folderFd = fd;
    m_folder = folder;
    struct stat st {};
    m_folderIdentity = ::fstat(fd, &st) == 0 ? std::make_pair(st.st_dev, st.st_ino)
                                             : std::make_pair(dev_t(0), ino_t(0));
    return fd;
}

QString FileCopier::copy(const QString& sourcePath, const QString& target, Mode mode,
                         const std::function<QString()>& nextName, bool* sameFile,
                         std::unique_ptr<PreparedCopy> prepared) {
    struct CloseFolder {
        FileCopier& copier;
        ~CloseFolder() { copier.closeFolderUnlessKept(); }
    } closeFolder{*this};

    QByteArray folder, name;
    splitTarget(target, folder, name);

    Source source;
    Staged staged;
    staged.dir = folderFd(folder);
    // A copy made ahead stands for this one only where it lies in this very
    // folder (the caller has checked that the source is the file copied).
    if (prepared && m_folderIdentity == prepared->m_data->folder) {
        source.st = prepared->m_data->source;
        staged.fd.reset(prepared->m_data->fd.release());
    } else {
        // Non-blocking so that a FIFO without a writer or a device cannot hang the run.
        source.fd.reset(::open(ToNativeBytes(sourcePath).constData(),
                               O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
        if (source.fd.get() < 0)
            throwErrno(errno);
        if (::fstat(source.fd.get(), &source.st) != 0)
            throwErrno(errno);
        if (S_ISDIR(source.st.st_mode))
            throwErrno(EISDIR);
        if (!S_ISREG(source.st.st_mode))
            throwNotOrdinary();
    }
    prepared.reset();

    if (mode == Mode::Replace) {
        struct stat st {};
        if (::fstatat(staged.dir, name.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
            if (st.st_dev == source.st.st_dev && st.st_ino == source.st.st_ino) {
                *sameFile = true;
                return target;
            }
            checkReplaceable(st);
            // A rename would replace a read-only file too; the mark says not to.
            // A file with no write bit at all is read-only for root as well.
            if (S_ISREG(st.st_mode)) {
                if ((st.st_mode & 0222) == 0)
                    throwErrno(EACCES);
                if (::faccessat(staged.dir, name.constData(), W_OK, AT_EACCESS) != 0)
                    throwErrno(errno);
            }
        } else if (errno != ENOENT) {
            throwErrno(errno);
        }
        if (staged.fd.get() < 0)
            stage(source, staged);
        placeReplacing(staged, name);
        return target;
    }

    if (staged.fd.get() < 0)
        stage(source, staged);
    QString current = target;
    for (int tries = 0; !placeNoReplace(staged, name); ++tries) {
        if (!nextName || tries >= kMaxNameTries)
            throwErrno(EEXIST);
        current = nextName();
        QByteArray nextFolder;
        splitTarget(current, nextFolder, name);
        if (nextFolder != folder)
            throwErrno(EXDEV);
    }
    return current;
}

void FileCopier::stage(Source& source, Staged& staged) {
    const mode_t permissions = source.st.st_mode & 0777;
    if (m_useUnnamedTemporary) {
        const int fd = ::openat(staged.dir, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, permissions);
        if (fd >= 0) {
            staged.fd.reset(fd);
        } else if (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL) {
            m_useUnnamedTemporary = false; // this file system has no O_TMPFILE
        } else {
            throwErrno(errno);
        }
    }
    while (staged.fd.get() < 0) {
        const QByteArray temporary = randomTemporaryName();
        const int fd = ::openat(staged.dir, temporary.constData(),
                                O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, permissions);
        if (fd >= 0) {
            staged.fd.reset(fd);
            staged.temporaryName = temporary;
        } else if (errno != EEXIST) {
            throwErrno(errno);
        }
    }

    copyData(source.fd.get(), staged.fd.get(), source.st.st_size);

    // The umask may have narrowed the bits given at creation; where it cannot
    // have, the call is saved (one system call of about ten per small file).
    if ((permissions & m_umask) != 0 && ::fchmod(staged.fd.get(), permissions) != 0)
        throwErrno(errno);
    const struct timespec times[2] = {{0, UTIME_OMIT}, source.st.st_mtim};
    if (::futimens(staged.fd.get(), times) != 0)
        throwErrno(errno);
    m_writeBack.start(staged.fd.get());
}

void FileCopier::copyData(int in, int out, long long size) {
    // Reserving a large copy's blocks in one go is much cheaper than having
    // them reserved page by page as the data arrives (for small files the
    // extra call costs more than it saves). It also fails a copy that cannot
    // fit before anything is written. The size is left to the data, so a
    // source that shrinks meanwhile is not padded.
    const bool reserve = size > static_cast<long long>(kFirstChunkBytes);
    if (reserve && ::fallocate(out, FALLOC_FL_KEEP_SIZE, 0, size) != 0 &&
        (errno == ENOSPC || errno == EFBIG || errno == EDQUOT))
        throwErrno(errno);
    long long done = 0;
    size_t chunk = std::max(m_chunkBytes, kMinChunkBytes);
    while (m_useCopyRange && size > 0) {
        // A file that fits is copied in one call, without a clock.
        const bool timed = size - done > static_cast<long long>(chunk);
        const auto start = timed ? Clock::now() : Clock::time_point();
        const ssize_t n = ::copy_file_range(in, nullptr, out, nullptr, chunk, 0);
        if (n < 0) {
            const int error = errno;
            if (error == EINTR)
                continue;
            if (!isCopyRangeUnsupported(error))
                throwErrno(error);
            if (error == ENOSYS || error == EOPNOTSUPP)
                m_useCopyRange = false;
            break; // go on with plain reads and writes from where this stopped
        }
        if (n == 0) {
            if (done > 0) { // the source shrank: give back the blocks reserved for the rest
                if (reserve)
                    ::ftruncate(out, done);
                return;
            }
            break; // some file systems report nothing here; read it instead
        }
        done += n;
        if (done >= size)
            return;
        m_writeBack.start(out, done - n, n, WriteBack::Drop::WhenWritten);
        if (timed && n == static_cast<ssize_t>(chunk)) {
            const auto took = std::max(Clock::now() - start, Clock::duration(1));
            const double scale = double(Clock::duration(kChunkTime).count()) / double(took.count());
            chunk = static_cast<size_t>(std::clamp(double(chunk) * std::min(scale, 8.0),
                                                   double(kMinChunkBytes), double(kMaxChunkBytes)));
            chunk -= chunk % kMinChunkBytes; // whole pages keep the copy on page boundaries
            m_chunkBytes = chunk;
        }
        if (m_betweenChunks)
            m_betweenChunks();
    }
    readWriteData(in, out, done);
}

void FileCopier::readWriteData(int in, int out, long long done) {
    if (!m_buffer)
        m_buffer = std::make_unique<char[]>(kBufferBytes);
    off_t chunkStart = done;
    long long sinceCallback = 0;
    for (;;) {
        const ssize_t got = ::read(in, m_buffer.get(), kBufferBytes);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            throwErrno(errno);
        }
        if (got == 0)
            return;
        for (ssize_t written = 0; written < got;) {
            const ssize_t n = ::write(out, m_buffer.get() + written, size_t(got - written));
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                throwErrno(errno);
            }
            written += n;
        }
        sinceCallback += got;
        if (sinceCallback >= static_cast<long long>(kChunkBytes)) {
            m_writeBack.start(out, chunkStart, sinceCallback, WriteBack::Drop::WhenWritten);
            chunkStart += sinceCallback;
            sinceCallback = 0;
            if (m_betweenChunks)
                m_betweenChunks();
        }
    }
}

int FileCopier::linkUnnamed(Staged& staged, const QByteArray& name) {
    if (!m_linkThroughProc) {
        if (::linkat(staged.fd.get(), "", staged.dir, name.constData(), AT_EMPTY_PATH) == 0)
            return 0;
        // Without CAP_DAC_READ_SEARCH the kernel answers ENOENT; the /proc
        // path works for everyone.
        if (errno != ENOENT)
            return errno;
        m_linkThroughProc = true;
    }
    char path[64];
    std::snprintf(path, sizeof path, "/proc/self/fd/%d", staged.fd.get());
    if (::linkat(AT_FDCWD, path, staged.dir, name.constData(), AT_SYMLINK_FOLLOW) != 0)
        return errno;
    return 0;
}

int FileCopier::placeOnce(Staged& staged, const QByteArray& name) {
    if (staged.temporaryName.isEmpty())
        return linkUnnamed(staged, name);
    if (::renameat2(staged.dir, staged.temporaryName.constData(), staged.dir, name.constData(),
                    RENAME_NOREPLACE) != 0) {
        if (errno != EINVAL && errno != ENOSYS)
            return errno;
        // No RENAME_NOREPLACE here: a hard link is just as exclusive.
        if (::linkat(staged.dir, staged.temporaryName.constData(), staged.dir, name.constData(),
                     0) != 0)
            return errno;
        ::unlinkat(staged.dir, staged.temporaryName.constData(), 0);
    }
    staged.temporaryName.clear();
    return 0;
}

bool FileCopier::placeNoReplace(Staged& staged, const QByteArray& name) {
    for (int tries = 0; tries < kMaxNameTries; ++tries) {
        const int error = placeOnce(staged, name);
        if (error == 0)
            return true;
        if (error != EEXIST)
            throwErrno(error);
        struct stat st {};
        if (::fstatat(staged.dir, name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno == ENOENT)
                continue; // gone again in the meantime: try the same name once more
            throwErrno(errno);
        }
        checkReplaceable(st);
        return false;
    }
    throwErrno(EEXIST);
}

void FileCopier::placeReplacing(Staged& staged, const QByteArray& name) {
    // An unnamed file cannot be renamed over the target: give it a temporary
    // name first, removed again if the rename fails.
    while (staged.temporaryName.isEmpty()) {
        const QByteArray temporary = randomTemporaryName();
        const int error = linkUnnamed(staged, temporary);
        if (error == 0)
            staged.temporaryName = temporary;
        else if (error != EEXIST)
            throwErrno(error);
    }
    if (::renameat(staged.dir, staged.temporaryName.constData(), staged.dir, name.constData()) != 0)
        throwErrno(errno);
    staged.temporaryName.clear();
}

PreparedCopy::~PreparedCopy() = default;

long long PreparedCopy::size() const {
    return m_data->source.st_size;
}

AheadFolder::AheadFolder(const QString& path)
    : m_fd(::open(ToNativeBytes(path).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC)) {
    struct stat st {};
    if (m_fd < 0)
        return;
    if (::fstat(m_fd, &st) != 0) {
        ::close(m_fd);
        m_fd = -1;
        return;
    }
    m_identity = {st.st_dev, st.st_ino};
    m_umask = currentUmask();
}

AheadFolder::~AheadFolder() {
    if (m_fd >= 0)
        ::close(m_fd);
}

bool PreparedCopy::standsFor(const std::optional<FileVersion>& now) const {
    return now && now->ordinary && *now == VersionOfStat(m_data->source);
}

std::unique_ptr<PreparedCopy> PreparedCopy::Prepare(const AheadFolder& folder,
                                                    const QString& sourcePath, long long maxBytes,
                                                    WriteBack* writeBack) {
    if (!folder.isOpen())
        return nullptr;
    Fd in(::open(ToNativeBytes(sourcePath).constData(),
                 O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    auto data = std::make_unique<Data>();
    if (in.get() < 0 || ::fstat(in.get(), &data->source) != 0 || !S_ISREG(data->source.st_mode) ||
        data->source.st_size > maxBytes)
        return nullptr;
    // The descriptor names the same folder for as long as it is open.
    data->folder = folder.m_identity;
    const mode_t permissions = data->source.st_mode & 0777;
    data->fd.reset(::openat(folder.m_fd, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, permissions));
    if (data->fd.get() < 0)
        return nullptr;
    const int out = data->fd.get();
    long long done = 0;
    while (done < data->source.st_size) {
        const ssize_t n = ::copy_file_range(in.get(), nullptr, out, nullptr,
                                            size_t(data->source.st_size - done), 0);
        if (n <= 0) {
            if (n < 0 && errno == EINTR)
                continue;
            return nullptr; // unusual: the turn copies it the careful way
        }
        done += n;
    }
    // Only where the umask narrowed the bits given at creation.
    const struct timespec times[2] = {{0, UTIME_OMIT}, data->source.st_mtim};
    if (((permissions & folder.m_umask) != 0 && ::fchmod(out, permissions) != 0) ||
        ::futimens(out, times) != 0)
        return nullptr;
    if (writeBack)
        writeBack->start(out);
    std::unique_ptr<PreparedCopy> prepared(new PreparedCopy);
    prepared->m_data = std::move(data);
    return prepared;
}

} // namespace brassmoor
