// Work done ahead must come back to its one caller in key order, hold no more
// than its window, and leave nothing behind once stopped.
#include "platform/ordered_work_ahead.h"

#include <gtest/gtest.h>
#include <memory>
#include <mutex>
#include <random>
#include <set>
#include <stdexcept>

namespace brassmoor {
namespace {

using namespace std::chrono_literals;
using Ahead = OrderedWorkAhead<int>;

// Polls `done` for up to ten seconds.
bool eventually(const std::function<bool()>& done) {
    // The final call to done() counts a condition that turns true during the last sleep, so a
    // success right at the time limit is not reported as a timeout.
    for (int i = 0; i < 10000 && !done(); ++i)
        std::this_thread::sleep_for(1ms);
    return done();
}

TEST(OrderedWorkAhead, TakesResultsInKeyOrderWhateverOrderTheyFinishIn) {
    // Generated cases: later keys tend to finish first, in shuffled amounts.
    for (unsigned seed = 1; seed <= 12; ++seed) {
        std::mt19937 random(seed);
        // Seeds cycle the worker count through 2, 3, 4 and 1, so single-worker and multi-worker
        // pools are both covered.
        const int workers = int(seed % 4) + 1;
        // Each case has between 8 and 16 jobs.
        const std::size_t jobs = 8 + random() % 9;
        // The window equals the job count, so every job may be started ahead. Odd seeds use
        // NearestFirst and even seeds use FarthestFirst.
        Ahead ahead(workers, jobs,
                    seed % 2 ? WorkAheadOrder::NearestFirst : WorkAheadOrder::FarthestFirst);
        std::atomic<std::size_t> started = 0;
        for (std::size_t key = 0; key < jobs; ++key) {
            // With 10 jobs, key 0 sleeps 3000 µs plus up to 499 µs and key 9 sleeps 300 µs plus up
            // to 499 µs, so higher keys mostly finish first.
            const auto pause = std::chrono::microseconds((jobs - key) * 300 + random() % 500);
            ahead.add(key, [&started, key, pause](const std::atomic<bool>&) {
                ++started;
                std::this_thread::sleep_for(pause);
                return int(key) * 7 + 1;
            });
        }
        // Waiting until every job has started matters because a job that never started makes take
        // return nothing, as the next test shows.
        ASSERT_TRUE(eventually([&] { return started == jobs; })) << "seed " << seed;
        for (std::size_t key = 0; key < jobs; ++key) {
            const std::optional<int> result = ahead.take(key, nullptr);
            ASSERT_TRUE(result.has_value()) << "seed " << seed << " key " << key;
            EXPECT_EQ(*result, int(key) * 7 + 1) << "seed " << seed;
        }
        // A key that was never added gives an empty optional instead of waiting.
        EXPECT_FALSE(ahead.take(jobs, nullptr)) << "never added";
    }
}

TEST(OrderedWorkAhead, StartsJobsInItsOrderUpToItsWindowAndLeavesTheRestToTheCaller) {
    for (const WorkAheadOrder order :
         {WorkAheadOrder::NearestFirst, WorkAheadOrder::FarthestFirst}) {
        const bool nearest = order == WorkAheadOrder::NearestFirst;
        // The n-th key (from 0) the workers should start.
        const auto nth = [nearest](std::size_t n) { return nearest ? n : 9 - n; };
        for (const std::size_t window : {std::size_t(1), std::size_t(3), std::size_t(5)}) {
            // Before the pool: its workers may still start jobs until it goes.
            std::mutex mutex;
            std::set<std::size_t> started;
            // Four workers are more than windows 1 and 3 need, so for those windows only the
            // window limits how many jobs start.
            Ahead ahead(4, window, order);
            const auto startedKeys = [&] {
                std::lock_guard lock(mutex);
                return started;
            };
            // All at once, so that no worker starts before the far end is there.
            std::vector<std::pair<std::size_t, Ahead::Work>> jobs;
            for (std::size_t key = 0; key < 10; ++key)
                jobs.emplace_back(key, [&, key](const std::atomic<bool>&) {
                    std::lock_guard lock(mutex);
                    started.insert(key);
                    return int(key);
                });
            ahead.add(std::move(jobs));
            std::set<std::size_t> expected;
            // For example, window 3 with FarthestFirst expects keys {9, 8, 7}.
            for (std::size_t n = 0; n < window; ++n)
                expected.insert(nth(n));
            ASSERT_TRUE(eventually([&] { return startedKeys().size() == window; }));
            // The extra pause gives a worker time to start a job beyond the window if it wrongly
            // would.
            std::this_thread::sleep_for(30ms);
            EXPECT_EQ(startedKeys(), expected) << "window " << window << " nearest " << nearest;
            // Taking one makes room for the next; a job not started is the caller's own.
            EXPECT_EQ(ahead.take(nth(0), nullptr), std::optional<int>(int(nth(0))));
            // Taking one result frees one slot, so exactly the next key in order starts: for
            // window 3 with NearestFirst, that is key 3.
            expected.insert(nth(window));
            ASSERT_TRUE(eventually([&] { return startedKeys().size() == window + 1; }));
            EXPECT_EQ(startedKeys(), expected) << "window " << window << " nearest " << nearest;
            // nth(9) lies past every window tried here plus the one freed slot, so it never
            // starts, and take hands it back as empty for the caller to run.
            EXPECT_EQ(ahead.take(nth(9), nullptr), std::nullopt) << "window " << window;
            // Every key that was started still yields its value, whatever order it is taken in.
            for (std::size_t n = 1; n <= window; ++n) {
                EXPECT_EQ(ahead.take(nth(n), nullptr), std::optional<int>(int(nth(n))));
            }
        }
    }
}

TEST(OrderedWorkAhead, WaitsForAJobUnderWayCallingTheCallerBack) {
    Ahead ahead(2, 4);
    std::atomic<bool> started = false, release = false;
    ahead.add(0, [&](const std::atomic<bool>&) {
        started = true;
        // The job cannot finish until the take callback has set release.
        while (!release)
            std::this_thread::sleep_for(1ms);
        return 5;
    });
    ASSERT_TRUE(eventually([&] { return bool(started); }));
    int calls = 0;
    // The job ends only once the caller has been called back while it waits.
    EXPECT_EQ(ahead.take(0, [&] { release = ++calls >= 3; }), std::optional<int>(5));
    EXPECT_GE(calls, 3);
}

TEST(OrderedWorkAhead, HandsAJobsExceptionToTheCallerAtItsTurn) {
    Ahead ahead(3, 8);
    std::atomic<int> started = 0;
    for (std::size_t key = 0; key < 6; ++key)
        ahead.add(key, [&started, key](const std::atomic<bool>&) -> int {
            ++started;
            // Odd keys throw and even keys return their key.
            if (key % 2 == 1)
                throw std::runtime_error("job " + std::to_string(key));
            return int(key);
        });
    ASSERT_TRUE(eventually([&] { return started == 6; }));
    for (std::size_t key = 0; key < 6; ++key) {
        if (key % 2 == 1) {
            // Each exception is rethrown by take at that key's turn, and the even keys between
            // them still return their values.
            EXPECT_THROW(ahead.take(key, nullptr), std::runtime_error);
        } else {
            EXPECT_EQ(ahead.take(key, nullptr), std::optional<int>(int(key)));
        }
    }
}

TEST(OrderedWorkAhead, StopDropsEveryResultNotTakenAndJoinsTheWorkers) {
    // The lambdas capture held by reference, so only the results stored by the pool raise its use
    // count.
    const auto held = std::make_shared<int>(0);
    std::atomic<int> started = 0, ran = 0;
    OrderedWorkAhead<std::shared_ptr<int>> ahead(2, 4);
    for (std::size_t key = 0; key < 20; ++key)
        ahead.add(key, [&, key](const std::atomic<bool>& stopping) {
            ++started;
            // The second job runs until told it is dropped.
            while (key == 1 && !stopping)
                std::this_thread::sleep_for(1ms);
            ++ran;
            return held;
        });
    // With a window of 4, keys 0 to 3 start. Key 1 spins until stopping is set, so only three jobs
    // have finished.
    ASSERT_TRUE(eventually([&] { return started == 4 && ran == 3; }));
    // The count of 4 is the local pointer plus the three stored results.
    EXPECT_EQ(held.use_count(), 4);
    // Stopping sets the flag that key 1 polls, so that job returns, and its result is dropped
    // along with the others.
    ahead.stop();
    EXPECT_EQ(ran, 4) << "the job under way saw the stop and ended before stop() returned";
    EXPECT_EQ(held.use_count(), 1) << "results not taken are dropped";
    EXPECT_FALSE(ahead.isWorking());
    // After stop, take returns nothing even for a key whose job had finished.
    EXPECT_EQ(ahead.take(0, nullptr), std::nullopt);
    ahead.add(20, [&](const std::atomic<bool>&) { return held; });
    EXPECT_EQ(ahead.take(20, nullptr), std::nullopt) << "nothing is done ahead once stopped";
    // The job added after stop was never run, so the count stays at the four from before.
    EXPECT_EQ(started, 4);
}

} // namespace
} // namespace brassmoor
