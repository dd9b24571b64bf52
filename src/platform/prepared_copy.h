#pragma once

#include "directory_search.h"
#include "file_content.h"
#include "staged_copy.h"
#include "write_back.h"

#include <QString>
#include <atomic>
#include <memory>
#include <optional>
#include <sys/stat.h>
#include <utility>

namespace brassmoor {

// The folder a run's copies are made ahead in, open for the whole run: its
// identity, the way its file system places copies and the process's
// file-creation mask are found out once, not per file.
class AheadFolder {
public:
    // Not open when the folder cannot be opened; the run then meets whatever
    // is wrong with it itself.
    explicit AheadFolder(const QString& path, PlacementWay way = PlacementWay::UnnamedLink);
    AheadFolder(const AheadFolder&) = delete;
    AheadFolder& operator=(const AheadFolder&) = delete;

    bool isOpen() const { return m_fd.isOpen(); }

private:
    friend class PreparedCopy;
    UniqueFd m_fd;
    PlacementWay m_way;
    std::pair<dev_t, ino_t> m_identity{};
    mode_t m_umask = 0777;
    // copy_file_range refused a source of another file system (EXDEV): the
    // copies go on by sendfile, without asking again.
    mutable std::atomic<bool> m_kernelCopyRefused = false;
};

// A complete copy of a source made ahead of its turn, on any thread, in a
// temporary file of the target folder: it has no final name until a copier
// places it, and goes away with its temporary if it is never placed.
class PreparedCopy {
public:
    ~PreparedCopy();
    PreparedCopy(const PreparedCopy&) = delete;
    PreparedCopy& operator=(const PreparedCopy&) = delete;

    long long size() const { return m_source.st_size; }
    // The hash of the bytes copied, when Prepare was asked for it.
    const std::optional<ContentHash>& sourceHash() const { return m_sourceHash; }

    // True while the source, as `now` found it at its turn, is still the very
    // file that was copied: the same entry, size and change and modification
    // times, still a regular file.
    bool standsFor(const std::optional<FileVersion>& now) const;

    // Copies the source into the open folder, carrying its bits and
    // modification time, and starts its write-back with writeBack (if given);
    // none when the source is not an ordinary file of at most maxBytes, or on
    // any failure: the entry's turn then copies it afresh and meets the
    // failure there. Safe to call from any thread. With hashSource the
    // source's bytes are hashed too, from the page cache the copy just filled.
    static std::unique_ptr<PreparedCopy> Prepare(const AheadFolder& folder, const QString& source,
                                                 long long maxBytes, WriteBack* writeBack = nullptr,
                                                 bool hashSource = false);

private:
    friend class FileCopier;
    explicit PreparedCopy(StagedCopy staged)
        : m_staged(std::move(staged)) {}

    StagedCopy m_staged;
    struct stat m_source {};          // the source as it was copied
    std::pair<dev_t, ino_t> m_folder; // the folder the copy lies in
    std::optional<ContentHash> m_sourceHash;
};

// True for the answers of a file system that cannot keep permission bits or
// times (fusefat): the copy is made without them, as FAT holds none.
bool CannotKeepAttributes(int error);

// The process's file-creation mask, read without changing it for a moment
// (as umask() would) where the kernel tells it; 0777 when unknown.
mode_t CurrentUmask();

} // namespace brassmoor
