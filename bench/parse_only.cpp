// parse_only: the yardstick of whole runs. Reads a data file a block at a time
// and converts every number of its records with fast_float on one core, as plainly
// as it can be done (no checks beyond the conversion), and prints the seconds
// this took and a checksum so that nothing is optimised away.
//
//   parse_only FILE

#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

#include <fast_float/fast_float.h>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: parse_only FILE\n");
        return 2;
    }
    const auto start = std::chrono::steady_clock::now();
    // Read in blocks of one reused buffer, as the command line reads: a buffer
    // of the whole file costs a page fault for every 4 KB of it, more than a
    // third of the conversion's own time.
    std::FILE* file = std::fopen(argv[1], "rb");
    if (file == nullptr) {
        std::fprintf(stderr, "parse_only: cannot open %s\n", argv[1]);
        return 1;
    }
    constexpr std::size_t kBlock = std::size_t{8} << 20;
    std::vector<char> buffer(kBlock);
    std::size_t held = 0; // bytes in the buffer
    long long offset = 0; // the file offset of the buffer's first byte
    bool named = false;   // the names line (and comments before it) skipped
    bool ended = false;
    double sum = 0;
    long long count = 0;
    while (!ended || held > 0) {
        if (!ended) {
            if (held == buffer.size())
                buffer.resize(buffer.size() * 2); // a line longer than a block
            const std::size_t got = std::fread(buffer.data() + held, 1, buffer.size() - held, file);
            held += got;
            ended = got == 0;
        }
        const char* p = buffer.data();
        // Only up to the last line end while more may follow: a number is
        // never cut in two.
        const char* end = p + held;
        if (!ended) {
            while (end > p && end[-1] != '\n')
                --end;
            if (end == p)
                continue;
        }
        if (!named) {
            while (p < end && *p == '#') {
                while (p < end && *p != '\n')
                    ++p;
                ++p;
            }
            while (p < end && *p != '\n')
                ++p;
            if (p == end && !ended) {
                p = buffer.data(); // the names line goes on in the next block
                continue;
            }
            named = true;
        }
        while (p < end) {
            while (p < end && (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r'))
                ++p;
            if (p >= end)
                break;
            double value = 0;
            const auto result = fast_float::from_chars(p, end, value);
            if (result.ec != std::errc()) {
                std::fprintf(stderr, "parse_only: not a number at byte %lld\n",
                             offset + static_cast<long long>(p - buffer.data()));
                return 1;
            }
            sum += static_cast<float>(value);
            ++count;
            p = result.ptr;
        }
        const std::size_t taken = static_cast<std::size_t>(end - buffer.data());
        std::memmove(buffer.data(), end, held - taken);
        held -= taken;
        offset += static_cast<long long>(taken);
        if (ended)
            break;
    }
    std::fclose(file);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%.3f s, %lld numbers, checksum %g\n", seconds, count, sum);
    return 0;
}
