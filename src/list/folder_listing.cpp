#include "folder_listing.h"

#include "platform/native_path.h"
#include "platform/platform_error.h"

#include <algorithm>
#include <chrono>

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

int FolderListingsAhead::WorkersForThisMachine() {
    // The walk's own thread lists too, so one core is its.
    const unsigned cores = std::thread::hardware_concurrency();
    return int(std::clamp(cores, 1u, 4u)) - 1;
}

FolderListingsAhead::FolderListingsAhead(int workers, bool keepFiles)
    : m_keepFiles(keepFiles) {
    for (int i = 0; i < workers; ++i)
        m_workers.emplace_back([this] { work(); });
}

FolderListingsAhead::~FolderListingsAhead() {
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_all();
    for (std::thread& worker : m_workers)
        worker.join();
}

void FolderListingsAhead::add(std::size_t key, const QString& folder) {
    if (m_workers.empty())
        return;
    {
        std::lock_guard lock(m_mutex);
        m_jobs.emplace(key, Job{folder, State::Queued, {}, {}});
        m_queue.push_back(key);
    }
    m_wake.notify_one();
}

void FolderListingsAhead::work() {
    const auto stopWhenDropped = [this] {
        if (m_stop)
            throw ListingDropped{};
    };
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return m_stop || !m_queue.empty(); });
        if (m_stop)
            return;
        // From the far end: the walk itself lists from the near end, so the
        // two rarely meet at one folder and neither waits for the other.
        const std::size_t key = m_queue.back();
        m_queue.pop_back();
        Job& job = m_jobs.at(key);
        job.state = State::Working;
        const QString folder = job.folder;
        lock.unlock();
        FolderListing listing;
        std::exception_ptr failure;
        try {
            listing = ListFolder(folder, m_keepFiles, stopWhenDropped);
        } catch (const ListingDropped&) {
            return;
        } catch (...) {
            failure = std::current_exception();
        }
        lock.lock();
        Job& done = m_jobs.at(key);
        done.listing = std::move(listing);
        done.failure = failure;
        done.state = State::Done;
        if (key == m_awaited)
            m_finished.notify_one();
    }
}

FolderListing FolderListingsAhead::take(std::size_t key, const QString& folder, EventPump& pump) {
    std::unique_lock lock(m_mutex);
    const auto found = m_jobs.find(key);
    if (found == m_jobs.end() || found->second.state == State::Queued) {
        // No worker has it: listed here at once.
        if (found != m_jobs.end()) {
            // The queue's keys rise, and the walk's turn is nearly always its front.
            m_queue.erase(std::lower_bound(m_queue.begin(), m_queue.end(), key));
            m_jobs.erase(found);
        }
        lock.unlock();
        return ListFolder(folder, m_keepFiles, [&] { pump.yield(); });
    }
    Job& job = found->second;
    m_awaited = key;
    while (job.state != State::Done) {
        m_finished.wait_for(lock, std::chrono::milliseconds(10));
        if (job.state != State::Done) {
            lock.unlock();
            pump.yield();
            lock.lock();
        }
    }
    m_awaited.reset();
    FolderListing listing = std::move(job.listing);
    const std::exception_ptr failure = job.failure;
    m_jobs.erase(found);
    lock.unlock();
    pump.yield();
    if (failure)
        std::rethrow_exception(failure);
    return listing;
}

} // namespace brassmoor
