#pragma once

#include <functional>
#include <string>

// An advisory exclusive lock (flock) on a file, held while the object lives.
// Two runs on the same data take turns writing the files beside it, so each
// set of files comes from one run. A file that cannot be opened or locked
// gives no lock; the caller goes on without one.
//
// The lock is never waited for blindly: while another process holds it, the
// wait polls `stopped` (when given) and ends without a lock once it says
// true; after a second of waiting, `waiting` (when given) is called once, to
// say what the run waits for.
class FileLock {
public:
    explicit FileLock(const std::string& path, const std::function<bool()>& stopped = {},
                      const std::function<void()>& waiting = {});
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    bool Locked() const { return fd_ >= 0; }
    // Lets go before the end of the scope.
    void Release();

private:
    int fd_ = -1;
};
