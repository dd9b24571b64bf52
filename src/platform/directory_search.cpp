#include "directory_search.h"

#include "native_path.h"
#include "platform_error.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

bool EntryMatches(SearchMask mask, EntryKind kind, bool hidden, bool dotEntry) {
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

// Reads the folder with getdents64 into a buffer of its own: no stat of the
// folder on opening (as opendir makes) and the folder's descriptor at hand for
// the few entries that need one. The buffer is not cleared first: a walk opens
// tens of thousands of folders, and the kernel fills what is read.
struct DirectorySearch::Listing {
    static constexpr std::size_t kBufferSize = 32 * 1024;

    explicit Listing(int folderFd)
        : fd(folderFd)
        , buffer(takeBuffer()) {}
    ~Listing() {
        ::close(fd);
        spareBuffer() = std::move(buffer);
    }

    // One buffer is kept for the next listing of the thread, so a walk of
    // tens of thousands of folders does not allocate and free one each time.
    static std::unique_ptr<char[]>& spareBuffer() {
        thread_local std::unique_ptr<char[]> spare;
        return spare;
    }
    static std::unique_ptr<char[]> takeBuffer() {
        if (std::unique_ptr<char[]>& spare = spareBuffer())
            return std::move(spare);
        return std::make_unique_for_overwrite<char[]>(kBufferSize);
    }

    // The next raw entry, or null at the end; throws when reading fails.
    const dirent64* nextEntry() {
        if (pos >= end) {
            ssize_t got;
            do {
                got = ::getdents64(fd, buffer.get(), kBufferSize);
            } while (got < 0 && errno == EINTR);
            if (got < 0)
                throw PlatformError::fromErrno(errno);
            if (got == 0)
                return nullptr;
            pos = 0;
            end = static_cast<std::size_t>(got);
        }
        const auto* entry = reinterpret_cast<const dirent64*>(buffer.get() + pos);
        pos += entry->d_reclen;
        return entry;
    }

    int fd;
    std::unique_ptr<char[]> buffer;
    std::size_t pos = 0;
    std::size_t end = 0;
};

DirectorySearch::DirectorySearch(const QString& pathOrPattern, SearchMask mask)
    : m_mask(mask) {
    const qsizetype cut = pathOrPattern.lastIndexOf(kNativeSeparator);
    const QString folder = cut < 0 ? QString() : pathOrPattern.left(cut + 1);
    const QString lastPart = pathOrPattern.mid(cut + 1);

    if (!isWildcard(lastPart)) {
        struct stat st {};
        if (::stat(ToNativeBytes(pathOrPattern).constData(), &st) != 0)
            return;
        const QByteArray lastBytes = ToNativeBytes(lastPart);
        const bool dot = isDotEntry(lastBytes.constData());
        m_kind = kindOfMode(st.st_mode);
        m_exactIdentity = identityOfStat(st);
        m_exactVersion = VersionOfStat(st);
        if (EntryMatches(mask, m_kind, lastPart.startsWith(u'.'),
                         dot && m_kind == EntryKind::Folder)) {
            m_exactName = lastPart;
            m_exactBytes = lastBytes;
            m_exactPending = true;
        }
        return;
    }

    const QByteArray folderBytes = folder.isEmpty() ? QByteArray(".") : ToNativeBytes(folder);
    const int fd = ::open(folderBytes.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        if (error == ENOENT || error == ENOTDIR)
            return;
        throw PlatformError::fromErrno(error);
    }
    try {
        m_listing = std::make_unique<Listing>(fd);
    } catch (...) {
        ::close(fd); // the listing owns the descriptor only once it exists
        throw;
    }
}

DirectorySearch::~DirectorySearch() = default;

QString DirectorySearch::next() {
    if (!advance())
        return {};
    if (!m_lastName)
        return m_exactName;
    return NameFromNativeBytes(m_lastName, static_cast<qsizetype>(std::strlen(m_lastName)));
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
        const dirent64* entry;
        try {
            entry = m_listing->nextEntry();
        } catch (const PlatformError&) {
            m_listing.reset();
            throw;
        }
        if (!entry) {
            m_listing.reset();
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
            kind = ::fstatat(m_listing->fd, name, &st, 0) == 0 ? kindOfMode(st.st_mode)
                                                               : EntryKind::Special;
            break;
        }
        default:
            kind = EntryKind::Special;
        }
        if (!EntryMatches(m_mask, kind, name[0] == '.', dot))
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
        out += NameFromNativeBytes(m_lastName, size);
}

QByteArrayView DirectorySearch::rawName() const {
    if (!m_lastName)
        return m_exactBytes;
    return QByteArrayView(m_lastName, static_cast<qsizetype>(std::strlen(m_lastName)));
}

bool DirectorySearch::nameDecodes() const {
    if (!m_lastName)
        return true; // an exact path is a text the caller gave
    return IsDecodableName(m_lastName, static_cast<qsizetype>(std::strlen(m_lastName)));
}

std::optional<EntryIdentity> DirectorySearch::identity() const {
    if (m_exactIdentity)
        return m_exactIdentity;
    if (!m_lastName || !m_listing)
        return std::nullopt;
    struct stat st {};
    if (::fstatat(m_listing->fd, m_lastName, &st, 0) != 0)
        return std::nullopt;
    return identityOfStat(st);
}

std::optional<EntryIdentity> DirectorySearch::folderIdentity() const {
    struct stat st {};
    if (!m_listing || ::fstat(m_listing->fd, &st) != 0)
        return std::nullopt;
    return identityOfStat(st);
}

FileVersion VersionOfStat(const struct stat& st) {
    const auto ns = [](const struct timespec& t) {
        return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
    };
    return {identityOfStat(st), qint64(st.st_size), ns(st.st_mtim), ns(st.st_ctim),
            S_ISREG(st.st_mode)};
}

std::optional<EntryIdentity> IdentityOf(const QString& path) {
    struct stat st {};
    if (path.isEmpty() || ::stat(ToNativeBytes(path).constData(), &st) != 0)
        return std::nullopt;
    return identityOfStat(st);
}

QString FirstMatch(const QString& pathOrPattern, SearchMask mask) {
    DirectorySearch search(pathOrPattern, mask);
    return search.next();
}

} // namespace brassmoor
