#pragma once

#include "platform/ordered_work_ahead.h"
#include "platform/prepared_copy.h"

#include <QString>
#include <atomic>
#include <functional>
#include <memory>

namespace brassmoor {

// Copies the data of the entries ahead of the copy run's current one on a few
// worker threads, so that the disk and the second core work while the run
// decides and places entries in list order. Nothing is decided here: a copy
// made ahead has no name until the run places it, and the run checks at
// placement that the source is still the file that was copied (an earlier
// entry may have replaced it); a copy the run does not take vanishes.
//
// At most kFilesAhead entries and about kBytesAhead bytes are in flight, so a
// list of a million entries holds few descriptors and little memory. Large
// files are left to the run, which copies them in chunks while the window
// paints. The workers are those of OrderedWorkAhead (its worker count and
// order of work).
class CopyAhead {
public:
    static constexpr int kFilesAhead = 64;
    static constexpr long long kBytesAhead = 64LL << 20;
    static constexpr long long kLargestFile = 16LL << 20;

    // The workers copy into `folderPath`; `sourceOf(i)` gives entry i's source
    // (called on the run's thread only); each finished copy's write-back is
    // started with writeBack; they are placed in `way` (FileCopier::prepareFolder).
    // With no workers nothing is copied ahead. With hashSources each copy
    // comes with its source's hash (PreparedCopy::sourceHash), worked out on
    // the worker rather than on the run's thread.
    CopyAhead(const QString& folderPath, int entries, std::function<QString(int)> sourceOf,
              int workers, WriteBack* writeBack = nullptr,
              PlacementWay way = PlacementWay::UnnamedLink, bool hashSources = false);
    ~CopyAhead();
    CopyAhead(const CopyAhead&) = delete;
    CopyAhead& operator=(const CopyAhead&) = delete;

    // The copy made ahead for entry i, or none; while a worker is still at it,
    // waits, calling whileWaiting every few milliseconds. Then hands the
    // entries after i to the workers, as far as the window reaches.
    std::unique_ptr<PreparedCopy> take(int entry, const std::function<void()>& whileWaiting);

    // Whether copies are being made ahead (workers, and not stopped).
    bool isWorking() const { return m_ahead.isWorking(); }
    // Stops the workers and gives up every copy made ahead (and the room it
    // holds on the destination); the entries after are copied at their turn.
    void stop();

private:
    std::unique_ptr<PreparedCopy> prepare(const QString& source);
    void queueUpTo(int entry);

    std::function<QString(int)> m_sourceOf;
    int m_entries;
    int m_queuedUpTo = 0; // entries 1..m_queuedUpTo have been handed out
    std::unique_ptr<AheadFolder> m_folder;
    WriteBack* m_writeBack;
    bool m_hashSources;
    std::atomic<long long> m_bytesHeld = 0; // in finished copies not yet taken
    // Last, so that its workers stop before what they use goes.
    OrderedWorkAhead<std::unique_ptr<PreparedCopy>> m_ahead;
};

} // namespace brassmoor
