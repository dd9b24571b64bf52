#include "staged_copy.h"

#include "empty_file.h"

#include <QCryptographicHash>
#include <QFile>
#include <QRandomGenerator>
#include <QSysInfo>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>

namespace brassmoor {

namespace {

constexpr char kTemporaryPrefix[] = ".brassmoor-";
constexpr char kTemporarySuffix[] = ".tmp";

// Linking an unnamed file by its descriptor needs CAP_DAC_READ_SEARCH; the
// /proc path works for everyone. Learnt once for the process.
std::atomic<bool> linkThroughProc = false;

// Eight hex digits naming this machine (its machine id, which two machines
// sharing a folder do not share as they may share a host name), so that the
// temporaries of other machines are never taken for dead.
const QByteArray& machineTag() {
    static const QByteArray tag = [] {
        QFile id(QStringLiteral("/etc/machine-id"));
        const QByteArray name = id.open(QIODevice::ReadOnly) ? id.readAll().trimmed()
                                                             : QSysInfo::machineHostName().toUtf8();
        return QCryptographicHash::hash(name, QCryptographicHash::Md5).left(4).toHex();
    }();
    return tag;
}

// When a process started, in clock ticks after boot (the 22nd field of its
// stat file), so that a process id used again is not taken for the writer.
QByteArray startTimeOf(const QByteArray& pid) {
    QFile stat(QString::fromUtf8(QByteArrayLiteral("/proc/") + pid + QByteArrayLiteral("/stat")));
    if (!stat.open(QIODevice::ReadOnly))
        return {};
    const QByteArray text = stat.readAll();
    // The command name in brackets may hold spaces; the fields after it do not.
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    return fields.size() > 19 ? fields[19] : QByteArray();
}

const QByteArray& ownStartTime() {
    static const QByteArray start = startTimeOf(QByteArray::number(::getpid()));
    return start;
}

bool allDigits(const QByteArray& text, bool hex) {
    if (text.isEmpty())
        return false;
    for (char c : text) {
        const bool digit = c >= '0' && c <= '9';
        if (!digit && !(hex && c >= 'a' && c <= 'f'))
            return false;
    }
    return true;
}

// The owner of a temporary named by NewTemporaryName: its machine, process
// and start time; false for any other name.
bool parseTemporaryName(const QByteArray& name, QByteArray& machine, QByteArray& pid,
                        QByteArray& start) {
    if (!name.startsWith(kTemporaryPrefix) || !name.endsWith(kTemporarySuffix))
        return false;
    const QList<QByteArray> parts =
        name.mid(int(sizeof kTemporaryPrefix) - 1,
                 name.size() - int(sizeof kTemporaryPrefix) - int(sizeof kTemporarySuffix) + 2)
            .split('-');
    if (parts.size() != 4 || !allDigits(parts[0], true) || !allDigits(parts[1], false) ||
        !allDigits(parts[2], false) || !allDigits(parts[3], true))
        return false;
    machine = parts[0];
    pid = parts[1];
    start = parts[2];
    return true;
}

void closeAndRemove(int folder, UniqueFd& fd, const QByteArray& name) {
    fd.reset();
    ::unlinkat(folder, name.constData(), 0);
}

} // namespace

const char* TemporaryPrefix() {
    return kTemporaryPrefix;
}

QByteArray NewTemporaryName() {
    char text[96];
    std::snprintf(text, sizeof text, "%s%s-%d-%s-%016llx%s", kTemporaryPrefix,
                  machineTag().constData(), int(::getpid()), ownStartTime().constData(),
                  static_cast<unsigned long long>(QRandomGenerator::global()->generate64()),
                  kTemporarySuffix);
    return QByteArray(text);
}

int RemoveStaleTemporaries(int folderFd) {
    const int listing = ::openat(folderFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listing < 0)
        return 0;
    const std::unique_ptr<DIR, int (*)(DIR*)> dir(::fdopendir(listing), ::closedir);
    if (!dir) {
        ::close(listing);
        return 0;
    }
    int removed = 0;
    while (const dirent* entry = ::readdir(dir.get())) {
        const QByteArray name(entry->d_name);
        QByteArray machine, pid, start;
        if (!parseTemporaryName(name, machine, pid, start) || machine != machineTag())
            continue;
        // Gone only when the process is not there at all, or its id now
        // belongs to a later process; one that may not be looked at is alive.
        const QByteArray processFolder = QByteArrayLiteral("/proc/") + pid;
        if (::access(processFolder.constData(), F_OK) == 0) {
            const QByteArray now = startTimeOf(pid);
            if (now.isEmpty() || now == start)
                continue; // its writer may still be at work
        } else if (errno != ENOENT) {
            continue;
        }
        if (::unlinkat(folderFd, name.constData(), 0) == 0)
            ++removed;
    }
    return removed;
}

PlacementWay ProbePlacementWay(int folderFd) {
    UniqueFd unnamed(::openat(folderFd, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600));
    if (unnamed.isOpen()) {
        StagedCopy probe(folderFd);
        probe.m_fd = std::move(unnamed);
        const QByteArray name = NewTemporaryName();
        if (probe.linkUnnamed(name) == 0) {
            ::unlinkat(folderFd, name.constData(), 0);
            return PlacementWay::UnnamedLink;
        }
    }
    StagedCopy probe(folderFd);
    const QByteArray probeName = NewTemporaryName();
    if (CreateEmptyFile(folderFd, probeName) != 0)
        return PlacementWay::Reservation;
    probe.m_temporaryName = probeName;
    const QByteArray target = NewTemporaryName();
    if (::renameat2(folderFd, probe.m_temporaryName.constData(), folderFd, target.constData(),
                    RENAME_NOREPLACE) == 0) {
        probe.m_temporaryName = target; // removed by the probe's end
        return PlacementWay::NoReplaceRename;
    }
    if (::linkat(folderFd, probe.m_temporaryName.constData(), folderFd, target.constData(), 0) ==
        0) {
        ::unlinkat(folderFd, target.constData(), 0);
        return PlacementWay::HardLink;
    }
    return PlacementWay::Reservation;
}

StagedCopy::~StagedCopy() {
    if (isNamed())
        closeAndRemove(m_folder, m_fd, m_temporaryName);
}

StagedCopy::StagedCopy(StagedCopy&& other) noexcept
    : m_folder(other.m_folder)
    , m_ownFolder(std::move(other.m_ownFolder))
    , m_fd(std::move(other.m_fd))
    , m_temporaryName(std::exchange(other.m_temporaryName, QByteArray())) {}

void StagedCopy::keepFolderOpen() {
    const int own = ::fcntl(m_folder, F_DUPFD_CLOEXEC, 0);
    if (own >= 0) {
        m_ownFolder.reset(own);
        m_folder = own;
    }
}

void StagedCopy::closeFile() {
    if (isNamed())
        m_fd.reset();
}

int StagedCopy::create(PlacementWay way, mode_t permissions) {
    if (way == PlacementWay::UnnamedLink) {
        m_fd.reset(::openat(m_folder, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, permissions));
        return m_fd.isOpen() ? 0 : errno;
    }
    for (;;) {
        const QByteArray name = NewTemporaryName();
        const int fd = ::openat(m_folder, name.constData(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC,
                                permissions);
        if (fd >= 0) {
            m_fd.reset(fd);
            m_temporaryName = name;
            return 0;
        }
        if (errno != EEXIST)
            return errno;
    }
}

int StagedCopy::linkUnnamed(const QByteArray& name) {
    if (!linkThroughProc) {
        if (::linkat(m_fd.get(), "", m_folder, name.constData(), AT_EMPTY_PATH) == 0)
            return 0;
        if (errno != ENOENT)
            return errno;
        linkThroughProc = true;
    }
    char path[64];
    std::snprintf(path, sizeof path, "/proc/self/fd/%d", m_fd.get());
    if (::linkat(AT_FDCWD, path, m_folder, name.constData(), AT_SYMLINK_FOLLOW) != 0)
        return errno;
    return 0;
}

int StagedCopy::placeIfFree(const QByteArray& name, PlacementWay way) {
    if (!isNamed()) {
        const int error = linkUnnamed(name);
        if (error == 0)
            m_fd.reset();
        return error;
    }
    // A named temporary is closed before it is named: some network and cloud
    // file systems send its data only when it is closed.
    m_fd.reset();
    switch (way) {
    case PlacementWay::UnnamedLink:
    case PlacementWay::NoReplaceRename:
        if (::renameat2(m_folder, m_temporaryName.constData(), m_folder, name.constData(),
                        RENAME_NOREPLACE) != 0)
            return errno;
        break;
    case PlacementWay::HardLink:
        if (::linkat(m_folder, m_temporaryName.constData(), m_folder, name.constData(), 0) != 0)
            return errno;
        ::unlinkat(m_folder, m_temporaryName.constData(), 0);
        break;
    case PlacementWay::Reservation:
        if (const int error = placeByReservation(name); error != 0)
            return error;
        break;
    }
    m_temporaryName.clear();
    return 0;
}

int StagedCopy::placeByReservation(const QByteArray& name) {
    if (const int error = CreateEmptyFile(m_folder, name); error != 0)
        return error;
    struct stat reserved {};
    const bool known = ::fstatat(m_folder, name.constData(), &reserved, AT_SYMLINK_NOFOLLOW) == 0;
    if (::renameat(m_folder, m_temporaryName.constData(), m_folder, name.constData()) == 0)
        return 0;
    const int error = errno;
    // Removed only while it is still the empty file made here a moment ago.
    struct stat now {};
    if (!known || ::fstatat(m_folder, name.constData(), &now, AT_SYMLINK_NOFOLLOW) != 0 ||
        now.st_dev != reserved.st_dev || now.st_ino != reserved.st_ino || now.st_size != 0 ||
        !S_ISREG(now.st_mode))
        return error;
    ::unlinkat(m_folder, name.constData(), 0);
    return error;
}

int StagedCopy::placeReplacing(const QByteArray& name) {
    // An unnamed file cannot be renamed over the target: it is given a
    // temporary name first.
    while (!isNamed()) {
        const QByteArray temporary = NewTemporaryName();
        const int error = linkUnnamed(temporary);
        if (error == 0)
            m_temporaryName = temporary;
        else if (error != EEXIST)
            return error;
    }
    m_fd.reset();
    if (::renameat(m_folder, m_temporaryName.constData(), m_folder, name.constData()) != 0)
        return errno;
    m_temporaryName.clear();
    return 0;
}

} // namespace brassmoor
