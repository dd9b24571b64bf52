#pragma once

#include "platform/batch_thread.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

namespace brassmoor {

// The number of workers for work done ahead of a caller: one per core, at
// least one and at most four. The caller waits for a job a worker has, and does
// one no worker has started itself, so it needs no core of its own; past four
// the disk, not the cores, sets the pace.
int WorkAheadWorkers();

// Which queued job a free worker takes.
enum class WorkAheadOrder {
    // The lowest key: the caller waits for the workers' results in turn
    // (copies made ahead, whose results the run places one after another).
    NearestFirst,
    // The highest key: the caller does the near jobs itself and the workers
    // meet it from the far end, so neither waits for the other (a folder walk,
    // where the caller lists as fast as a worker).
    FarthestFirst,
};

// Jobs done ahead on a few worker threads, whose results one caller takes in
// the order of their keys. Nothing is decided on the workers: the caller takes
// each job's result at its turn, or, when no worker has started the job yet,
// gets nothing and does the work itself at once rather than wait.
//
// The workers take the queued jobs in `order`, and start no job while `window`
// jobs are started and not yet taken, so results held for the caller stay
// bounded. They run as batch work (MarkThreadAsBatchWork): a waking window
// thread never waits out their time slice. stop() drops every job not taken
// and every result with it.
template <typename Result> class OrderedWorkAhead {
public:
    // A job; `stopping` turns true once its result will be dropped, so a long
    // job may give up early (whatever it then returns or throws is dropped).
    using Work = std::function<Result(const std::atomic<bool>& stopping)>;

    // With no workers nothing is done ahead: add() drops its jobs.
    OrderedWorkAhead(int workers, std::size_t window,
                     WorkAheadOrder order = WorkAheadOrder::NearestFirst)
        : m_window(std::max<std::size_t>(window, 1))
        , m_order(order) {
        for (int i = 0; i < workers; ++i)
            m_workers.emplace_back([this] { work(); });
    }
    ~OrderedWorkAhead() { stop(); }
    OrderedWorkAhead(const OrderedWorkAhead&) = delete;
    OrderedWorkAhead& operator=(const OrderedWorkAhead&) = delete;

    // Whether jobs are done ahead (workers, and not stopped).
    bool isWorking() const { return !m_workers.empty(); }

    // Hands jobs to the workers under one lock; keys rise across all calls.
    void add(std::vector<std::pair<std::size_t, Work>> jobs) {
        if (m_workers.empty() || jobs.empty())
            return;
        {
            std::lock_guard lock(m_mutex);
            for (auto& [key, work] : jobs) {
                m_jobs[key].work = std::move(work);
                m_queue.push_back(key);
            }
        }
        // One worker per job: waking them all would send the rest back to sleep.
        if (jobs.size() == 1)
            m_wake.notify_one();
        else
            m_wake.notify_all();
    }
    void add(std::size_t key, Work work) {
        std::vector<std::pair<std::size_t, Work>> jobs;
        jobs.emplace_back(key, std::move(work));
        add(std::move(jobs));
    }

    // The result of the job added under `key`; none when there is no such job
    // or no worker has started it (it is then dropped, for the caller to do).
    // While a worker is at it, waits, calling whileWaiting every few
    // milliseconds. Throws what the job threw.
    std::optional<Result> take(std::size_t key, const std::function<void()>& whileWaiting) {
        std::unique_lock lock(m_mutex);
        const auto found = m_jobs.find(key);
        if (found == m_jobs.end())
            return std::nullopt;
        Job& job = found->second;
        if (job.state == State::Queued) {
            // The queue's keys rise, and the caller's turn is nearly always its front.
            m_queue.erase(std::lower_bound(m_queue.begin(), m_queue.end(), key));
            m_jobs.erase(found);
            return std::nullopt;
        }
        m_awaited = key;
        while (job.state != State::Done) {
            m_finished.wait_for(lock, std::chrono::milliseconds(10));
            if (job.state != State::Done && whileWaiting) {
                lock.unlock();
                try {
                    whileWaiting();
                } catch (...) {
                    lock.lock();
                    m_awaited.reset();
                    throw;
                }
                lock.lock();
            }
        }
        m_awaited.reset();
        std::optional<Result> result = std::move(job.result);
        const std::exception_ptr failure = job.failure;
        m_jobs.erase(found);
        // A place in the window is free again.
        if (m_started-- == m_window && !m_queue.empty())
            m_wake.notify_one();
        lock.unlock();
        if (failure)
            std::rethrow_exception(failure);
        return result;
    }

    // Stops the workers (a job under way runs to its end, or gives up when it
    // watches `stopping`) and drops every job not taken, with its result.
    void stop() {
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
        m_started = 0;
    }

private:
    enum class State { Queued, Working, Done };
    struct Job {
        Work work;
        State state = State::Queued;
        std::optional<Result> result;
        std::exception_ptr failure;
    };

    void work() {
        MarkThreadAsBatchWork();
        std::unique_lock lock(m_mutex);
        for (;;) {
            m_wake.wait(lock,
                        [this] { return m_stop || (!m_queue.empty() && m_started < m_window); });
            if (m_stop)
                return;
            std::size_t key;
            if (m_order == WorkAheadOrder::NearestFirst) {
                key = m_queue.front();
                m_queue.pop_front();
            } else {
                key = m_queue.back();
                m_queue.pop_back();
            }
            // The caller erases no started job, and stop() joins first.
            Job& job = m_jobs.at(key);
            job.state = State::Working;
            ++m_started;
            Work work = std::move(job.work);
            lock.unlock();
            std::optional<Result> result;
            std::exception_ptr failure;
            try {
                result.emplace(work(m_stop));
            } catch (...) {
                failure = std::current_exception();
            }
            work = nullptr;
            lock.lock();
            job.result = std::move(result);
            job.failure = failure;
            job.state = State::Done;
            // Only the caller waits here, and only for the job whose turn it is.
            if (key == m_awaited)
                m_finished.notify_one();
        }
    }

    const std::size_t m_window;
    const WorkAheadOrder m_order;
    std::mutex m_mutex;
    std::condition_variable m_wake;       // workers: a job, or stop
    std::condition_variable m_finished;   // the caller: a job done
    std::map<std::size_t, Job> m_jobs;    // by key, until taken
    std::deque<std::size_t> m_queue;      // keys waiting for a worker, rising
    std::size_t m_started = 0;            // jobs started and not yet taken
    std::optional<std::size_t> m_awaited; // the key the caller waits for
    std::atomic<bool> m_stop = false;     // also read by a job under way
    std::vector<std::thread> m_workers;
};

} // namespace brassmoor
