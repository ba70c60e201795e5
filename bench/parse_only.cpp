// parse_only: the yardstick of whole runs. Reads a data file into memory and
// converts every number of its records with fast_float on one core, as plainly
// as it can be done (no checks beyond the conversion), and prints the seconds
// this took and a checksum so that nothing is optimised away.
//
//   parse_only FILE

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include <fast_float/fast_float.h>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: parse_only FILE\n");
        return 2;
    }
    const auto start = std::chrono::steady_clock::now();
    std::ifstream in(argv[1], std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const char* p = text.data();
    const char* end = p + text.size();
    // Skip the names line (and comments before it).
    while (p < end && *p == '#') {
        while (p < end && *p != '\n')
            ++p;
        ++p;
    }
    while (p < end && *p != '\n')
        ++p;
    double sum = 0;
    long long count = 0;
    while (p < end) {
        while (p < end && (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r'))
            ++p;
        if (p >= end)
            break;
        double value = 0;
        const auto result = fast_float::from_chars(p, end, value);
        if (result.ec != std::errc()) {
            std::fprintf(stderr, "parse_only: not a number at byte %lld\n",
                         static_cast<long long>(p - text.data()));
            return 1;
        }
        sum += static_cast<float>(value);
        ++count;
        p = result.ptr;
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%.3f s, %lld numbers, checksum %g\n", seconds, count, sum);
    return 0;
}
