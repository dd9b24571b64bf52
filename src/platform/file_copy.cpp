#include "file_copy.h"

#include "destination_naming.h"
#include "native_path.h"
#include "platform_error.h"

#include <QLocale>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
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
// A name that stays taken after this many tries is not going to come free.
constexpr int kMaxNameTries = 1000000;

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

bool isCopyRangeUnsupported(int error) {
    return error == EXDEV || error == EINVAL || error == ENOSYS || error == EOPNOTSUPP ||
           error == EBADF;
}

// Less room is left on the folder's file system than `bytes` need (at least
// one block, which a new name may need too).
bool lacksRoomFor(int folder, long long bytes) {
    struct statvfs st {};
    // A file system that tells no size (fusefat) cannot be said to be full.
    if (::fstatvfs(folder, &st) != 0 || st.f_blocks == 0)
        return false;
    const long double needed = std::max<long double>(bytes, st.f_frsize);
    return static_cast<long double>(st.f_bavail) * st.f_frsize < needed;
}

} // namespace

struct FileCopier::Source {
    UniqueFd fd;
    struct stat st {};
};

FileCopier::FileCopier(std::function<void(long long)> betweenChunks)
    : m_betweenChunks(std::move(betweenChunks))
    , m_umask(CurrentUmask())
    , m_chunkBytes(kFirstChunkBytes) {}

FileCopier::~FileCopier() {
    if (m_folderFd >= 0)
        ::close(m_folderFd);
}

void FileCopier::setKeepFolderOpen(bool keep) {
    m_keepFolderOpen = keep;
}

PlacementWay FileCopier::prepareFolder(const QString& folderPath) {
    QByteArray folder = ToNativeBytes(folderPath);
    if (!folder.endsWith('/'))
        folder += '/';
    folderFd(folder);
    return m_way;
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
    bool placed = false;
    try {
        QByteArray folder, name;
        splitTarget(target, folder, name);
        folderFd(folder);
        if (m_folderIdentity == prepared->m_folder &&
            NameAllowed(QString::fromUtf8(name), m_traits) &&
            prepared->m_staged.placeIfFree(name, m_way) == 0) {
            m_placedAt = target;
            prepared.reset();
            placed = true;
        }
    } catch (const PlatformError&) {
    }
    closeFolderUnlessKept();
    return placed;
}

void FileCopier::closeFolderUnlessKept() {
    if (!m_keepFolderOpen && m_folderFd >= 0) {
        ::close(m_folderFd);
        m_folderFd = -1;
    }
}

void FileCopier::flush() {
    flushJob()();
}

std::function<void()> FileCopier::flushJob() const {
    if (m_folder.isEmpty())
        return [] {};
    auto folder = std::make_shared<UniqueFd>(
        ::open(m_folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    const int openError = folder->isOpen() ? 0 : errno;
    return [folder, openError] {
        if (openError != 0)
            throwErrno(openError);
        if (::syncfs(folder->get()) != 0)
            throwErrno(errno);
    };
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
    const auto identity = ::fstat(fd, &st) == 0 ? std::make_pair(st.st_dev, st.st_ino)
                                                : std::make_pair(dev_t(0), ino_t(0));
    // What the folder allows is found out once, not each time it is opened again.
    if (identity != m_folderIdentity || identity == std::make_pair(dev_t(0), ino_t(0))) {
        m_folderIdentity = identity;
        m_way = m_forcedWay ? *m_forcedWay : ProbePlacementWay(fd);
        m_traits = DestinationTraitsOf(QString::fromUtf8(folder));
        RemoveStaleTemporaries(fd);
    }
    return fd;
}

QByteArray FileCopier::existingSpelling(const QByteArray& name) const {
    const int listing = ::openat(m_folderFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listing < 0)
        return name;
    DIR* dir = ::fdopendir(listing);
    if (!dir) {
        ::close(listing);
        return name;
    }
    const QString wanted = QString::fromUtf8(name).toCaseFolded();
    QByteArray found = name;
    while (const dirent* entry = ::readdir(dir)) {
        if (QString::fromUtf8(entry->d_name).toCaseFolded() == wanted) {
            found = QByteArray(entry->d_name);
            break;
        }
    }
    ::closedir(dir);
    return found;
}

void FileCopier::checkAllowed(const QByteArray& name, long long size) const {
    if (m_traits.maxFileSize && size > *m_traits.maxFileSize)
        throw PlatformError(FileTooLargeText(m_traits));
    if (!NameAllowed(QString::fromUtf8(name), m_traits))
        throw PlatformError(NameNotAllowedText(m_traits));
}

PlatformError FileCopier::stagingFailure(const PlatformError& failure, long long size) const {
    const int error = failure.errorNumber();
    if (error == EFBIG)
        return PlatformError(FileTooLargeText(m_traits));
    // Some file systems say that they are full with another error: EIO over
    // sshfs, EPERM on a FAT stick.
    if (error == ENOSPC || error == EDQUOT || (error != 0 && lacksRoomFor(m_folderFd, size)))
        return PlatformError(DestinationFullText());
    return failure;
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
    const int dir = folderFd(folder);
    // A copy made ahead stands for this one only where it lies in this very
    // folder (the caller has checked that the source is the file copied).
    const bool usePrepared = prepared && m_folderIdentity == prepared->m_folder;
    StagedCopy staged = usePrepared ? std::move(prepared->m_staged) : StagedCopy(dir);
    if (usePrepared) {
        source.st = prepared->m_source;
    } else {
        // Non-blocking so that a FIFO without a writer or a device cannot hang the run.
        source.fd.reset(::open(ToNativeBytes(sourcePath).constData(),
                               O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
        if (!source.fd.isOpen())
            throwErrno(errno);
        if (::fstat(source.fd.get(), &source.st) != 0)
            throwErrno(errno);
        if (S_ISDIR(source.st.st_mode))
            throwErrno(EISDIR);
        if (!S_ISREG(source.st.st_mode))
            throwNotOrdinary();
    }
    prepared.reset();
    checkAllowed(name, source.st.st_size);

    if (mode == Mode::Replace) {
        struct stat st {};
        if (::fstatat(dir, name.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
            if (st.st_dev == source.st.st_dev && st.st_ino == source.st.st_ino) {
                *sameFile = true;
                m_placedAt = target;
                return target;
            }
            checkReplaceable(st);
            // A rename would replace a read-only file too; the mark says not to.
            // A file with no write bit at all is read-only for root as well.
            if (S_ISREG(st.st_mode)) {
                if ((st.st_mode & 0222) == 0)
                    throwErrno(EACCES);
                if (::faccessat(dir, name.constData(), W_OK, AT_EACCESS) != 0)
                    throwErrno(errno);
            }
            // The file found under another spelling is replaced under its own.
            if (m_traits.caseInsensitive)
                name = existingSpelling(name);
        } else if (errno != ENOENT) {
            throwErrno(errno);
        }
        if (staged.isEmpty())
            stage(source, staged);
        if (const int error = staged.placeReplacing(name); error != 0)
            throw stagingFailure(PlatformError::fromErrno(error), 0);
        m_placedAt = QString::fromUtf8(folder + name);
        return m_placedAt;
    }

    if (staged.isEmpty())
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
    m_placedAt = current;
    return current;
}

void FileCopier::stage(Source& source, StagedCopy& staged) {
    const mode_t permissions = source.st.st_mode & 0777;
    try {
        if (const int error = staged.create(m_way, permissions); error != 0)
            throwErrno(error);
        copyData(source.fd.get(), staged.fd(), source.st.st_size);
        // The umask may have narrowed the bits given at creation; where it cannot
        // have, the call is saved (one system call of about ten per small file).
        if ((permissions & m_umask) != 0 && ::fchmod(staged.fd(), permissions) != 0 &&
            !CannotKeepAttributes(errno))
            throwErrno(errno);
        const struct timespec times[2] = {{0, UTIME_OMIT}, source.st.st_mtim};
        if (::futimens(staged.fd(), times) != 0 && !CannotKeepAttributes(errno))
            throwErrno(errno);
    } catch (const PlatformError& failure) {
        throw stagingFailure(failure, source.st.st_size);
    }
    if (writesBackEarly())
        m_writeBack.start(staged.fd());
}

bool FileCopier::writesBackEarly() const {
    // Only unnamed temporaries: a named one must be closed before it is
    // renamed or removed (a FUSE file system hides a file removed while open
    // as .fuse_hidden, a cloud mount sends the data when it is closed), and the
    // write-back thread's own descriptor would keep it open.
    return m_way == PlacementWay::UnnamedLink;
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
    const bool writeBack = writesBackEarly();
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
        if (writeBack)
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
            m_betweenChunks(done);
    }
    readWriteData(in, out, done);
}

void FileCopier::readWriteData(int in, int out, long long done) {
    if (!m_buffer)
        m_buffer = std::make_unique<char[]>(kBufferBytes);
    const bool writeBack = writesBackEarly();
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
            if (writeBack)
                m_writeBack.start(out, chunkStart, sinceCallback, WriteBack::Drop::WhenWritten);
            chunkStart += sinceCallback;
            sinceCallback = 0;
            if (m_betweenChunks)
                m_betweenChunks(chunkStart);
        }
    }
}

bool FileCopier::placeNoReplace(StagedCopy& staged, const QByteArray& name) {
    for (int tries = 0; tries < kMaxNameTries; ++tries) {
        const int error = staged.placeIfFree(name, m_way);
        if (error == 0)
            return true;
        if (error != EEXIST)
            throw stagingFailure(PlatformError::fromErrno(error), 0);
        struct stat st {};
        if (::fstatat(staged.folder(), name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno == ENOENT)
                continue; // gone again in the meantime: try the same name once more
            throwErrno(errno);
        }
        checkReplaceable(st);
        return false;
    }
    throwErrno(EEXIST);
}

} // namespace brassmoor
