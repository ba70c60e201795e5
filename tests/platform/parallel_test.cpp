#include "platform/parallel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

// LINGMINE_THREADS for the life of the object.
class Threads {
public:
    explicit Threads(int count) { ::setenv("LINGMINE_THREADS", std::to_string(count).c_str(), 1); }
    ~Threads() { ::unsetenv("LINGMINE_THREADS"); }
};

// The most items that ever ran at once.
class Concurrency {
public:
    void Enter()
    {
        const int now = ++running_;
        int seen = most_.load();
        while (now > seen && !most_.compare_exchange_weak(seen, now)) {
        }
    }
    void Leave() { --running_; }
    int Most() const { return most_.load(); }

private:
    std::atomic<int> running_{0};
    std::atomic<int> most_{0};
};

// Works until halted, at most `limit`: an item that is never halted ends the
// test by its time instead of hanging it.
bool BusyUntilHalted(const HaltCheck& halted, std::chrono::milliseconds limit = 5s)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        if (halted())
            return true;
        std::this_thread::sleep_for(1ms);
    }
    return false;
}

} // namespace

TEST(ParallelFor, RunsEveryItemOnceOnAnyNumberOfThreads)
{
    for (const int threads : {1, 2, 3, 8}) {
        for (const int count : {0, 1, 7, 1000}) {
            const Threads set(threads);
            std::vector<std::atomic<int>> runs(static_cast<std::size_t>(count));
            EXPECT_TRUE(ParallelFor(
                count, [&](int i, const HaltCheck&) { ++runs[static_cast<std::size_t>(i)]; }));
            for (int i = 0; i < count; ++i)
                ASSERT_EQ(runs[static_cast<std::size_t>(i)].load(), 1)
                    << threads << " threads, item " << i << " of " << count;
        }
    }
}

TEST(ParallelFor, AStopEndsTheWorkAndIsAskedOnTheCallingThreadOnly)
{
    for (const int threads : {1, 4}) {
        const Threads set(threads);
        const std::thread::id caller = std::this_thread::get_id();
        std::atomic<bool> askedElsewhere{false};
        std::atomic<int> asked{0};
        std::atomic<int> started{0};
        const bool completed = ParallelFor(
            100000,
            [&](int, const HaltCheck& halted) {
                // Slow enough that the work cannot end before the stop is
                // asked, also on a busy machine.
                ++started;
                std::this_thread::sleep_for(200us);
                halted();
            },
            [&] {
                askedElsewhere = askedElsewhere || std::this_thread::get_id() != caller;
                return ++asked > 20;
            });
        EXPECT_FALSE(completed) << threads;
        EXPECT_FALSE(askedElsewhere.load()) << threads;
        EXPECT_LT(started.load(), 100000) << threads;
    }
}

TEST(ParallelFor, AnExceptionHaltsTheOtherItemsAndIsRethrown)
{
    // Thrown by an item, and by the stop request itself: either way the items
    // still running see the halt at their next check, and the caller gets the
    // exception once every thread has ended.
    for (const bool fromStop : {false, true}) {
        const Threads set(4);
        std::atomic<int> halted{0};
        std::atomic<int> unhalted{0};
        auto work = [&](int i, const HaltCheck& check) {
            if (!fromStop && i == 0) {
                std::this_thread::sleep_for(20ms);
                throw std::runtime_error("item");
            }
            (BusyUntilHalted(check) ? halted : unhalted)++;
        };
        auto stop = [&]() -> bool {
            if (fromStop)
                throw std::runtime_error("stop");
            return false;
        };
        try {
            ParallelFor(4, work, stop);
            ADD_FAILURE() << "no exception, from stop " << fromStop;
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), fromStop ? "stop" : "item");
        }
        EXPECT_EQ(unhalted.load(), 0) << "from stop " << fromStop;
    }
}

TEST(ThreadBudget, WorkBesideACountingNeverExceedsTheBudget)
{
    const Threads set(3);
    Concurrency concurrency;
    BackgroundWork writer;
    std::atomic<bool> counted{false};
    writer.Start([&] {
        concurrency.Enter();
        while (!counted.load() && !writer.StopRequested())
            std::this_thread::sleep_for(1ms);
        concurrency.Leave();
    });
    // The calling thread waits while the items run: its share goes to them.
    EXPECT_TRUE(ParallelFor(64, [&](int, const HaltCheck&) {
        concurrency.Enter();
        std::this_thread::sleep_for(2ms);
        concurrency.Leave();
    }));
    counted = true;
    writer.Finish();
    EXPECT_LE(concurrency.Most(), 3);
    EXPECT_GE(concurrency.Most(), 2);
    // Everything borrowed came back.
    EXPECT_EQ(thread_budget::Borrow(8), 2);
    thread_budget::Return(2);
}

TEST(BackgroundWork, RunsOnTheCallerWithoutAFreeThreadAndPassesOnItsException)
{
    for (const int threads : {1, 2}) {
        const Threads set(threads);
        BackgroundWork work;
        std::thread::id ranOn;
        work.Start([&] {
            ranOn = std::this_thread::get_id();
            throw std::runtime_error("write failed");
        });
        EXPECT_THROW(work.Finish(), std::runtime_error);
        EXPECT_EQ(ranOn == std::this_thread::get_id(), threads == 1) << threads;
    }
}

TEST(BackgroundWork, LeavingTheScopeStopsTheWork)
{
    const Threads set(2);
    std::atomic<bool> sawStop{false};
    const auto begun = std::chrono::steady_clock::now();
    {
        BackgroundWork work;
        work.Start([&] { sawStop = BusyUntilHalted([&] { return work.StopRequested(); }); });
    }
    EXPECT_TRUE(sawStop.load());
    EXPECT_LT(std::chrono::steady_clock::now() - begun, 4s);
}

// The caller's stop reaches the work on its own thread while Finish waits, and
// on the calling thread when no thread was free; either way Finish says so.
TEST(BackgroundWork, TheCallersStopReachesTheWorkWhereverItRuns)
{
    for (const int threads : {1, 2}) {
        const Threads set(threads);
        const std::thread::id caller = std::this_thread::get_id();
        int polls = 0;
        bool askedElsewhere = false;
        const auto stop = [&] {
            askedElsewhere = askedElsewhere || std::this_thread::get_id() != caller;
            return ++polls >= 3;
        };
        BackgroundWork work;
        bool sawStop = false;
        work.Start([&] { sawStop = BusyUntilHalted([&] { return work.StopRequested(); }); }, stop);
        EXPECT_FALSE(work.Finish()) << threads;
        EXPECT_TRUE(sawStop) << threads;
        EXPECT_FALSE(askedElsewhere) << threads;
        EXPECT_EQ(polls, 3) << threads;

        // Work that ends on its own is finished whatever the stop would say later.
        BackgroundWork quick;
        quick.Start([] {}, [] { return false; });
        EXPECT_TRUE(quick.Finish()) << threads;
    }
}
