// Reading a large data file: the whole file into memory, the scan, the read
// and the column ranges. The file (1,000,000 records x 8 columns, about 57 MB)
// is generated once into the temporary folder; LINGMINE_READ_BENCH_DATA names
// another file to use instead.
//
// Counters: bytes_per_second over the file's bytes; for the whole-file case
// also the growth of the peak resident memory against the text plus the float
// table (growth_over_text_table_MB should stay a small constant).

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "bench_file.h"
#include "table/dat_format.h"
#include "table/data_file.h"

namespace {

using benchfile::kColumns;
using benchfile::PeakResidentMB;

const benchfile::BenchFile& File()
{
    static const benchfile::BenchFile file("LINGMINE_READ_BENCH_DATA", "lingmine-read-bench",
                                           ".dat", ' ');
    return file;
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

const benchfile::Text& Text()
{
    static const benchfile::Text text = benchfile::ReadText(File().path());
    return text;
}

void BM_ScanAndRead(benchmark::State& state)
{
    const std::size_t bytes = Text().size;
    const char* text = Text().bytes.get();
    for (auto _ : state)
        benchmark::DoNotOptimize(ScanAndRead(text));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_ScanAndRead)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ScanOnly(benchmark::State& state)
{
    const std::size_t bytes = Text().size;
    const char* text = Text().bytes.get();
    for (auto _ : state) {
        DataShape shape;
        benchmark::DoNotOptimize(ScanDataFile(text, shape));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_ScanOnly)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
