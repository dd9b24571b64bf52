#include "copy_ahead.h"

#include "platform/batch_thread.h"

#include <chrono>

namespace brassmoor {

int CopyAhead::WorkersForThisMachine() {
    const unsigned cores = std::thread::hardware_concurrency();
    return int(std::clamp(cores, 1u, 4u));
}

CopyAhead::CopyAhead(const QString& folderPath, int entries, std::function<QString(int)> sourceOf,
                     int workers, WriteBack* writeBack, PlacementWay way, bool hashSources)
    : m_sourceOf(std::move(sourceOf))
    , m_entries(entries)
    , m_writeBack(writeBack)
    , m_hashSources(hashSources) {
    if (workers <= 0)
        return;
    m_folder = std::make_unique<AheadFolder>(folderPath, way);
    if (!m_folder->isOpen())
        return; // the run meets whatever is wrong with the folder itself
    for (int i = 0; i < workers; ++i)
        m_workers.emplace_back([this] { work(); });
}

CopyAhead::~CopyAhead() {
    stop();
}

void CopyAhead::stop() {
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_all();
    for (std::thread& worker : m_workers)
        worker.join();
    m_workers.clear();
    m_jobs.clear();
    m_queue.clear();
    m_bytesHeld = 0;
}

void CopyAhead::work() {
    MarkThreadAsBatchWork();
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return m_stop || !m_queue.empty(); });
        if (m_stop)
            return;
        const int entry = m_queue.front();
        m_queue.pop_front();
        Job& job = m_jobs.at(entry);
        job.state = State::Working;
        // Past the byte budget the entry is left to the run.
        const long long room = kBytesAhead - m_bytesHeld;
        const QString source = job.source;
        lock.unlock();
        std::unique_ptr<PreparedCopy> copy;
        if (room > 0)
            copy = PreparedCopy::Prepare(*m_folder, source, std::min(room, kLargestFile),
                                         m_writeBack, m_hashSources);
        lock.lock();
        Job& done = m_jobs.at(entry);
        if (copy)
            m_bytesHeld += copy->size();
        done.copy = std::move(copy);
        done.state = State::Done;
        // Only the run waits here, and only for the entry whose turn it is.
        if (entry == m_awaited)
            m_finished.notify_one();
    }
}

void CopyAhead::queueUpTo(int entry) {
    if (m_workers.empty())
        return;
    entry = std::min(entry, m_entries);
    const int first = m_queuedUpTo + 1;
    const int queued = entry - m_queuedUpTo;
    if (queued <= 0)
        return;
    // The sources are read before the lock is taken, and the jobs go in under
    // one lock: the workers are not held up once per entry.
    std::vector<QString> sources;
    sources.reserve(size_t(queued));
    for (int i = first; i <= entry; ++i)
        sources.push_back(m_sourceOf(i));
    {
        std::lock_guard lock(m_mutex);
        for (int i = first; i <= entry; ++i) {
            m_jobs[i].source = std::move(sources[size_t(i - first)]);
            m_queue.push_back(i);
        }
    }
    m_queuedUpTo = entry;
    // One worker per job: waking them all would send the rest back to sleep.
    if (queued == 1)
        m_wake.notify_one();
    else if (queued > 1)
        m_wake.notify_all();
}

std::unique_ptr<PreparedCopy> CopyAhead::take(int entry,
                                              const std::function<void()>& whileWaiting) {
    std::unique_ptr<PreparedCopy> copy;
    {
        std::unique_lock lock(m_mutex);
        if (const auto found = m_jobs.find(entry); found != m_jobs.end()) {
            Job& job = found->second;
            if (job.state == State::Queued) {
                // No worker has it yet: the run copies it itself at once.
                std::erase(m_queue, entry);
            } else {
                m_awaited = entry;
                while (job.state != State::Done) {
                    m_finished.wait_for(lock, std::chrono::milliseconds(10));
                    if (job.state != State::Done && whileWaiting) {
                        lock.unlock();
                        whileWaiting();
                        lock.lock();
                    }
                }
                m_awaited = 0;
                copy = std::move(job.copy);
                if (copy)
                    m_bytesHeld -= copy->size();
            }
            m_jobs.erase(found);
        }
    }
    // Refilled half a window at a time: the workers are woken once for many
    // entries rather than once for each.
    if (m_queuedUpTo - entry <= kFilesAhead / 2)
        queueUpTo(entry + kFilesAhead);
    return copy;
}

} // namespace brassmoor
