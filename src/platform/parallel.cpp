#include "platform/parallel.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <system_error>
#include <utility>

int WorkerThreads()
{
    if (const char* text = std::getenv("LINGMINE_THREADS")) {
        int value = 0;
        const char* last = text + std::strlen(text);
        auto result = std::from_chars(text, last, value);
        if (result.ec == std::errc() && result.ptr == last && value >= 1)
            return std::min(value, 256);
    }
    const unsigned cores = std::thread::hardware_concurrency();
    return cores == 0 ? 1 : static_cast<int>(std::min(cores, 256u));
}

namespace {

std::mutex budgetMutex;
int lentThreads = 0;

// Threads borrowed for one piece of work, given back when it ends.
struct Borrowed {
    int count = 0;
    Borrowed() = default;
    Borrowed(const Borrowed&) = delete;
    Borrowed& operator=(const Borrowed&) = delete;
    ~Borrowed() { thread_budget::Return(count); }
};

// How long a ParallelFor with fewer threads than it could use waits before it
// asks the budget again: threads given back by other work join it then.
constexpr std::chrono::milliseconds kBorrowAgainAfter{10};

} // namespace

int thread_budget::Borrow(int wanted)
{
    if (wanted <= 0)
        return 0;
    std::lock_guard lock(budgetMutex);
    // The borrower's own thread is not lent: one of the whole is always its.
    const int granted = std::clamp(WorkerThreads() - 1 - lentThreads, 0, wanted);
    lentThreads += granted;
    return granted;
}

void thread_budget::Return(int count)
{
    if (count <= 0)
        return;
    std::lock_guard lock(budgetMutex);
    lentThreads -= count;
}

bool ParallelFor(int count, const std::function<void(int, const HaltCheck&)>& work,
                 const std::function<bool()>& stop)
{
    const HaltCheck never = [] { return false; };
    auto alone = [&] {
        const HaltCheck& halted = stop ? stop : never;
        for (int i = 0; i < count; ++i) {
            if (halted())
                return false;
            work(i, halted);
        }
        return !halted();
    };
    const int wanted = std::min(WorkerThreads(), count);
    if (wanted <= 1)
        return alone();

    // Threads started for this work alone: the runs call this a handful of
    // times, each for long, so threads that outlive the call buy nothing. The
    // calling thread only answers the checks meanwhile; its own share of the
    // budget goes to the first worker. Every check an item makes becomes one
    // question to the host, asked by the calling thread: a run asks as often
    // with any number of threads.
    Borrowed borrowed;
    borrowed.count = thread_budget::Borrow(wanted - 1);
    std::atomic<int> next{0};
    std::atomic<bool> halt{false};
    std::mutex mutex;
    std::condition_variable changed;
    int running = 0;
    long long checks = 0;
    std::exception_ptr failure;
    auto fail = [&](std::exception_ptr error) { // with the mutex held
        if (!failure)
            failure = std::move(error);
        halt.store(true);
    };
    const HaltCheck halted = [&] {
        std::lock_guard lock(mutex);
        ++checks;
        changed.notify_all();
        return halt.load();
    };
    auto drain = [&] {
        for (;;) {
            const int i = next.fetch_add(1);
            if (i >= count || halted())
                break;
            try {
                work(i, halted);
            } catch (...) {
                std::lock_guard lock(mutex);
                fail(std::current_exception());
            }
        }
        std::lock_guard lock(mutex);
        --running;
        changed.notify_all();
    };

    bool stopped = false;
    {
        std::vector<std::jthread> workers;
        workers.reserve(static_cast<std::size_t>(wanted));
        auto spawn = [&](int threads) { // with the mutex held
            for (int t = 0; t < threads; ++t) {
                try {
                    workers.emplace_back(drain);
                    ++running;
                } catch (const std::system_error&) {
                    return; // fewer threads than asked for
                }
            }
        };
        {
            std::lock_guard lock(mutex);
            spawn(1 + borrowed.count);
        }
        if (workers.empty())
            return alone();
        long long asked = 0;
        std::unique_lock lock(mutex);
        for (;;) {
            const auto answered = [&] { return checks > asked || running == 0; };
            const bool mayGrow = static_cast<int>(workers.size()) < wanted;
            if (mayGrow)
                changed.wait_for(lock, kBorrowAgainAfter, answered);
            else
                changed.wait(lock, answered);
            while (checks > asked) {
                ++asked;
                if (stopped || !stop || halt.load())
                    continue;
                lock.unlock();
                std::exception_ptr error;
                try {
                    stopped = stop();
                } catch (...) {
                    error = std::current_exception();
                }
                lock.lock();
                if (error)
                    fail(std::move(error));
                else if (stopped)
                    halt.store(true);
            }
            if (running == 0)
                break;
            if (mayGrow && !halt.load() && next.load() < count) {
                const int more = thread_budget::Borrow(wanted - static_cast<int>(workers.size()));
                borrowed.count += more;
                spawn(more);
            }
        }
    } // the workers are joined here
    if (failure)
        std::rethrow_exception(failure);
    if (!stopped && stop)
        stopped = stop();
    return !stopped;
}

BackgroundWork::~BackgroundWork()
{
    stop_.store(true);
    if (thread_.joinable())
        thread_.join();
}

void BackgroundWork::Start(std::function<void()> work, std::function<bool()> stop)
{
    callerStop_ = std::move(stop);
    done_ = false;
    if (thread_budget::Borrow(1) == 1) {
        try {
            // The thread goes back to the budget as soon as the work ends, not
            // at Finish: work started meanwhile may use it.
            thread_ = std::jthread([this, work] {
                Run(work);
                thread_budget::Return(1);
            });
            return;
        } catch (const std::system_error&) {
            thread_budget::Return(1);
        }
    }
    onCaller_ = true;
    Run(work);
    onCaller_ = false;
}

bool BackgroundWork::StopRequested() const
{
    if (onCaller_ && callerStop_ && !stop_.load(std::memory_order_relaxed) && callerStop_())
        stop_.store(true);
    return stop_.load(std::memory_order_relaxed);
}

bool BackgroundWork::Finish()
{
    if (thread_.joinable()) {
        // Wait in short steps while the caller may still stop, so that a stop
        // does not wait for the whole work.
        std::unique_lock lock(doneMutex_);
        while (!done_) {
            if (callerStop_ && !stop_.load()) {
                lock.unlock();
                if (callerStop_())
                    stop_.store(true);
                lock.lock();
                doneChanged_.wait_for(lock, kBorrowAgainAfter, [this] { return done_; });
            } else {
                doneChanged_.wait(lock, [this] { return done_; });
            }
        }
        lock.unlock();
        thread_.join();
    }
    if (failure_)
        std::rethrow_exception(std::exchange(failure_, nullptr));
    return !stop_.load();
}

void BackgroundWork::Run(const std::function<void()>& work) noexcept
{
    try {
        work();
    } catch (...) {
        failure_ = std::current_exception();
    }
    std::lock_guard lock(doneMutex_);
    done_ = true;
    doneChanged_.notify_all();
}
