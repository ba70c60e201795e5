// Reading a large CSV table: the whole file into memory, then the CSV reader
// and the column ranges. The file (1,000,000 records x 8 columns, comma-
// separated) is generated once into the temporary folder;
// LINGMINE_CSV_BENCH_DATA names another file to use instead.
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
#include "table/csv_reader.h"

namespace {

constexpr long long kRecords = 1000000;
constexpr int kColumns = 8;

class BenchFile {
public:
    BenchFile()
    {
        if (const char* given = std::getenv("LINGMINE_CSV_BENCH_DATA")) {
            path_ = given;
            return;
        }
        path_ = (std::filesystem::temp_directory_path() /
                 ("lingmine-csv-bench-" + std::to_string(::getpid()) + ".csv"))
                    .string();
        std::FILE* out = std::fopen(path_.c_str(), "wb");
        if (out == nullptr || !datagen::Generate(out, kRecords, kColumns, 2026, false, ',')) {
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

int ReadTable(std::string_view text)
{
    DataTable table;
    CsvReport report;
    if (!ReadCsvTable(text, CsvOptions{}, table, report))
        return -1;
    DataShape shape;
    shape.columns = table.rows.columns();
    shape.records = table.rows.size();
    ComputeColumnRanges(table, shape);
    benchmark::DoNotOptimize(table.maximum.data());
    return shape.records;
}

// Runs first, so that the peak resident memory shows what one read costs.
void BM_ReadWholeCsvFile(benchmark::State& state)
{
    const std::string& path = File().path();
    static const double before = PeakResidentMB();
    std::size_t bytes = 0;
    int records = 0;
    for (auto _ : state) {
        std::unique_ptr<char[]> text;
        bytes = ReadWholeFile(text, path);
        records = ReadTable({text.get(), bytes});
        if (records < 0) {
            state.SkipWithError("the file was refused");
            return;
        }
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
BENCHMARK(BM_ReadWholeCsvFile)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ReadCsvInMemory(benchmark::State& state)
{
    static std::size_t bytes = 0;
    static const std::unique_ptr<char[]> text = [] {
        std::unique_ptr<char[]> buffer;
        bytes = ReadWholeFile(buffer, File().path());
        return buffer;
    }();
    for (auto _ : state)
        benchmark::DoNotOptimize(ReadTable({text.get(), bytes}));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_ReadCsvInMemory)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
