#include "directory_search.h"

#include "native_path.h"
#include "platform_error.h"

#include <algorithm>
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

EntryIdentity identityOfStat(const struct stat& st) {
    return {static_cast<quint64>(st.st_dev), static_cast<quint64>(st.st_ino)};
}

bool isDotEntry(const char* name) {
    return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

} // namespace

bool entryMatches(SearchMask mask, EntryKind kind, bool hidden, bool dotEntry) {
    if (dotEntry)
        return mask == SearchMask::FilesAndFolders || mask == SearchMask::Everything;
    switch (mask) {
    case SearchMask::Files:
        return kind == EntryKind::File && !hidden;
    case SearchMask::FilesAndFolders:
        return kind != EntryKind::Special && !hidden;
    case SearchMask::AllFiles:
        return kind != EntryKind::Folder;
    case SearchMask::Everything:
        return true;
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
        m_exactIdentity = identityOfStat(st);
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
    if (!advance())
        return {};
    if (!m_lastName)
        return m_exactName;
    return nameFromNativeBytes(m_lastName, static_cast<qsizetype>(std::strlen(m_lastName)));
}

bool DirectorySearch::advance() {
    m_lastName = nullptr;
    if (m_exactPending) {
        m_exactPending = false;
        return true;
    }
    m_exactIdentity.reset();
    m_exactName.clear();
    if (!m_listing)
        return false;
    for (;;) {
        errno = 0;
        const dirent* entry = ::readdir(m_listing->dir);
        if (!entry) {
            const int error = errno;
            m_listing.reset();
            if (error != 0)
                throw PlatformError::fromErrno(error);
            return false;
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
        m_lastName = name;
        return true;
    }
}

void DirectorySearch::appendName(QString& out) const {
    if (!m_lastName) {
        out += m_exactName;
        return;
    }
    const auto size = static_cast<qsizetype>(std::strlen(m_lastName));
    // No more room than the name needs (a byte never gives more than one UTF-16
    // unit): a big walk keeps hundreds of thousands of these texts.
    out.reserve(out.size() + size);
    // Most names are plain ASCII: join them without a text of their own.
    const bool ascii = std::all_of(m_lastName, m_lastName + size,
                                   [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    if (ascii)
        out += QLatin1StringView(m_lastName, size);
    else
        out += nameFromNativeBytes(m_lastName, size);
}

std::optional<EntryIdentity> DirectorySearch::identity() const {
    if (m_exactIdentity)
        return m_exactIdentity;
    if (!m_lastName || !m_listing)
        return std::nullopt;
    struct stat st {};
    if (::fstatat(dirfd(m_listing->dir), m_lastName, &st, 0) != 0)
        return std::nullopt;
    return identityOfStat(st);
}

std::optional<EntryIdentity> identityOf(const QString& path) {
    struct stat st {};
    if (path.isEmpty() || ::stat(toNativeBytes(path).constData(), &st) != 0)
        return std::nullopt;
    return identityOfStat(st);
}

QString firstMatch(const QString& pathOrPattern, SearchMask mask) {
    DirectorySearch search(pathOrPattern, mask);
    return search.next();
}

} // namespace brassmoor
