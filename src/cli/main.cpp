#include <iostream>
#include <string>
#include <unistd.h>
#include <vector>

#include "cli/command_line.h"

int main(int argc, char** argv)
{
    std::ios::sync_with_stdio(false);
    std::vector<std::string> args(argv + 1, argv + argc);
    const int status = LingmineMain(args, std::cout, std::cerr, ::isatty(2) == 1);
    std::cout.flush();
    return status;
}
