/*
 * Runs numbered work items on short-lived threads. ParallelFor either loops on the calling thread
 * or starts jthreads that take indices from a shared atomic counter. A worker's halt check only
 * counts itself and wakes the caller. The calling thread then asks the stop function once per
 * counted check and sets the shared halt flag when it answers true. The first exception a worker
 * throws halts the rest and is rethrown after all threads are joined.
 */
#include "table/parallel.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

int WorkerThreads()
{
    if (const char* text = std::getenv("LINGMINE_THREADS")) {
        int value = 0;
        const char* last = text + std::strlen(text);
        auto result = std::from_chars(text, last, value);
        // Accepted only when the whole text is a number of at least 1, so "8x", "0" and "" fall
        // back to the cores.
        if (result.ec == std::errc() && result.ptr == last && value >= 1)
            return std::min(value, 256);
    }
    const unsigned cores = std::thread::hardware_concurrency();
    // hardware_concurrency returns 0 when the count is unknown.
    return cores == 0 ? 1 : static_cast<int>(std::min(cores, 256u));
}

bool ParallelFor(int count, const std::function<void(int, const HaltCheck&)>& work,
                 const std::function<bool()>& stop)
{
    const HaltCheck never = [] { return false; };
    // Never more threads than items, so zero or one item takes the loop on this thread.
    const int threads = std::min(WorkerThreads(), count);
    if (threads <= 1) {
        const HaltCheck& halted = stop ? stop : never;
        for (int i = 0; i < count; ++i) {
            if (halted())
                return false;
            work(i, halted);
        }
        // Stop is asked once more after the last item, so a late answer still counts.
        return !halted();
    }

    // A few threads started for this work alone: the runs call this a handful
    // of times, each for long, so a pool that outlives the call buys nothing.
    // Every check an item makes becomes one question to the host, asked by
    // the calling thread: a run asks as often with any number of threads.
    std::atomic<int> next{0};
    std::atomic<bool> halt{false};
    std::mutex mutex;
    std::condition_variable changed;
    int running = 0;
    long long checks = 0;
    std::exception_ptr failure;
    // Never calls stop itself: it records a question for the calling thread and returns the flag
    // as last set, so a true answer reaches workers at their next check.
    const HaltCheck halted = [&] {
        std::lock_guard lock(mutex);
        ++checks;
        changed.notify_all();
        return halt.load();
    };
    auto drain = [&] {
        for (;;) {
            const int i = next.fetch_add(1);
            // fetch_add gives each index to exactly one thread; the halted() call here is counted
            // as a question too.
            if (i >= count || halted())
                break;
            try {
                work(i, halted);
            } catch (...) {
                std::lock_guard lock(mutex);
                if (!failure)
                    failure = std::current_exception();
                halt.store(true);
            }
        }
        std::lock_guard lock(mutex);
        --running;
        changed.notify_all();
    };

    bool stopped = false;
    {
        std::vector<std::jthread> workers;
        workers.reserve(static_cast<std::size_t>(threads));
        for (int t = 0; t < threads; ++t) {
            // Holding the lock while starting means a worker that ends at once cannot lower
            // running before it has been raised.
            std::lock_guard lock(mutex);
            try {
                workers.emplace_back(drain);
                ++running;
            } catch (const std::system_error&) {
                break; // fewer threads than asked for
            }
        }
        // If no thread could start at all, the items run here as in the one-thread case.
        if (workers.empty()) {
            const HaltCheck& check = stop ? stop : never;
            for (int i = 0; i < count; ++i) {
                if (check())
                    return false;
                work(i, check);
            }
            return !check();
        }
        long long asked = 0;
        std::unique_lock lock(mutex);
        for (;;) {
            // Wakes for each new question from a worker or when every worker has ended.
            changed.wait(lock, [&] { return checks > asked || running == 0; });
            while (checks > asked) {
                ++asked;
                // Once stopped, or with no stop function, further questions are only counted.
                if (stopped || !stop)
                    continue;
                // Unlocked while asking stop, so workers are not held at their checks.
                lock.unlock();
                stopped = stop();
                lock.lock();
                if (stopped)
                    halt.store(true);
            }
            if (running == 0)
                break;
        }
    } // the workers are joined here
    if (failure)
        std::rethrow_exception(failure);
    // A final question when none answered true, as in the one-thread loop.
    if (!stopped && stop)
        stopped = stop();
    return !stopped;
}
