/*
 * Answers attribute, time and existence questions about a path with stat, turning every failure
 * into PlatformError. QueryAttributes and LastModified both go through statOrThrow, which follows
 * links; FileExists is LastModified with any PlatformError turned into false.
 */
#include "file_attributes.h"

#include "native_path.h"
#include "platform_error.h"

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace brassmoor {

namespace {

struct stat statOrThrow(const QString& path) {
    struct stat st {};
    // An empty path is refused as missing before stat is asked.
    if (path.isEmpty())
        throw PlatformError::fromErrno(ENOENT);
    if (::stat(ToNativeBytes(path).constData(), &st) != 0)
        throw PlatformError::fromErrno(errno);
    return st;
}

QString lastNamePart(const QString& path) {
    QString trimmed = path;
    // Trailing separators are dropped so that "a/b/" names b; a lone "/" stays, which gives an
    // empty name.
    while (trimmed.size() > 1 && trimmed.endsWith(kNativeSeparator))
        trimmed.chop(1);
    return trimmed.mid(trimmed.lastIndexOf(kNativeSeparator) + 1);
}

} // namespace

FileAttributes QueryAttributes(const QString& path) {
    const struct stat st = statOrThrow(path);
    FileAttributes attributes;
    attributes.folder = S_ISDIR(st.st_mode);
    attributes.system = !S_ISDIR(st.st_mode) && !S_ISREG(st.st_mode);
    const QString name = lastNamePart(path);
    attributes.hidden = name.startsWith(u'.') && name != u"." && name != u"..";
    attributes.readOnly = ::access(ToNativeBytes(path).constData(), W_OK) != 0;
    return attributes;
}

QDateTime LastModified(const QString& path) {
    if (path.endsWith(kNativeSeparator))
        throw PlatformError::fromErrno(ENOENT);
    const struct stat st = statOrThrow(path);
    // Nanoseconds are cut to whole milliseconds: 5 s and 999999999 ns give 5999 ms.
    const qint64 msecs = qint64(st.st_mtim.tv_sec) * 1000 + qint64(st.st_mtim.tv_nsec) / 1000000;
    return QDateTime::fromMSecsSinceEpoch(msecs);
}

bool FileExists(const QString& path) {
    try {
        LastModified(path);
        return true;
    } catch (const PlatformError&) {
        return false;
    }
}

} // namespace brassmoor
