/*
 * Builds and removes the TooDeepFolder chain by holding a descriptor on one level and acting on
 * the next level by its relative name. This way no call ever passes the whole over-long path. The
 * constructor walks downward, putting a file.txt in each level before creating the next folder.
 * The destructor reopens from the top once per depth, deepest first, since no descriptors are kept
 * between calls.
 */
#include "too_deep_folder.h"

#include <QFile>
#include <fcntl.h>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace brassmoor::test {

namespace {

int openFolder(int at, const QByteArray& name) {
    const int fd = ::openat(at, name.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        throw std::runtime_error("cannot open " + name.toStdString());
    return fd;
}

} // namespace

QString TooDeepFolder::levelName(int level) {
    // Level 3 gives 250 copies of 'd'. Names repeat every 26 levels, which does no harm because
    // each repeat lives in a different parent.
    return QString(250, QChar(u'a' + level % 26));
}

TooDeepFolder::TooDeepFolder(const QString& parent, int levels)
    : m_path(parent + QStringLiteral("/too-deep"))
    , m_levels(levels) {
    if (::mkdir(QFile::encodeName(m_path).constData(), 0755) != 0)
        throw std::runtime_error("cannot create the chain");
    int fd = openFolder(AT_FDCWD, QFile::encodeName(m_path));
    for (int level = 0; level < levels; ++level) {
        const QByteArray name = levelName(level).toLatin1();
        const int file = ::openat(fd, "file.txt", O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
        if (file >= 0)
            ::close(file);
        if (::mkdirat(fd, name.constData(), 0755) != 0)
            throw std::runtime_error("cannot create a level");
        // The next level is opened before the current descriptor is closed, so at most two are
        // held at a time.
        const int next = openFolder(fd, name);
        ::close(fd);
        fd = next;
    }
    ::close(fd);
}

TooDeepFolder::~TooDeepFolder() {
    // Bottom up: open down to each level's parent, empty the level, remove it.
    for (int depth = m_levels; depth >= 0; --depth) {
        int fd = ::open(QFile::encodeName(m_path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        for (int level = 0; level < depth && fd >= 0; ++level) {
            const int next = ::openat(fd, levelName(level).toLatin1().constData(),
                                      O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            ::close(fd);
            fd = next;
        }
        // A depth that cannot be reached is skipped, and the levels above it are still emptied.
        if (fd < 0)
            continue;
        ::unlinkat(fd, "file.txt", 0);
        // At the greatest depth the reached folder is the deepest one, which has no child folder
        // to remove.
        if (depth < m_levels)
            ::unlinkat(fd, levelName(depth).toLatin1().constData(), AT_REMOVEDIR);
        ::close(fd);
    }
    ::rmdir(QFile::encodeName(m_path).constData());
}

} // namespace brassmoor::test
