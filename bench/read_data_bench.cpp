// Reading a large data file: the whole file into memory, the scan, the read
// and the column ranges. The file (1,000,000 records x 8 columns, about 57 MB)
// is generated once into the temporary folder; LINGMINE_READ_BENCH_DATA names
// another file to use instead.
//
// Counters: bytes_per_second over the file's bytes; for the whole-file case
// also the growth of the peak resident memory against the text plus the float
// table (growth_over_text_table_MB should stay a small constant).

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include <sys/resource.h>
#include <unistd.h>

#include "data_generator.h"
#include "table/data_file.h"
#include "table/whole_file.h"

namespace {

constexpr long long kRecords = 1000000;
constexpr int kColumns = 8;

// The generated file, removed at exit.
class BenchFile {
public:
    BenchFile()
    {
        if (const char* given = std::getenv("LINGMINE_READ_BENCH_DATA")) {
            path_ = given;
            return;
        }
        path_ = (std::filesystem::temp_directory_path() /
                 ("lingmine-read-bench-" + std::to_string(::getpid()) + ".dat"))
                    .string();
        std::FILE* out = std::fopen(path_.c_str(), "wb");
        if (out == nullptr || !datagen::Generate(out, kRecords, kColumns, 2026, false)) {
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
    const std::string& path() const { return path_; }

private:
    std::string path_;
    bool owned_ = false;
};

const BenchFile& File()
{
    static const BenchFile file;
    return file;
}

double PeakResidentMB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0; // kB on Linux
}

// The calling order of a run; returns the number of records read.
int ScanAndRead(const char* text)
{
    DataShape shape;
    if (ScanDataFile(text, shape) != kDataOk)
        return -1;
    DataTable table;
    AllocDataTable(table, shape);
    if (ReadDataTable(text, table, shape.columns, shape.records, shape.namesLineIndex,
                      shape.firstRecordLineIndex) != kDataOk)
        return -1;
    ComputeColumnRanges(table, shape);
    benchmark::DoNotOptimize(table.maximum.data());
    FreeDataTable(table, shape);
    return shape.records;
}

// Runs first, before any other copy of the text is held, so that the peak
// resident memory shows what one read costs.
void BM_ReadWholeFileScanAndRead(benchmark::State& state)
{
    const std::string& path = File().path();
    // Google Benchmark calls this more than once; the peak is measured
    // against the resident memory before the very first read.
    static const double before = PeakResidentMB();
    std::size_t bytes = 0;
    int records = 0;
    bytes = static_cast<std::size_t>(std::filesystem::file_size(path));
    for (auto _ : state) {
        // As a run loads its data.
        DataTable table;
        DataShape shape;
        if (LoadDataTable(path, table, shape) != DataLoad::Ok) {
            state.SkipWithError("the file was refused");
            return;
        }
        benchmark::DoNotOptimize(table.maximum.data());
        records = shape.records;
    }
    const double textMB = static_cast<double>(bytes + 1) / (1024.0 * 1024.0);
    const double tableMB =
        static_cast<double>(records) * kColumns * sizeof(float) / (1024.0 * 1024.0);
    const double growth = PeakResidentMB() - before;
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
    state.counters["text_MB"] = textMB;
    state.counters["table_MB"] = tableMB;
    state.counters["peak_growth_MB"] = growth;
    state.counters["growth_over_text_table_MB"] = growth - textMB - tableMB;
}
BENCHMARK(BM_ReadWholeFileScanAndRead)->Unit(benchmark::kMillisecond)->UseRealTime();

std::unique_ptr<char[]>& Text(std::size_t* size = nullptr)
{
    static std::size_t bytes = 0;
    static std::unique_ptr<char[]> text = [] {
        std::unique_ptr<char[]> buffer;
        bytes = ReadWholeFile(buffer, File().path());
        return buffer;
    }();
    if (size != nullptr)
        *size = bytes;
    return text;
}

void BM_ScanAndRead(benchmark::State& state)
{
    std::size_t bytes = 0;
    const char* text = Text(&bytes).get();
    for (auto _ : state)
        benchmark::DoNotOptimize(ScanAndRead(text));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_ScanAndRead)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ScanOnly(benchmark::State& state)
{
    std::size_t bytes = 0;
    const char* text = Text(&bytes).get();
    for (auto _ : state) {
        DataShape shape;
        benchmark::DoNotOptimize(ScanDataFile(text, shape));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_ScanOnly)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
