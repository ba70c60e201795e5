#pragma once

// A data file read a block of whole lines at a time, for runs that keep
// only what they make of each record: the file's text is never held whole,
// whatever its size. The format and its checks are the data file's
// (data_file.h); CSV tables are not read so.
//
//   DataStream stream;
//   if (!stream.Open(path)) ...           // not a readable data file: read it whole
//   DataRows rows;
//   while (stream.Next(rows) == DataStream::Step::Block) ...
//   stream.Minimum(), stream.Maximum()    // column ranges of every record read

#include <cstddef>
#include <string>
#include <vector>

#include "platform/large_allocation.h"
#include "table/data_table.h"

class DataStream {
public:
    enum class Step {
        Block, // `rows` holds the next records (possibly none)
        End,   // every record was read
        Fault, // a malformed record, a NUL byte, a line longer than the
               // longest block, or a failed read: the whole read says which
    };

    // Bytes read for one block: large enough that every thread parses
    // pieces of a useful size, small beside any table worth streaming.
    static constexpr std::size_t kBlockBytes = std::size_t{8} << 20;

    explicit DataStream(std::size_t blockBytes = kBlockBytes) : blockBytes_(blockBytes) {}
    DataStream(const DataStream&) = delete;
    DataStream& operator=(const DataStream&) = delete;
    ~DataStream();

    // Opens a regular file and reads its names line. False when the file
    // cannot be read so, or its names line is refused or longer than a block.
    bool Open(const std::string& path);

    const std::vector<std::string>& Names() const { return names_; }
    int Columns() const { return static_cast<int>(names_.size()); }

    // Reads the next block's records into `rows` (one row per record).
    Step Next(DataRows& rows);

    long long Records() const { return records_; }
    // Bytes read so far, and the file's size when it was opened.
    long long BytesRead() const { return read_; }
    long long FileSize() const { return size_; }
    // The column ranges of the records read so far (0 before the first).
    const std::vector<float>& Minimum() const { return minimum_; }
    const std::vector<float>& Maximum() const { return maximum_; }

private:
    // Reads until the buffer holds `wanted` bytes or the file ends; false on
    // a failed read.
    bool Fill(std::size_t wanted);

    std::size_t blockBytes_;
    int fd_ = -1;
    UnsetLargeVector<char> buffer_; // held bytes, then room for one NUL
    std::size_t held_ = 0;
    std::size_t start_ = 0; // the first byte not yet taken
    bool ended_ = false;    // the file has no more bytes
    long long read_ = 0;
    long long size_ = 0;
    long long records_ = 0;
    bool any_ = false;
    std::vector<std::string> names_;
    std::vector<float> minimum_;
    std::vector<float> maximum_;
};

// The names, column ranges and default contexts and roles of a data file
// read a block at a time, as LoadDataTable gives them but without the rows:
// the first pass of a file whose contexts are not known. False when the
// file cannot be read so or holds no record (LoadDataTable then says why).
bool StreamColumnRanges(const std::string& path, DataTable& table, DataShape& shape);

// Opens a data file for a run that reads it a block at a time and gives
// `table` its names and columns, with no rows yet. False for a CSV table or
// a file that cannot be read so: the run then reads it whole.
bool OpenStreamedTable(const std::string& path, DataStream& stream, DataTable& table);
