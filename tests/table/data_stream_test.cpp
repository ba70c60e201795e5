/*
 * Checks that reading a data file through DataStream in blocks of many sizes gives the same names,
 * row values and column ranges as loading it whole with LoadDataTable, and that both accept or
 * refuse the same texts. StreamFile drives one stream to its end and gathers what it yields; the
 * test compares that against the whole load for each text and block size.
 */
#include "table/data_stream.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "table/data_file.h"

namespace {

struct Streamed {
    bool opened = false;
    bool fault = false;
    std::vector<std::string> names;
    // Records are appended one after another, each holding as many values as the block has
    // columns.
    std::vector<float> values; // row by row
    std::vector<float> minimum;
    std::vector<float> maximum;
};

// Keeps appending each Block step's rows until Next returns any other step, and marks a Fault
// step. Minimum and maximum are read only after the loop, so they cover the whole read.
Streamed StreamFile(const std::string& path, std::size_t blockBytes)
{
    Streamed out;
    DataStream stream(blockBytes);
    out.opened = stream.Open(path);
    if (!out.opened)
        return out;
    out.names = stream.Names();
    DataRows rows;
    for (;;) {
        const DataStream::Step step = stream.Next(rows);
        if (step == DataStream::Step::Fault)
            out.fault = true;
        if (step != DataStream::Step::Block)
            break;
        out.values.insert(out.values.end(), rows.data(),
                          rows.data() + static_cast<std::size_t>(rows.size()) * rows.columns());
    }
    out.minimum = stream.Minimum();
    out.maximum = stream.Maximum();
    return out;
}

} // namespace

// Read in blocks of any size, cut between any two bytes (inside a CR LF
// pair, a number, a comment), a file gives the names, records and ranges of
// the whole read, and refuses what it refuses.
TEST(DataStreamTest, BlocksOfAnySizeReadAsTheWholeFile)
{
    const auto folder = std::filesystem::path(LINGMINE_BINARY_DIR) / "tests-tmp" / "data-stream";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    const std::vector<std::string> texts = {
        "a b\n1 2\n3 -4\n",
        "\xEF\xBB\xBF# note\r\n\r\n x  y \r\n\r\n1.5 2e3\r\n# c\r\n\r\n-7 .25\r\n8 9",
        "a b\r1 2\r\r3 4\n\r5 6\n\n7 8 extra\n",
        "a b\n1 2\n3\n",                                  // a short record
        "a b\n1 2\n3 x\n",                                // no number
        std::string("a b\n1 2\n3 4\n") + '\0' + " 5 6\n", // a NUL byte
        "1 2\n3 4\n",                                     // a names line that begins with a number
        "a b\n",                                          // no record
    };
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        const auto path = (folder / "t.dat").string();
        std::ofstream(path, std::ios::binary) << text;
        DataTable whole;
        DataShape shape;
        DataLoadOptions options;
        // With records not required, a file with names but no record is not refused on that ground
        // alone, so its empty stream result is compared too.
        options.requireRecords = false;
        const DataLoad load = LoadDataTable(path, whole, shape, options);
        // Copies only shape.records rows of whole.rows.columns() values each.
        std::vector<float> values(whole.rows.data(),
                                  whole.rows.data() + static_cast<std::size_t>(shape.records) *
                                                          whole.rows.columns());
        // A block of 1 byte cuts the text between every pair of bytes, including each CR LF pair
        // and each number.
        for (const std::size_t block : {1, 2, 3, 5, 8, 13, 4096}) {
            SCOPED_TRACE(block);
            const Streamed streamed = StreamFile(path, block);
            // The stream must open without a Fault exactly when the whole load is Ok.
            ASSERT_EQ(load == DataLoad::Ok, streamed.opened && !streamed.fault);
            if (load != DataLoad::Ok)
                continue;
            EXPECT_EQ(streamed.names, whole.names);
            EXPECT_EQ(streamed.values, values);
            EXPECT_EQ(streamed.minimum, whole.minimum);
            EXPECT_EQ(streamed.maximum, whole.maximum);
        }
    }
    std::filesystem::remove_all(folder);
}
