#include "prepared_copy.h"

#include "native_path.h"

#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <sys/sendfile.h>
#include <unistd.h>

namespace brassmoor {

namespace {

// Whether copy_file_range cannot do this copy at all (another file system,
// or none of its own), as opposed to failing at it.
bool refusedByKernel(int error) {
    return error == EXDEV || error == EINVAL || error == ENOSYS || error == EOPNOTSUPP;
}

// Copies the rest of `in` into `out` in the kernel: copy_file_range where the
// two file systems allow it, sendfile otherwise. False on any failure or when
// the source ends early.
bool copyInKernel(int in, int out, long long size, std::atomic<bool>& kernelCopyRefused) {
    long long done = 0;
    while (done < size && !kernelCopyRefused.load(std::memory_order_relaxed)) {
        const ssize_t n = ::copy_file_range(in, nullptr, out, nullptr, size_t(size - done), 0);
        if (n > 0) {
            done += n;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && refusedByKernel(errno)) {
            if (errno == EXDEV)
                kernelCopyRefused = true;
            break;
        }
        return false; // unusual: the turn copies it the careful way
    }
    while (done < size) {
        const ssize_t n = ::sendfile(out, in, nullptr, size_t(size - done));
        if (n > 0)
            done += n;
        else if (n == 0 || errno != EINTR)
            return false;
    }
    return true;
}

} // namespace

bool CannotKeepAttributes(int error) {
    return error == ENOSYS || error == EOPNOTSUPP || error == EPERM;
}

mode_t CurrentUmask() {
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

AheadFolder::AheadFolder(const QString& path, PlacementWay way)
    : m_fd(::open(ToNativeBytes(path).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC))
    , m_way(way) {
    struct stat st {};
    if (!m_fd.isOpen())
        return;
    if (::fstat(m_fd.get(), &st) != 0) {
        m_fd.reset();
        return;
    }
    m_identity = {st.st_dev, st.st_ino};
    m_umask = CurrentUmask();
}

PreparedCopy::~PreparedCopy() = default;

bool PreparedCopy::standsFor(const std::optional<FileVersion>& now) const {
    return now && now->ordinary && *now == VersionOfStat(m_source);
}

std::unique_ptr<PreparedCopy> PreparedCopy::Prepare(const AheadFolder& folder,
                                                    const QString& sourcePath, long long maxBytes,
                                                    WriteBack* writeBack, bool hashSource) {
    if (!folder.isOpen())
        return nullptr;
    UniqueFd in(::open(ToNativeBytes(sourcePath).constData(),
                       O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat source {};
    if (!in.isOpen() || ::fstat(in.get(), &source) != 0 || !S_ISREG(source.st_mode) ||
        source.st_size > maxBytes)
        return nullptr;
    const mode_t permissions = source.st_mode & 0777;
    StagedCopy staged(folder.m_fd.get());
    if (staged.create(folder.m_way, permissions) != 0)
        return nullptr;
    // A named temporary must be removable whenever the copy goes, also after
    // the run has closed its folder.
    if (staged.isNamed())
        staged.keepFolderOpen();
    const int out = staged.fd();
    if (!copyInKernel(in.get(), out, source.st_size, folder.m_kernelCopyRefused))
        return nullptr;
    // Only where the umask narrowed the bits given at creation.
    const struct timespec times[2] = {{0, UTIME_OMIT}, source.st_mtim};
    if (((permissions & folder.m_umask) != 0 && ::fchmod(out, permissions) != 0 &&
         !CannotKeepAttributes(errno)) ||
        (::futimens(out, times) != 0 && !CannotKeepAttributes(errno)))
        return nullptr;
    // Only an unnamed temporary (FileCopier::writesBackEarly).
    if (writeBack && !staged.isNamed())
        writeBack->start(out);
    // Closed here, on the worker, rather than when the run names it.
    staged.closeFile();
    std::unique_ptr<PreparedCopy> prepared(new PreparedCopy(std::move(staged)));
    prepared->m_source = source;
    if (hashSource)
        prepared->m_sourceHash = HashOpenFile(in.get());
    // The descriptor names the same folder for as long as it is open.
    prepared->m_folder = folder.m_identity;
    return prepared;
}

} // namespace brassmoor
