#include "directory_search.h"

#include "native_path.h"
#include "platform_error.h"

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <sys/stat.h>

namespace brassmoor {

namespace {

bool isWildcard(const QString& lastPart) {
    return lastPart.isEmpty() || lastPart == u"*" || lastPart == u"*.*";
}

EntryKind kindOfMode(mode_t mode) {
    if (S_ISREG(mode))
        return EntryKind::File;
    if (S_ISDIR(mode))
        return EntryKind::Folder;
    return EntryKind::Special;
}

bool isDotEntry(const char* name) {
    return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

} // namespace

bool entryMatches(SearchMask mask, EntryKind kind, bool hidden, bool dotEntry) {
    if (dotEntry)
        return mask == SearchMask::FilesAndFolders;
    switch (mask) {
    case SearchMask::Files:
        return kind == EntryKind::File && !hidden;
    case SearchMask::FilesAndFolders:
        return kind != EntryKind::Special && !hidden;
    case SearchMask::AllFiles:
        return kind != EntryKind::Folder;
    }
    return false;
}

struct DirectorySearch::Listing {
    DIR* dir = nullptr;
    ~Listing() {
        if (dir)
            closedir(dir);
    }
};

DirectorySearch::DirectorySearch(const QString& pathOrPattern, SearchMask mask)
    : m_mask(mask) {
    const qsizetype cut = pathOrPattern.lastIndexOf(kNativeSeparator);
    const QString folder = cut < 0 ? QString() : pathOrPattern.left(cut + 1);
    const QString lastPart = pathOrPattern.mid(cut + 1);

    if (!isWildcard(lastPart)) {
        struct stat st {};
        if (::stat(toNativeBytes(pathOrPattern).constData(), &st) != 0)
            return;
        const QByteArray lastBytes = toNativeBytes(lastPart);
        const bool dot = isDotEntry(lastBytes.constData());
        m_kind = kindOfMode(st.st_mode);
        if (entryMatches(mask, m_kind, lastPart.startsWith(u'.'),
                         dot && m_kind == EntryKind::Folder)) {
            m_exactName = lastPart;
            m_exactPending = true;
        }
        return;
    }

    const QByteArray folderBytes = folder.isEmpty() ? QByteArray(".") : toNativeBytes(folder);
    DIR* dir = ::opendir(folderBytes.constData());
    if (!dir) {
        const int error = errno;
        if (error == ENOENT || error == ENOTDIR)
            return;
        throw PlatformError::fromErrno(error);
    }
    m_listing = std::make_unique<Listing>();
    m_listing->dir = dir;
}

DirectorySearch::~DirectorySearch() = default;

QString DirectorySearch::next() {
    if (m_exactPending) {
        m_exactPending = false;
        return m_exactName;
    }
    if (!m_listing)
        return {};
    for (;;) {
        errno = 0;
        const dirent* entry = ::readdir(m_listing->dir);
        if (!entry) {
            const int error = errno;
            m_listing.reset();
            if (error != 0)
                throw PlatformError::fromErrno(error);
            return {};
        }
        const char* name = entry->d_name;
        const bool dot = isDotEntry(name);
        EntryKind kind;
        switch (entry->d_type) {
        case DT_REG:
            kind = EntryKind::File;
            break;
        case DT_DIR:
            kind = EntryKind::Folder;
            break;
        case DT_LNK:
        case DT_UNKNOWN: {
            struct stat st {};
            kind = ::fstatat(dirfd(m_listing->dir), name, &st, 0) == 0 ? kindOfMode(st.st_mode)
                                                                       : EntryKind::Special;
            break;
        }
        default:
            kind = EntryKind::Special;
        }
        if (!entryMatches(m_mask, kind, name[0] == '.', dot))
            continue;
        m_kind = kind;
        return nameFromNativeBytes(name, static_cast<qsizetype>(std::strlen(name)));
    }
}

QString firstMatch(const QString& pathOrPattern, SearchMask mask) {
    DirectorySearch search(pathOrPattern, mask);
    return search.next();
}

} // namespace brassmoor
