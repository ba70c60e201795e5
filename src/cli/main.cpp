#include <atomic>
#include <csignal>
#include <iostream>
#include <string>
#include <unistd.h>
#include <vector>

#include "cli/command_line.h"

namespace {

std::atomic<bool> interrupted{false};

// The first Ctrl-C stops the run between its steps; a second one ends the
// program at once.
extern "C" void OnInterrupt(int)
{
    if (interrupted.exchange(true))
        std::_Exit(130);
}

} // namespace

int main(int argc, char** argv)
{
    static_assert(std::atomic<bool>::is_always_lock_free);
    std::signal(SIGINT, OnInterrupt);
    std::ios::sync_with_stdio(false);
    std::vector<std::string> args(argv + 1, argv + argc);
    const int status = LingmineMain(args, std::cout, std::cerr, ::isatty(2) == 1, &interrupted);
    std::cout.flush();
    return status;
}
