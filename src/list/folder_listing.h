#pragma once

#include "list/entry_store.h"
#include "platform/directory_search.h"
#include "platform/event_pump.h"
#include "platform/ordered_work_ahead.h"

#include <QString>
#include <QStringList>
#include <exception>
#include <functional>
#include <optional>

namespace brassmoor {

// What one listing of a folder (a path ending in the separator) found.
struct FolderListing {
    // The folder's identity as it was opened, so that a walk can tell a folder
    // reached a second time; none when it could not be read.
    std::optional<EntryIdentity> identity;
    // Its walkable subfolders, each ending in the separator, in listing order.
    QStringList subfolders;
    // With files kept: the path of each of its files, in listing order.
    EntryStore files;
    // Set when the folder was opened but failed part-way; what was listed
    // until then is kept. The walk throws it unless it skips the folder.
    std::exception_ptr failure;
};

// Lists `folder` once: its subfolders, except "." and "..", hidden ones and
// names the listing cannot represent, and with `keepFiles` the paths of every
// file, hidden and special ones too. `yield` is called now and then while it
// lists. A folder that cannot be opened throws PlatformError; one that fails
// part-way has the failure in its listing.
FolderListing ListFolder(const QString& folder, bool keepFiles, const std::function<void()>& yield);

// Lists the folders of a walk ahead of the one whose turn it is, on a few
// worker threads, so that the second core reads folders too. Nothing is
// decided here: the walk takes each listing in its own order and decides as
// it would had it listed the folder itself. A listing's failure reaches the
// walk only when it takes that folder. The workers are those of
// OrderedWorkAhead, taking the folders from the far end: the walk lists the
// near ones itself as fast as a worker would, so waiting for a worker at its
// turn (the near end first) made the walk of the tree corpus 1.4 times slower.
class FolderListingsAhead {
public:
    // Listings made and not yet taken are held; this many at most. The workers
    // list from the far end, so a window narrower than a level of the tree
    // stops them until the walk comes near; the listings all go into the
    // walk's result anyway.
    static constexpr std::size_t kFoldersAhead = 65536;

    // With no workers, every folder is listed when it is taken.
    FolderListingsAhead(int workers, bool keepFiles);
    FolderListingsAhead(const FolderListingsAhead&) = delete;
    FolderListingsAhead& operator=(const FolderListingsAhead&) = delete;

    // Hands a folder the walk will take later to the workers; keys rise in the
    // order the walk takes them.
    void add(std::size_t key, const QString& folder);

    // The listing of the folder added under `key`: lists it here (yielding to
    // the pump as it goes) unless a worker has it, in which case it waits for
    // it while the pump runs. Throws what the listing threw.
    FolderListing take(std::size_t key, const QString& folder, EventPump& pump);

private:
    // What a worker made of one folder: its listing, or what listing it threw.
    struct Listed {
        FolderListing listing;
        std::exception_ptr failure;
    };

    bool m_keepFiles;
    // Last, so that its workers stop before what they use goes.
    OrderedWorkAhead<Listed> m_ahead;
};

} // namespace brassmoor
