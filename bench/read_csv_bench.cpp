// Reading a large CSV table: the whole file into memory, then the CSV reader
// and the column ranges. The file (1,000,000 records x 8 columns, comma-
// separated) is generated once into the temporary folder;
// LINGMINE_CSV_BENCH_DATA names another file to use instead.
//
// Counters: bytes_per_second over the file's bytes; for the whole-file case
// also the growth of the peak resident memory against the text plus the float
// table (growth_over_text_table_MB should stay a small constant).

#include <benchmark/benchmark.h>

#include <string>

#include "bench_file.h"
#include "table/csv_reader.h"
#include "table/data_file.h"

namespace {

using benchfile::kColumns;
using benchfile::PeakResidentMB;

const benchfile::BenchFile& File()
{
    static const benchfile::BenchFile file("LINGMINE_CSV_BENCH_DATA", "lingmine-csv-bench", ".csv",
                                           ',');
    return file;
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
        const benchfile::Text text = benchfile::ReadText(path);
        bytes = text.size;
        records = ReadTable({text.bytes.get(), bytes});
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
    static const benchfile::Text text = benchfile::ReadText(File().path());
    for (auto _ : state)
        benchmark::DoNotOptimize(ReadTable({text.bytes.get(), text.size}));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size));
}
BENCHMARK(BM_ReadCsvInMemory)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
