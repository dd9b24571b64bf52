#pragma once

#include <QByteArrayView>
#include <QString>
#include <QtGlobal>
#include <memory>
#include <optional>

struct stat;

namespace brassmoor {

// Which entries a directory search yields. The numbers are the attribute masks
// the program has always used; on Linux a name beginning with "." is hidden and
// anything that is neither a regular file nor a folder after following links
// (FIFO, socket, device, dangling link) is a system entry.
enum class SearchMask : int {
    Files = 0,            // ordinary files; no hidden or system files, no folders
    FilesAndFolders = 16, // Files plus visible folders; a listing also yields "." and ".."
    AllFiles = 6,         // ordinary, hidden and system files; no folders
    Everything = 22,      // every file and folder, hidden and system ones too, "." and ".."
};

// What an entry is after following links.
enum class EntryKind { File, Folder, Special };

// Device and inode of an entry after following links: two paths that lead to
// the same folder (through links or mounts) have the same identity.
struct EntryIdentity {
    quint64 device = 0;
    quint64 inode = 0;
    friend bool operator==(const EntryIdentity&, const EntryIdentity&) = default;
};

// An entry as it stands at one moment, after following links: a copy made of
// it earlier still stands for it while every field is the same.
struct FileVersion {
    EntryIdentity identity;
    qint64 size = 0;
    qint64 modifiedNs = 0;
    qint64 changedNs = 0;
    bool ordinary = false; // a regular file
    friend bool operator==(const FileVersion&, const FileVersion&) = default;
};

FileVersion VersionOfStat(const struct stat& st);

// Lists the entries of a folder that match a mask, one name at a time, in the
// file system's own order.
//
// The argument is either a folder followed by a pattern, or an exact path. Only
// "*" and "*.*" are wildcards (both match every name, with or without a dot), as
// is an empty last part: "/a/b/" lists b. Anything else names one entry
// literally, since "*" and "?" are ordinary characters in Linux names. Names that
// are not valid UTF-8 come back with "?" for each undecodable run of bytes.
//
// A folder that does not exist yields nothing; a folder that exists but cannot
// be read throws PlatformError. Every search keeps its own position.
class DirectorySearch {
public:
    DirectorySearch(const QString& pathOrPattern, SearchMask mask);
    ~DirectorySearch();
    DirectorySearch(const DirectorySearch&) = delete;
    DirectorySearch& operator=(const DirectorySearch&) = delete;

    // The next matching name (without its folder), or an empty text when there is
    // none left.
    QString next();

    // Moves to the next matching entry without decoding its name; false when
    // there is none left. appendName() and the other queries then describe it.
    bool advance();

    // Appends the current entry's name, decoded as next() decodes it, to `out`
    // (for callers that join many names to one folder).
    void appendName(QString& out) const;

    // The current entry's name as the file system gives it (for an exact-path
    // search, the UTF-8 of the name given). Valid until the search moves on.
    QByteArrayView rawName() const;

    // False when the current entry's name is not valid UTF-8, so its text holds
    // "?" for what could not be decoded and does not name the entry.
    bool nameDecodes() const;

    // The kind of the entry whose name next() returned last.
    EntryKind kind() const { return m_kind; }

    // The identity of the entry whose name next() returned last (one stat, so
    // callers ask only for the entries that need it); none when it cannot be
    // read or when next() has returned nothing.
    std::optional<EntryIdentity> identity() const;

    // For an exact-path search, the entry as the search found it (no further
    // lookup); none for a listing or when the path names nothing.
    std::optional<FileVersion> exactVersion() const { return m_exactVersion; }

    // The identity of the folder being listed; none for an exact-path search,
    // a folder that does not exist, or once the listing is exhausted.
    std::optional<EntryIdentity> folderIdentity() const;

private:
    struct Listing;
    std::unique_ptr<Listing> m_listing;
    QString m_exactName;
    bool m_exactPending = false;
    SearchMask m_mask;
    EntryKind m_kind = EntryKind::File;
    const char* m_lastName = nullptr; // points into the listing's current entry
    std::optional<EntryIdentity> m_exactIdentity;
    std::optional<FileVersion> m_exactVersion;
    QByteArray m_exactBytes;
};

// The identity of the entry a path names, after following links; none when it
// cannot be read.
std::optional<EntryIdentity> IdentityOf(const QString& path);

// The first name a search yields, or an empty text.
QString FirstMatch(const QString& pathOrPattern, SearchMask mask);

// True when a search with the given mask would yield an entry of this kind and name.
bool EntryMatches(SearchMask mask, EntryKind kind, bool hidden, bool dotEntry);

} // namespace brassmoor
