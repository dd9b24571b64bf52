#include "folder_walk.h"

#include "list/folder_listing.h"
#include "platform/directory_search.h"
#include "platform/native_path.h"
#include "report/handler_identities.h"
#include "report/trap.h"

namespace brassmoor {

namespace {

// The folders entered in one walk, by device and inode: an open-addressing
// table, as a walk enters each of tens of thousands of folders once.
class EnteredFolders {
public:
    EnteredFolders()
        : m_slots(1024) {}

    // True the first time a folder is seen; a folder whose identity cannot be
    // read is let through (it will simply list as nothing).
    bool enter(const std::optional<EntryIdentity>& id) {
        if (!id)
            return true;
        if (2 * (m_used + 1) > m_slots.size())
            grow();
        if (!insert(*id))
            return false;
        ++m_used;
        return true;
    }

private:
    struct Slot {
        EntryIdentity id;
        bool used = false;
    };

    bool insert(const EntryIdentity& id) {
        const std::size_t mask = m_slots.size() - 1;
        for (std::size_t i = hash(id) & mask;; i = (i + 1) & mask) {
            if (!m_slots[i].used) {
                m_slots[i] = {id, true};
                return true;
            }
            if (m_slots[i].id == id)
                return false;
        }
    }

    void grow() {
        std::vector<Slot> old(m_slots.size() * 2);
        old.swap(m_slots);
        for (const Slot& slot : old) {
            if (slot.used)
                insert(slot.id);
        }
    }

    static std::size_t hash(const EntryIdentity& id) {
        return std::size_t(
            (id.inode ^ (id.device << 32 | id.device >> 32)) * 0x9E3779B97F4A7C15ULL >> 16);
    }

    std::vector<Slot> m_slots; // a power of two, at most half used
    std::size_t m_used = 0;
};

struct QueuedFolder {
    WalkedFolder folder;
    bool start = false;
};

// The one breadth-first walk behind GetSubFolders and WalkFolderTree. The
// order in which folders are listed is the order of the result, so the result
// itself serves as the queue: the starting folders, then every level in turn.
// A folder is checked against those entered when it is opened; the first path
// to reach it comes first in the queue, so it is the one kept. Without
// `recurse` the first level is checked but not listed. The workers list the
// queued folders ahead; every decision is taken here, in the queue's order, so
// the result is the same with or without them.
std::vector<QueuedFolder> walkBreadthFirst(const QStringList& starts, bool recurse, bool keepFiles,
                                           int workers, EventPump& pump) {
    EnteredFolders entered;
    FolderListingsAhead ahead(recurse ? workers : 0, keepFiles);
    std::vector<QueuedFolder> queue;
    queue.reserve(starts.size());
    for (const QString& start : starts) {
        ahead.add(queue.size(), start);
        queue.push_back({{start, std::nullopt}, true});
    }
    std::size_t kept = 0;
    for (std::size_t i = 0; i < queue.size(); ++i) {
        const bool list = queue[i].start || recurse;
        if (list) {
            FolderListing listing = ahead.take(i, queue[i].folder.path, pump);
            if (!entered.enter(listing.identity))
                continue;
            if (listing.failure)
                std::rethrow_exception(listing.failure);
            if (keepFiles)
                queue[i].folder.filePaths = std::move(listing.files);
            for (QString& subfolder : listing.subfolders) {
                if (recurse)
                    ahead.add(queue.size(), subfolder);
                queue.push_back({{std::move(subfolder), std::nullopt}, false});
            }
        } else if (!entered.enter(IdentityOf(queue[i].folder.path))) {
            continue;
        }
        if (kept != i)
            queue[kept] = std::move(queue[i]);
        ++kept;
    }
    queue.resize(kept);
    return queue;
}

} // namespace

void GetSubFolders(QStringList& folders, bool recurse, EventPump& pump, int listers) {
    // Nothing reaches `folders` until the whole walk is done, so a failure
    // leaves it as it was.
    std::vector<QueuedFolder> walked = walkBreadthFirst(folders, recurse, false, listers, pump);
    folders.reserve(folders.size() + qsizetype(walked.size()));
    for (QueuedFolder& found : walked) {
        if (found.start)
            continue;
        pump.yield();
        folders.append(std::move(found.folder.path));
    }
}

std::vector<WalkedFolder> WalkFolderTree(const QString& folder, EventPump& pump, int listers) {
    std::vector<QueuedFolder> queue = walkBreadthFirst({folder}, true, true, listers, pump);
    std::vector<WalkedFolder> walked;
    walked.reserve(queue.size());
    for (QueuedFolder& queued : queue)
        walked.push_back(std::move(queued.folder));
    return walked;
}

QStringList GetFiles(const QString& folder, const QString& pattern, UiService& ui) {
    Trap trap(ui, handler_identity::GetFiles);
    QStringList names;
    QString path = folder;
    std::optional<DirectorySearch> search;
    QString name;

    trap.step(100, [&] { names.reserve(100); });
    trap.step(102, [&] {
        if (!path.endsWith(kNativeSeparator))
            path += kNativeSeparator;
    });
    trap.step(104, [&] {
        search.emplace(path + pattern, SearchMask::AllFiles);
        name = search->next();
    });
    while (!name.isEmpty()) {
        // The list grows geometrically, so a huge folder is not copied over and
        // over as fixed-size growth would.
        trap.step(114, [&] { names.append(name); });
        trap.step(116, [&] {
            // A listing that fails part-way ends here rather than storing the
            // last name again.
            name.clear();
            name = search->next();
        });
    }
    return names;
}

} // namespace brassmoor
