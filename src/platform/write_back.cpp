#include "write_back.h"

#include "batch_thread.h"

#include <fcntl.h>
#include <unistd.h>

namespace brassmoor {

WriteBack::~WriteBack() {
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_one();
    if (m_thread.joinable())
        m_thread.join();
    for (const Range& range : m_queue)
        ::close(range.fd);
}

void WriteBack::start(int fd, off_t offset, off_t length, Drop drop) {
    std::unique_lock lock(m_mutex);
    if (m_stop || m_queue.size() >= kMaxQueued)
        return;
    // A descriptor of its own keeps the file open until its write-back has
    // been started, whatever the copier does with its own meanwhile.
    const int own = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (own < 0)
        return;
    m_queue.push_back({own, offset, length, drop});
    if (!m_thread.joinable())
        m_thread = std::thread([this] { run(); });
    const bool wake = m_sleeping && (m_queue.size() >= kFilesPerWake || length >= kLargeRange);
    lock.unlock();
    if (wake)
        m_wake.notify_one();
}

void WriteBack::release() {
    std::unique_lock lock(m_mutex);
    for (const Range& range : m_queue)
        ::close(range.fd);
    m_queue.clear();
    if (m_thread.joinable())
        m_idle.wait(lock, [this] { return m_sleeping; });
}

void WriteBack::writeOut(const Range& range) {
    if (range.drop == Drop::Never) {
        ::sync_file_range(range.fd, range.offset, range.length, SYNC_FILE_RANGE_WRITE);
        return;
    }
    // Only clean pages can be dropped: wait for this range's writing.
    ::sync_file_range(range.fd, range.offset, range.length,
                      SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE |
                          SYNC_FILE_RANGE_WAIT_AFTER);
    ::posix_fadvise(range.fd, range.offset, range.length, POSIX_FADV_DONTNEED);
}

void WriteBack::run() {
    MarkThreadAsBatchWork();
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_sleeping = true;
        m_idle.notify_all();
        m_wake.wait(lock, [this] { return m_stop || !m_queue.empty(); });
        m_sleeping = false;
        if (m_stop)
            return;
        // Everything queued is taken at once, so that the copying threads
        // find the lock free while the ranges are written.
        std::deque<Range> ranges;
        ranges.swap(m_queue);
        lock.unlock();
        for (const Range& range : ranges) {
            // Waiting for a large range can take a while on a slow disk: once
            // stopped, the rest is left to the kernel, so closing the window
            // mid-run waits for one range at most.
            if (!m_stop)
                writeOut(range);
            ::close(range.fd);
        }
        lock.lock();
    }
}

} // namespace brassmoor
