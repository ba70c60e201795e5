#include "table/data_stream.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "table/csv_reader.h"
#include "table/dat_format.h"
#include "table/dat_reading.h"

namespace {

// A names line, or a record line, longer than this ends the stream: such a
// file is read whole, as before.
constexpr std::size_t kLongestLine = std::size_t{64} << 20;

inline bool IsLineEndByte(char c)
{
    return c == '\r' || c == '\n';
}

} // namespace

DataStream::~DataStream()
{
    if (fd_ >= 0)
        ::close(fd_);
}

bool DataStream::Fill(std::size_t wanted)
{
    if (buffer_.size() < wanted + 1)
        buffer_.resize(wanted + 1);
    while (held_ < wanted && !ended_) {
        const ssize_t got = ::read(fd_, buffer_.data() + held_, wanted - held_);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return false;
        if (got == 0)
            ended_ = true;
        held_ += static_cast<std::size_t>(got);
        read_ += got;
    }
    buffer_[held_] = '\0';
    return true;
}

bool DataStream::Open(const std::string& path)
{
    fd_ = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd_ < 0)
        return false;
    struct stat info {};
    if (::fstat(fd_, &info) != 0 || !S_ISREG(info.st_mode))
        return false;
    size_ = info.st_size;
    // The names line must be whole, with the empty lines after it: more is
    // read until a record line starts or the file ends.
    for (std::size_t wanted = blockBytes_;; wanted *= 2) {
        if (!Fill(wanted))
            return false;
        const char* recordsStart = nullptr;
        if (std::memchr(buffer_.data(), '\0', held_) != nullptr)
            return false;
        // A head cut short may read as no names line at all.
        const bool named = ReadDataHead(buffer_.data(), names_, &recordsStart) == kDataOk;
        if (!named && (ended_ || DataHeadRefused(buffer_.data())))
            return false;
        if (named && (recordsStart != buffer_.data() + held_ || ended_)) {
            start_ = static_cast<std::size_t>(recordsStart - buffer_.data());
            break;
        }
        if (wanted >= kLongestLine)
            return false;
    }
    minimum_.assign(names_.size(), 0.0f);
    maximum_.assign(names_.size(), 0.0f);
    return true;
}

DataStream::Step DataStream::Next(DataRows& rows)
{
    rows.Reshape(0, Columns());
    if (start_ == held_ && ended_)
        return Step::End;
    // What is left of the last block moves to the front; then the block fills.
    std::memmove(buffer_.data(), buffer_.data() + start_, held_ - start_);
    held_ -= start_;
    start_ = 0;
    std::size_t cut = 0;
    for (std::size_t wanted = std::max(blockBytes_, held_ + 1);; wanted *= 2) {
        if (!Fill(wanted))
            return Step::Fault;
        if (ended_) {
            cut = held_;
            break;
        }
        // After the last line end: a CR LF pair cut there leaves an empty
        // line, which is skipped like any other.
        cut = held_;
        while (cut > 0 && !IsLineEndByte(buffer_[cut - 1]))
            --cut;
        if (cut > 0)
            break;
        if (wanted >= kLongestLine)
            return Step::Fault;
    }
    const char saved = buffer_[cut];
    buffer_[cut] = '\0';
    const bool whole = ReadRecordLines(buffer_.data(), buffer_.data() + cut, rows, minimum_.data(),
                                       maximum_.data(), any_);
    buffer_[cut] = saved;
    start_ = cut;
    records_ += rows.size();
    if (!whole || records_ > INT_MAX)
        return Step::Fault;
    return Step::Block;
}

bool StreamColumnRanges(const std::string& path, DataTable& table, DataShape& shape)
{
    DataStream stream;
    if (!stream.Open(path))
        return false;
    DataRows rows;
    DataStream::Step step = DataStream::Step::Block;
    while (step == DataStream::Step::Block)
        step = stream.Next(rows);
    if (step == DataStream::Step::Fault || stream.Records() == 0)
        return false;
    const int columns = stream.Columns();
    shape = DataShape{columns, static_cast<int>(stream.Records()), 0, 0};
    AllocDataTable(table, DataShape{columns, 0, 0, 0});
    table.names = stream.Names();
    table.minimum = stream.Minimum();
    table.maximum = stream.Maximum();
    table.low = table.minimum;
    table.high = table.maximum;
    for (int column = 0; column < columns; ++column)
        table.defaultRoles[static_cast<std::size_t>(column)] = column == columns - 1 ? 1 : 0;
    return true;
}

bool OpenStreamedTable(const std::string& path, DataStream& stream, DataTable& table)
{
    if (IsCsvPath(path) || !stream.Open(path))
        return false;
    AllocDataTable(table, DataShape{stream.Columns(), 0, 0, 0});
    table.names = stream.Names();
    return true;
}
