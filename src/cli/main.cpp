#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <new>
#include <streambuf>
#include <string>
#include <unistd.h>
#include <vector>

#include "cli/command_line.h"
#include "platform/safe_file_writer.h"

namespace {

std::atomic<bool> interrupted{false};

// SIGINT, SIGTERM and SIGHUP: the first stops the run between its steps, or
// the saves once the file being written is complete; a second one ends the
// program at once, without the temporary file of a save under way.
extern "C" void OnStop(int signal)
{
    if (interrupted.exchange(true)) {
        RemoveTemporaryFiles();
        std::_Exit(128 + signal);
    }
}

// Signals that end the program all the same: not without its temporaries.
extern "C" void OnFatal(int signal)
{
    RemoveTemporaryFiles();
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

void InstallSignalHandlers()
{
    struct sigaction stop {};
    stop.sa_handler = OnStop;
    sigemptyset(&stop.sa_mask);
    stop.sa_flags = SA_RESTART;
    for (int signal : {SIGINT, SIGTERM, SIGHUP})
        sigaction(signal, &stop, nullptr);
    struct sigaction fatal {};
    fatal.sa_handler = OnFatal;
    sigemptyset(&fatal.sa_mask);
    fatal.sa_flags = SA_RESETHAND;
    for (int signal : {SIGQUIT, SIGALRM, SIGUSR1, SIGUSR2, SIGVTALRM, SIGPROF})
        sigaction(signal, &fatal, nullptr);
    // A closed pipe and a file over the size limit are errors of a write,
    // reported where they happen, not deaths.
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGXFSZ, SIG_IGN);
}

// Standard output, keeping the reason of its first failed write. After a
// failure the rest is dropped: the run goes on to the files it was asked for.
class OutputBuffer : public std::streambuf {
public:
    explicit OutputBuffer(int fd) : fd_(fd) { setp(buffer_, buffer_ + sizeof buffer_); }
    int error() const { return error_; }

protected:
    int_type overflow(int_type c) override
    {
        if (sync() != 0)
            return traits_type::eof();
        if (!traits_type::eq_int_type(c, traits_type::eof())) {
            *pptr() = traits_type::to_char_type(c);
            pbump(1);
        }
        return traits_type::not_eof(c);
    }
    int sync() override
    {
        const char* p = pbase();
        std::size_t left = static_cast<std::size_t>(pptr() - pbase());
        while (left > 0 && error_ == 0) {
            const ssize_t written = ::write(fd_, p, left);
            if (written < 0) {
                if (errno != EINTR)
                    error_ = errno;
                continue;
            }
            p += written;
            left -= static_cast<std::size_t>(written);
        }
        setp(buffer_, buffer_ + sizeof buffer_);
        return error_ == 0 ? 0 : -1;
    }

private:
    int fd_;
    int error_ = 0;
    char buffer_[1 << 16];
};

} // namespace

int main(int argc, char** argv)
{
    static_assert(std::atomic<bool>::is_always_lock_free);
    InstallSignalHandlers();
    std::ios::sync_with_stdio(false);
    OutputBuffer buffer(STDOUT_FILENO);
    std::ostream out(&buffer);
    int status = 1;
    try {
        std::vector<std::string> args(argv + 1, argv + argc);
        status = LingmineMain(args, out, std::cerr, ::isatty(2) == 1, &interrupted);
    } catch (const std::bad_alloc&) {
        std::cerr << "lingmine: not enough memory\n";
        status = 1;
    }
    out.flush();
    if (buffer.error() == EPIPE) {
        // The reader went away; the files are saved. End as a writer to a
        // closed pipe ends, quietly.
        std::signal(SIGPIPE, SIG_DFL);
        std::raise(SIGPIPE);
    }
    if (buffer.error() != 0) {
        std::cerr << "lingmine: write error: " << std::strerror(buffer.error()) << "\n";
        return 1;
    }
    return status;
}
