#include "mounted_file_system.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <gtest/gtest.h>
#include <optional>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace brassmoor::test {

namespace {

using Kind = MountedFileSystem::Kind;

// How each kind is made and mounted, as words of a command line. The image's
// path is appended to `make`; in `mount`, "%source" is the image, or its loop
// device where the driver insists on a block device, and "%folder" the mount
// point.
struct Recipe {
    const char* name;
    bool fuse;
    bool loopDevice;
    bool foldsCase;
    const char* make;
    const char* mount;
};

const Recipe& recipe(Kind kind) {
    static constexpr std::array<Recipe, 4> kRecipes{{
        {"exFAT", true, true, true, "mkfs.exfat", "mount.exfat-fuse %source %folder"},
        // 4 KiB clusters, as on real sticks: with the 512-byte clusters of a
        // tiny image fusefat cannot always write a long name whose entries
        // cross a cluster.
        {"FAT32", true, false, true, "mkfs.vfat -F 32 -s 8", "fusefat -o rw+ %source %folder"},
        {"NTFS", true, false, false, "mkntfs -F -Q", "ntfs-3g %source %folder"},
        {"ext4", false, false, false, "mkfs.ext4 -q", "mount -o loop %source %folder"},
    }};
    static_assert(int(Kind::Ext4) == 3, "one recipe per kind, in the enum's order");
    return kRecipes[size_t(kind)];
}

QStringList words(const char* commandLine) {
    return QString::fromLatin1(commandLine).split(u' ');
}

// Scratch folders are named after the test program's process, so that those of
// a program that died can be told from those of one still running.
const QString kScratchPrefix = QStringLiteral("brassmoor-fs-");
constexpr int kProbeMebibytes = 40; // enough for every kind, FAT32 included
constexpr int kToolMilliseconds = 60000;
constexpr int kMountWaitTries = 100;
constexpr int kMountWaitMilliseconds = 20;

QString findTool(const QString& tool) {
    const QString found = QStandardPaths::findExecutable(tool);
    return found.isEmpty() ? QStandardPaths::findExecutable(tool, {"/usr/sbin", "/sbin"}) : found;
}

// Runs a tool to its end. Its output goes to the log file, not to a pipe: a
// FUSE driver keeps it after the command has returned and may still write.
// Only `output`, when asked for, is read from a pipe. Gives nothing when the
// tool exited with 0, otherwise the command and what it said.
QString runTool(const QString& tool, const QStringList& arguments, const QString& log,
                QString* output = nullptr) {
    const QString command = (QStringList{tool} + arguments).join(u' ');
    const QString program = findTool(tool);
    if (program.isEmpty())
        return command + QStringLiteral(": not installed");
    const qint64 logBefore = QFileInfo(log).size();
    QProcess process;
    process.setStandardInputFile(QProcess::nullDevice());
    if (!output)
        process.setStandardOutputFile(log, QIODevice::Append);
    process.setStandardErrorFile(log, QIODevice::Append);
    process.start(program, arguments);
    if (!process.waitForFinished(kToolMilliseconds)) {
        const QString error = process.errorString();
        process.kill();
        process.waitForFinished();
        return command + QStringLiteral(": ") + error;
    }
    if (output)
        *output = QString::fromLocal8Bit(process.readAllStandardOutput()).trimmed();
    if (process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0)
        return {};
    QFile said(log);
    if (said.open(QIODevice::ReadOnly))
        said.seek(logBefore);
    return QStringLiteral("%1 exited with %2: %3")
        .arg(command)
        .arg(process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1)
        .arg(QString::fromLocal8Bit(said.readAll().trimmed().right(400)));
}

// Whether a file system other than its parent's is mounted at the folder. One
// that cannot be looked at (a FUSE driver that died) counts as mounted.
bool mountedAt(const QString& folder) {
    struct stat here {};
    struct stat parent {};
    if (::stat(QFile::encodeName(folder).constData(), &here) != 0)
        return errno != ENOENT;
    if (::stat(QFile::encodeName(QFileInfo(folder).path()).constData(), &parent) != 0)
        return true;
    return here.st_dev != parent.st_dev;
}

// Unmounts whatever is at the folder, lazily when it is busy; true once nothing is.
bool unmount(const QString& folder, const QString& log) {
    if (!mountedAt(folder))
        return true;
    if (runTool("umount", {folder}, log).isEmpty() && !mountedAt(folder))
        return true;
    runTool("umount", {"-l", folder}, log);
    return !mountedAt(folder);
}

// Takes down what the scratch folder holds: the mount, loop devices on its
// image, and then the folder itself. False, leaving the folder, when
// something stays mounted there.
bool takeDown(const QString& scratch) {
    const QString log = scratch + QStringLiteral("/log");
    if (!unmount(scratch + QStringLiteral("/mnt"), log))
        return false;
    // A loop device set up for the driver, and one that mount left after a lazy
    // unmount. A device still open is detached by the kernel once released.
    const QString image = scratch + QStringLiteral("/image");
    QString attached;
    if (QFile::exists(image) && runTool("losetup", {"-j", image}, log, &attached).isEmpty()) {
        for (const QString& line : attached.split(u'\n', Qt::SkipEmptyParts))
            runTool("losetup", {"-d", line.section(u':', 0, 0)}, log);
    }
    return QDir(scratch).removeRecursively();
}

// Scratch folders whose test program is gone (it crashed or was killed
// before its destructors ran).
void takeDownLeftovers() {
    static const QRegularExpression owned(QStringLiteral("^%1(\\d+)-").arg(kScratchPrefix));
    const QDir temporary(QDir::tempPath());
    for (const QString& name : temporary.entryList({kScratchPrefix + u'*'}, QDir::Dirs)) {
        const QRegularExpressionMatch match = owned.match(name);
        const pid_t owner = match.hasMatch() ? pid_t(match.captured(1).toInt()) : 0;
        if (owner > 0 && ::kill(owner, 0) != 0 && errno == ESRCH)
            takeDown(temporary.filePath(name));
    }
}

} // namespace

MountedFileSystem::MountedFileSystem(Kind kind, int mebibytes)
    : m_kind(kind) {
    static const bool leftoversTakenDown = (takeDownLeftovers(), true);
    (void)leftoversTakenDown;

    QTemporaryDir scratch(QDir::tempPath() + u'/' + kScratchPrefix + QString::number(::getpid()) +
                          QStringLiteral("-XXXXXX"));
    if (!scratch.isValid()) {
        m_failure = QStringLiteral("no scratch folder: ") + scratch.errorString();
        return;
    }
    // Removed by the destructor, and only once nothing is mounted in it.
    scratch.setAutoRemove(false);
    m_scratch = scratch.path();
    const QString image = m_scratch + QStringLiteral("/image");
    QFile file(image);
    if (!QDir(m_scratch).mkdir(QStringLiteral("mnt")) || !file.open(QIODevice::WriteOnly) ||
        !file.resize(qint64(mebibytes) << 20)) {
        m_failure = QStringLiteral("cannot make the image ") + image;
        return;
    }
    file.close();

    const Recipe& how = recipe(kind);
    const QStringList make = words(how.make);
    m_failure = runTool(make.first(), make.mid(1) << image, log());
    QString source = image;
    if (m_failure.isEmpty() && how.loopDevice)
        m_failure = runTool("losetup", {"-f", "--show", image}, log(), &source);
    if (m_failure.isEmpty()) {
        QStringList command = words(how.mount);
        command.replaceInStrings(QStringLiteral("%source"), source);
        command.replaceInStrings(QStringLiteral("%folder"), path());
        m_failure = runTool(command.first(), command.mid(1), log());
    }
    // A FUSE driver's command may return before the kernel shows its mount.
    for (int tries = 0; m_failure.isEmpty() && !mountedAt(path()); ++tries) {
        if (tries == kMountWaitTries)
            m_failure = QStringLiteral("nothing mounted at %1 after the command").arg(path());
        else
            QThread::msleep(kMountWaitMilliseconds);
    }
    m_mounted = m_failure.isEmpty();
}

MountedFileSystem::~MountedFileSystem() {
    if (!m_scratch.isEmpty() && !takeDown(m_scratch))
        ADD_FAILURE() << "cannot unmount or remove " << m_scratch.toStdString()
                      << ", left in place";
}

QString MountedFileSystem::name(Kind kind) {
    return QString::fromLatin1(recipe(kind).name);
}

bool MountedFileSystem::foldsCase(Kind kind) {
    return recipe(kind).foldsCase;
}

QString MountedFileSystem::unavailableReason(Kind kind) {
    static std::array<std::optional<QString>, 4> known;
    std::optional<QString>& reason = known[size_t(kind)];
    if (reason)
        return *reason;
    const Recipe& how = recipe(kind);
    QStringList tools{words(how.make).first(), words(how.mount).first(), "umount"};
    if (how.loopDevice)
        tools << QStringLiteral("losetup");
    if (::geteuid() != 0) {
        reason = QStringLiteral("mounting %1 needs root").arg(name(kind));
    } else if (how.fuse && !QFile::exists(QStringLiteral("/dev/fuse"))) {
        reason = QStringLiteral("mounting %1 needs /dev/fuse, which is missing").arg(name(kind));
    } else {
        for (const QString& tool : tools) {
            if (findTool(tool).isEmpty()) {
                reason = QStringLiteral("%1 is not installed (scripts/deps installs it)").arg(tool);
                return *reason;
            }
        }
        const MountedFileSystem trial(kind, kProbeMebibytes);
        reason =
            trial.isMounted()
                ? QString()
                : QStringLiteral("%1 cannot be mounted here: %2").arg(name(kind), trial.failure());
    }
    return *reason;
}

SmallTmpfs::SmallTmpfs(const QString& folder, const char* size)
    : m_folder(folder) {
    const QByteArray options = QByteArrayLiteral("size=") + size;
    if (::mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", 0, options.constData()) !=
        0)
        m_reason = QString::fromLocal8Bit(std::strerror(errno));
}

SmallTmpfs::~SmallTmpfs() {
    if (isMounted())
        ::umount2(QFile::encodeName(m_folder).constData(), MNT_DETACH);
}

} // namespace brassmoor::test
