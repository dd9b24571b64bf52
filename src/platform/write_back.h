#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <sys/types.h>
#include <thread>

namespace brassmoor {

// Starts writing finished copies to the disk on a thread of its own, so that
// the flush at the end of a run has little left to do while the threads that
// copy never wait on the disk themselves (asking the kernel to write a range
// can block for as long as the disk's queue is full, and allocating the blocks
// of the data costs time too). The thread is woken for a few small files at a
// time (each wake-up costs two context switches) or for a large range; at most
// kMaxQueued ranges wait, beyond that a range is left to the flush.
//
// The chunks of a large copy are dropped from the page cache once written: the
// copy then cycles through a few chunks' worth of memory instead of filling the
// cache with its whole destination, which pushes out what the user works with
// and, on a virtual machine whose host takes back free memory, has every page
// fetched back from the host first (a 1 GiB copy took ten times as long).
class WriteBack {
public:
    static constexpr int kMaxQueued = 64;
    static constexpr int kFilesPerWake = 8;
    static constexpr off_t kLargeRange = off_t(1) << 20;

    WriteBack() = default;
    ~WriteBack();
    WriteBack(const WriteBack&) = delete;
    WriteBack& operator=(const WriteBack&) = delete;

    // Starts the write-back of `length` bytes of the file open as fd from
    // `offset` (0 for the rest of the file). The file may be closed at once.
    // Safe to call from any thread. With Drop::WhenWritten the range's pages
    // are given back once on the disk (for data nobody is about to read again).
    enum class Drop { Never, WhenWritten };
    void start(int fd, off_t offset = 0, off_t length = 0, Drop drop = Drop::Never);

    // Lets go of every file it holds open: the ranges still queued are left to
    // the kernel, and the batch in hand is waited for. A file the copier gave
    // up then frees its room on the disk at once.
    void release();

private:
    struct Range {
        int fd;
        off_t offset;
        off_t length;
        Drop drop;
    };

    static void writeOut(const Range& range);
    void run();

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_idle; // the thread went back to waiting
    std::deque<Range> m_queue;
    std::atomic<bool> m_stop = false; // also read between ranges, without the lock
    bool m_sleeping = false;          // the thread waits for m_wake
    std::thread m_thread;             // started with the first range
};

} // namespace brassmoor
