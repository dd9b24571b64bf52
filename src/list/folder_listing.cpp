#include "folder_listing.h"

#include "platform/native_path.h"
#include "platform/platform_error.h"

namespace brassmoor {

namespace {

// Thrown inside a worker's listing once the walk has gone, to drop it.
struct ListingDropped {};

// The entries of an opened folder, into `listing`.
void listEntries(DirectorySearch& search, const QString& folder, bool keepFiles,
                 const std::function<void()>& yield, FolderListing& listing) {
    for (unsigned entries = 1; search.advance(); ++entries) {
        // Asking every few entries is as good and spares a clock read per entry.
        if (entries % 16 == 0)
            yield();
        // The listing already knows what each entry is; only folders cost a stat.
        if (search.kind() != EntryKind::Folder) {
            // Most names are ASCII and go into the list's packed texts as they are.
            if (keepFiles && !listing.files.appendJoinedIfAscii(folder, search.rawName())) {
                QString path = folder;
                search.appendName(path);
                listing.files.append(path);
            }
            continue;
        }
        // "." and "..", hidden folders, and names the listing could not
        // represent (their text names no folder) are never entered.
        if (!search.nameDecodes())
            continue;
        QString name;
        search.appendName(name);
        if (name.startsWith(u'.'))
            continue;
        listing.subfolders.append(folder + name + kNativeSeparator);
    }
}

} // namespace

FolderListing ListFolder(const QString& folder, bool keepFiles,
                         const std::function<void()>& yield) {
    FolderListing listing;
    yield();
    DirectorySearch search(folder, SearchMask::Everything);
    // Read as the folder is opened: whether it was entered before is checked
    // on this, which spares a stat per subfolder.
    listing.identity = search.folderIdentity();
    try {
        listEntries(search, folder, keepFiles, yield, listing);
    } catch (const PlatformError&) {
        listing.failure = std::current_exception();
    }
    return listing;
}

FolderListingsAhead::FolderListingsAhead(int workers, bool keepFiles)
    : m_keepFiles(keepFiles)
    , m_ahead(workers, kFoldersAhead, WorkAheadOrder::FarthestFirst) {}

void FolderListingsAhead::add(std::size_t key, const QString& folder) {
    if (!m_ahead.isWorking())
        return;
    m_ahead.add(key, [this, folder](const std::atomic<bool>& stopping) {
        Listed listed;
        try {
            listed.listing = ListFolder(folder, m_keepFiles, [&] {
                if (stopping)
                    throw ListingDropped{};
            });
        } catch (const ListingDropped&) {
            // The walk has gone; nothing takes this.
        } catch (...) {
            listed.failure = std::current_exception();
        }
        return listed;
    });
}

FolderListing FolderListingsAhead::take(std::size_t key, const QString& folder, EventPump& pump) {
    std::optional<Listed> listed = m_ahead.take(key, [&] { pump.yield(); });
    if (!listed) {
        // No worker had it: listed here at once.
        return ListFolder(folder, m_keepFiles, [&] { pump.yield(); });
    }
    pump.yield();
    if (listed->failure)
        std::rethrow_exception(listed->failure);
    return std::move(listed->listing);
}

} // namespace brassmoor
