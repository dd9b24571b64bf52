#include "empty_file.h"

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace brassmoor {

int CreateEmptyFile(int folderFd, const QByteArray& name) {
    // Learnt once for the process; EPERM and EINVAL may speak of the name
    // alone (fusefat refuses "?" with EPERM), so they only send this one
    // file the other way.
    static std::atomic<bool> mknodRefused = false;
    if (!mknodRefused) {
        if (::mknodat(folderFd, name.constData(), S_IFREG | 0600, 0) == 0)
            return 0;
        if (errno == ENOSYS || errno == EOPNOTSUPP)
            mknodRefused = true;
        else if (errno != EPERM && errno != EINVAL)
            return errno;
    }
    const int fd =
        ::openat(folderFd, name.constData(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0600);
    if (fd < 0)
        return errno;
    ::close(fd);
    return 0;
}

} // namespace brassmoor
