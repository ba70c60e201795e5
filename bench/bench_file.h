#pragma once

// What the read benchmarks share: the generated data file they read (removed
// at exit, or a file the user names instead), its text held in memory once,
// and the peak resident memory.

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include <sys/resource.h>
#include <unistd.h>

#include "data_generator.h"
#include "platform/whole_file.h"

namespace benchfile {

constexpr long long kRecords = 1000000;
constexpr int kColumns = 8;

// kRecords x kColumns generated into the temporary folder as
// `stem`-<pid>`suffix`, fields split by `delimiter`; when the environment
// variable `override` is set, the file it names is used as it is.
class BenchFile {
public:
    BenchFile(const char* override, const std::string& stem, const std::string& suffix,
              char delimiter)
    {
        if (const char* given = std::getenv(override)) {
            path_ = given;
            return;
        }
        path_ = (std::filesystem::temp_directory_path() /
                 (stem + "-" + std::to_string(::getpid()) + suffix))
                    .string();
        std::FILE* out = std::fopen(path_.c_str(), "wb");
        if (out == nullptr || !datagen::Generate(out, kRecords, kColumns, 2026, false, delimiter)) {
            std::fprintf(stderr, "cannot write %s\n", path_.c_str());
            std::exit(1);
        }
        std::fclose(out);
        owned_ = true;
    }
    ~BenchFile()
    {
        if (owned_)
            std::remove(path_.c_str());
    }
    BenchFile(const BenchFile&) = delete;
    BenchFile& operator=(const BenchFile&) = delete;

    const std::string& path() const { return path_; }

private:
    std::string path_;
    bool owned_ = false;
};

// The whole text of a file with a NUL behind it, read on first use.
struct Text {
    LargeBuffer bytes;
    std::size_t size = 0;
};

inline Text ReadText(const std::string& path)
{
    Text text;
    text.size = ReadWholeFile(text.bytes, path);
    return text;
}

inline double PeakResidentMB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0; // kB on Linux
}

} // namespace benchfile
