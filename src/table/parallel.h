#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

// The number of threads a run works with: LINGMINE_THREADS when it holds a
// whole number from 1 up, otherwise every core of the machine.
int WorkerThreads();

// Asked by a work item now and then inside its long loops: true when the run
// is to stop (the item may then return at once; its results are dropped).
using HaltCheck = std::function<bool()>;

// Calls work(i, halted) once for every i in [0, count), on up to
// WorkerThreads() threads in no set order: each item writes only its own
// results, so the outcome does not depend on the number of threads. `stop`
// is asked only on the calling thread (hosts are not thread safe): between
// items when one thread works, every few milliseconds while several do.
// False when `stop` answered true. An exception of an item ends the work and
// is rethrown here after every thread has ended.
bool ParallelFor(int count, const std::function<void(int, const HaltCheck&)>& work,
                 const std::function<bool()>& stop = {});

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
