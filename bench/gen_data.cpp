// gen_data: writes a synthetic data file for benchmarks and tests.
//
//   gen_data [--records N] [--columns K] [--rng R] [--constant] [--csv] [-o FILE]
//
// Columns cycle through uniform, normal, skewed and signed distributions;
// --constant makes the last column constant; --csv writes a comma-separated
// table instead of the data format. Without -o the file goes to the
// standard output. The same options give the same file.

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "data_generator.h"

namespace {

// Prints to standard error; `-h` or `--help` exits 0 after it, and an unknown option, or an option
// missing its value, exits 2.
void Usage()
{
    std::fprintf(stderr,
                 "usage: gen_data [--records N] [--columns K] [--rng R] [--constant] [--csv] "
                 "[-o FILE]\n"
                 "  --records N   number of records (default 1000)\n"
                 "  --columns K   number of columns, at least 1 (default 8)\n"
                 "  --rng R       random state number (default 1)\n"
                 "  --constant    make the last column constant\n"
                 "  --csv         write a comma-separated table\n"
                 "  -o FILE       write to FILE instead of the standard output\n");
}

// Stores into `value` only on success, so the default stays on failure. It fails on overflow
// (errno set), on no digits, on trailing text such as "12x", and below `low`: "-1" fails for
// records, and "0" fails for columns.
bool ParseCount(const char* text, long long low, long long& value)
{
    char* end = nullptr;
    // strtoll sets errno only on error, so a stale value from earlier would otherwise refuse a
    // good number.
    errno = 0;
    const long long parsed = std::strtoll(text, &end, 10);
    if (errno != 0 || end == text || *end != '\0' || parsed < low)
        return false;
    value = parsed;
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    long long records = 1000;
    long long columns = 8;
    unsigned long long rngState = 1;
    bool constant = false;
    char delimiter = ' ';
    const char* output = nullptr;

    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        // An option that needs a value but comes last does not match its branch, so it falls
        // through to Usage and exit 2.
        const bool hasValue = i + 1 < argc;
        if (option == "--records" && hasValue) {
            if (!ParseCount(argv[++i], 0, records)) {
                std::fprintf(stderr, "gen_data: bad record count '%s'\n", argv[i]);
                return 2;
            }
        } else if (option == "--columns" && hasValue) {
            // The upper bound keeps the later cast to int for Generate within range.
            if (!ParseCount(argv[++i], 1, columns) || columns > 100000) {
                std::fprintf(stderr, "gen_data: bad column count '%s'\n", argv[i]);
                return 2;
            }
        } else if (option == "--rng" && hasValue) {
            char* end = nullptr;
            errno = 0;
            rngState = std::strtoull(argv[++i], &end, 10);
            if (errno != 0 || end == argv[i] || *end != '\0') {
                std::fprintf(stderr, "gen_data: bad random state number '%s'\n", argv[i]);
                return 2;
            }
        } else if (option == "--constant") {
            constant = true;
        } else if (option == "--csv") {
            // Any delimiter but a space also makes Generate leave out the comment line.
            delimiter = ',';
        } else if (option == "-o" && hasValue) {
            output = argv[++i];
        } else if (option == "-h" || option == "--help") {
            Usage();
            return 0;
        } else {
            Usage();
            return 2;
        }
    }

    std::FILE* out = stdout;
    if (output != nullptr) {
        out = std::fopen(output, "wb");
        if (out == nullptr) {
            std::fprintf(stderr, "gen_data: cannot create '%s': %s\n", output,
                         std::strerror(errno));
            return 1;
        }
    }
    const bool ok =
        datagen::Generate(out, records, static_cast<int>(columns), rngState, constant, delimiter);
    // Only a file that was opened here is closed; a failed close exits 1 without a message. This
    // happens before `ok` is checked, so the file is closed even when writing failed.
    if (out != stdout && std::fclose(out) != 0)
        return 1;
    if (!ok) {
        std::fprintf(stderr, "gen_data: writing failed\n");
        return 1;
    }
    return 0;
}
