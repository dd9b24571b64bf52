/*
 * Asks the file system afresh on each call about a path: what a copy would meet there (links not
 * followed), the version it leads to, and whether it is empty.
 */
#include "path_lookup.h"

#include "native_path.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace brassmoor {

TargetState LookAtTarget(const QString& path) {
    TargetState state;
    struct stat st {};
    const QByteArray native = ToNativeBytes(path);
    // A failed lstat, whatever the reason, leaves the occupant as None.
    if (::lstat(native.constData(), &st) != 0)
        return state;
    state.identity = {quint64(st.st_dev), quint64(st.st_ino)};
    if (S_ISDIR(st.st_mode)) {
        state.occupant = Occupant::Folder;
    } else if (S_ISREG(st.st_mode) || S_ISLNK(st.st_mode)) {
        state.occupant = Occupant::FileOrLink;
        // AT_EACCESS checks write access as the effective user, the one the copier writes as.
        state.readOnly = S_ISREG(st.st_mode) &&
                         ((st.st_mode & 0222) == 0 ||
                          ::faccessat(AT_FDCWD, native.constData(), W_OK, AT_EACCESS) != 0);
    } else {
        state.occupant = Occupant::Special;
    }
    return state;
}

std::optional<FileVersion> VersionAt(const QString& path) {
    struct stat st {};
    if (::stat(ToNativeBytes(path).constData(), &st) != 0)
        return std::nullopt;
    return VersionOfStat(st);
}

bool NothingAt(const QString& path) {
    struct stat st {};
    // Any other failure, such as EACCES, counts as something being there.
    return ::stat(ToNativeBytes(path).constData(), &st) != 0 && errno == ENOENT;
}

} // namespace brassmoor
