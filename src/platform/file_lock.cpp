/*
 * Takes an exclusive flock by trying it without blocking every 20 ms. This lets a stop callback
 * end the wait, and lets a waiting callback report it once after a second. The lock lives in fd_
 * until Release or the destructor closes it.
 */
#include "platform/file_lock.h"

#include <cerrno>
#include <chrono>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

FileLock::FileLock(const std::string& path, const std::function<bool()>& stopped,
                   const std::function<void()>& waiting)
{
    // Without blocking on the open: a named pipe would wait for a writer.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return;
    using Clock = std::chrono::steady_clock;
    const Clock::time_point start = Clock::now();
    bool told = false;
    for (;;) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            fd_ = fd;
            return;
        }
        // Any other error, or a stop, gives up: the descriptor is closed and fd_ stays -1, so
        // Locked reports false.
        if ((errno != EWOULDBLOCK && errno != EINTR) || (stopped && stopped())) {
            ::close(fd);
            return;
        }
        if (!told && waiting && Clock::now() - start >= std::chrono::seconds(1)) {
            told = true;
            waiting();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

FileLock::~FileLock()
{
    Release();
}

// Resetting fd_ makes repeated calls, including the destructor's, do nothing.
void FileLock::Release()
{
    if (fd_ >= 0)
        ::close(fd_); // closing the last descriptor drops the lock
    fd_ = -1;
}
