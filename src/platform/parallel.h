#pragma once

#include <atomic>
#include <condition_variable>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

// The number of threads a run works with: LINGMINE_THREADS when it holds a
// whole number from 1 up, otherwise every core of the machine.
int WorkerThreads();

// The threads that work at once, shared by everything a run (or several runs
// of one process) does in parallel: WorkerThreads() in all. A thread that
// starts work counts as one of them; it may borrow more for the time of the
// work. Borrowing never waits: what is not free is not lent.
namespace thread_budget {
// Lends up to `wanted` threads beyond the caller's own; returns how many.
int Borrow(int wanted);
// Gives back `count` borrowed threads.
void Return(int count);
} // namespace thread_budget

// Asked by a work item now and then inside its long loops: true when the run
// is to stop (the item may then return at once; its results are dropped).
using HaltCheck = std::function<bool()>;

// Calls work(i, halted) once for every i in [0, count), on the calling
// thread's share of the thread budget (its own and what it can borrow, also
// later while the work goes on), in no set order: each item writes only its
// own results, so the outcome does not depend on the number of threads.
// `stop` is asked only on the calling thread (hosts are not thread safe):
// between items when one thread works, every few milliseconds while several
// do. False when `stop` answered true. An exception of an item, or of `stop`,
// halts every item at its next check and is rethrown here after every thread
// has ended.
bool ParallelFor(int count, const std::function<void(int, const HaltCheck&)>& work,
                 const std::function<bool()>& stop = {});

// Work of a run on a thread of its own, borrowed from the thread budget: the
// work runs beside the caller until Finish, which passes on its exception.
// Without a free thread it runs at once, on the calling thread. `stop` is the
// caller's stop request and is asked on the calling thread only: by the work
// while it runs there, and by Finish while it waits. Leaving the scope first
// asks the work to stop (StopRequested turns true) and waits for it.
class BackgroundWork {
public:
    BackgroundWork() = default;
    BackgroundWork(const BackgroundWork&) = delete;
    BackgroundWork& operator=(const BackgroundWork&) = delete;
    ~BackgroundWork();

    void Start(std::function<void()> work, std::function<bool()> stop = {});
    // False when `stop` answered true before the work ended: the work was
    // then asked to stop, and has ended too.
    bool Finish();

    // For the work to poll; true once the caller has given up on it.
    bool StopRequested() const;

private:
    void Run(const std::function<void()>& work) noexcept;

    std::jthread thread_;
    bool onCaller_ = false; // the work runs on the calling thread
    std::function<bool()> callerStop_;
    mutable std::atomic<bool> stop_{false};
    std::mutex doneMutex_;
    std::condition_variable doneChanged_;
    bool done_ = false;
    std::exception_ptr failure_;
};

// Working room kept across the items of a ParallelFor: an item takes one (a
// fresh one when none is free) and gives it back for a later item, so that
// its memory is touched once per thread rather than once per item.
template <class Room> class RoomPool {
public:
    std::unique_ptr<Room> Take()
    {
        std::lock_guard lock(mutex_);
        if (free_.empty())
            return std::make_unique<Room>();
        std::unique_ptr<Room> room = std::move(free_.back());
        free_.pop_back();
        return room;
    }
    void Give(std::unique_ptr<Room> room)
    {
        std::lock_guard lock(mutex_);
        free_.push_back(std::move(room));
    }

private:
    std::mutex mutex_;
    std::vector<std::unique_ptr<Room>> free_;
};
