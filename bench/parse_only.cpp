// parse_only: the yardstick of whole runs. Reads a data file into memory and
// converts every number of its records with fast_float on one core, as plainly
// as it can be done (no checks beyond the conversion), and prints the seconds
// this took and a checksum so that nothing is optimised away.
//
//   parse_only FILE

#include <chrono>
#include <cstdio>
#include <string>

#include <fast_float/fast_float.h>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: parse_only FILE\n");
        return 2;
    }
    const auto start = std::chrono::steady_clock::now();
    // One read into a buffer of the file's size: reading a character at a time
    // into a growing string spent nearly half the time copying and faulting.
    std::FILE* file = std::fopen(argv[1], "rb");
    if (file == nullptr) {
        std::fprintf(stderr, "parse_only: cannot open %s\n", argv[1]);
        return 1;
    }
    std::string text;
    if (std::fseek(file, 0, SEEK_END) == 0) {
        const long size = std::ftell(file);
        std::rewind(file);
        text.resize(size > 0 ? static_cast<std::size_t>(size) : 0);
        text.resize(std::fread(text.data(), 1, text.size(), file));
    }
    std::fclose(file);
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
