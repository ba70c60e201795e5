#include "table/dat_reading.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <new>
#include <vector>

#include <unistd.h>

#include "platform/parallel.h"
#include "table/dat_format.h"
#include "table/dat_lines.h"

namespace {

// Record texts of fewer bytes are read on one thread. Larger ones are cut
// into pieces of at least this size, a few per thread, so that a thread held
// up by a busy core delays the read by a small share only.
constexpr std::size_t kMinPieceBytes = std::size_t{64} << 10;

struct RecordPiece {
    const char* first = nullptr;
    const char* last = nullptr;
    long long lines = 0; // its record lines
    int firstRecord = 0; // index of its first record in the table
    int records = 0;     // well-formed records up to the first malformed one
    bool whole = true;   // all its records are well formed
};

// Cuts the records part [first, last) into pieces of about equal size, each
// of whole lines: a cut goes only right after a whole run of line end
// characters, where a line starts however its CR and LF pair up.
std::vector<RecordPiece> CutAtLineStarts(const char* first, const char* last)
{
    const auto bytes = static_cast<std::size_t>(last - first);
    const auto threads = static_cast<std::size_t>(WorkerThreads());
    const std::size_t wanted = threads <= 1 ? 1 : std::min(threads * 4, bytes / kMinPieceBytes);
    std::vector<RecordPiece> pieces;
    const char* start = first;
    for (std::size_t i = 1; i < wanted; ++i) {
        // At least kMinPieceBytes past `first`: cut[-1] is inside the text.
        const char* cut = std::max(start, first + bytes / wanted * i);
        while (cut < last && !(IsLineEnd(cut[-1]) && !IsLineEnd(*cut)))
            ++cut;
        if (cut >= last)
            break;
        if (cut > start) {
            pieces.push_back(RecordPiece{start, cut});
            start = cut;
        }
    }
    pieces.push_back(RecordPiece{start, last});
    return pieces;
}
// Whether the text and a table of `values` floats take at most half of the
// machine's memory (true when its size is unknown).
bool SmallBesideMemory(std::size_t textBytes, long long values)
{
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGESIZE);
    if (pages <= 0 || pageSize <= 0)
        return true;
    const double bytes =
        static_cast<double>(textBytes) + static_cast<double>(values) * sizeof(float);
    return 2.0 * bytes <= static_cast<double>(pages) * static_cast<double>(pageSize);
}

// Reads a data text of `length` bytes into `table` with its column ranges,
// Counts the record lines of every piece on several threads and numbers
// their first records; returns the lines of all.
long long CountPieceLines(std::vector<RecordPiece>& pieces)
{
    ParallelFor(static_cast<int>(pieces.size()), [&](int i, const HaltCheck&) {
        RecordPiece& piece = pieces[static_cast<std::size_t>(i)];
        piece.lines = CountRecordLines(piece.first, piece.last);
    });
    long long lines = 0;
    for (RecordPiece& piece : pieces) {
        piece.firstRecord = static_cast<int>(std::min<long long>(lines, INT_MAX));
        lines += piece.lines;
    }
    return lines;
}

// The well-formed records of the pieces up to the first malformed one (into
// `records`); whether every piece is whole.
bool CountWholeRecords(const std::vector<RecordPiece>& pieces, long long& records)
{
    records = 0;
    for (const RecordPiece& piece : pieces) {
        records += piece.records;
        if (!piece.whole)
            return false;
    }
    return true;
}

} // namespace

DataLoad FillDataTable(const char* text, std::size_t length, DataTable& table, DataShape& shape,
                       const DataLoadOptions& options)
{
    const char* recordsStart = nullptr;
    if (ScanDataHead(text, shape, &recordsStart) != kDataOk)
        return DataLoad::BadData;
    std::vector<RecordPiece> pieces = CutAtLineStarts(recordsStart, text + length);
    const int count = static_cast<int>(pieces.size());
    const int columns = shape.columns;
    const long long lines = CountPieceLines(pieces);
    if (options.requireRecords && lines == 0)
        return DataLoad::BadData;

    bool asked = false;
    auto checkThenAsk = [&]() {
        ParallelFor(count, [&](int i, const HaltCheck&) {
            RecordPiece& piece = pieces[static_cast<std::size_t>(i)];
            piece.whole = ScanRecords(piece.first, piece.last, columns, piece.records);
        });
        long long records = 0;
        const bool whole = CountWholeRecords(pieces, records);
        shape.records = static_cast<int>(std::min<long long>(records, INT_MAX));
        if (!whole || records > INT_MAX)
            return DataLoad::BadData;
        asked = true;
        return !options.acceptShape || options.acceptShape(shape) ? DataLoad::Ok
                                                                  : DataLoad::Refused;
    };
    if (lines > INT_MAX || (options.acceptShape &&
                            !SmallBesideMemory(length, lines * static_cast<long long>(columns))))
        if (const DataLoad verdict = checkThenAsk(); verdict != DataLoad::Ok)
            return verdict;

    // The read writes every value: the rows need no zeros first.
    const int records = static_cast<int>(lines);
    auto allocate = [&] {
        AllocDataTable(table, DataShape{columns, 0, 0, 0});
        table.rows.AllocateForOverwrite(records, columns);
    };
    try {
        allocate();
    } catch (const std::bad_alloc&) {
        FreeDataTable(table, shape);
        if (asked || !options.acceptShape)
            throw;
        if (const DataLoad verdict = checkThenAsk(); verdict != DataLoad::Ok)
            return verdict;
        allocate();
    }
    const char* p = SkipByteOrderMark(text);
    SkipLines(p, shape.namesLineIndex);
    const bool named = ReadNames(p, table.names, columns);

    // The column ranges come with the read: piece 0 keeps them in the table,
    // every other piece in two rows of its own, merged below. A very wide
    // table of few records walks its rows once more instead.
    const auto width = static_cast<std::size_t>(columns);
    const auto others = static_cast<std::size_t>(count - 1);
    const bool rangesInRead =
        others * 2 * width <= 16384 || 16 * others <= static_cast<std::size_t>(records);
    std::vector<float> otherRanges(rangesInRead ? others * 2 * width : 0);
    auto lowOf = [&](std::size_t i) {
        return i == 0 ? table.minimum.data() : otherRanges.data() + (i - 1) * 2 * width;
    };
    auto highOf = [&](std::size_t i) {
        return i == 0 ? table.maximum.data() : otherRanges.data() + (i - 1) * 2 * width + width;
    };
    ParallelFor(count, [&](int i, const HaltCheck&) {
        const auto index = static_cast<std::size_t>(i);
        RecordPiece& piece = pieces[index];
        const char* q = piece.first;
        float* row = table.rows.data() + static_cast<std::size_t>(piece.firstRecord) * width;
        const int room = static_cast<int>(piece.lines);
        bool whole = true;
        piece.records = rangesInRead ? ReadRecordsInto<true>(q, piece.last, row, room, columns,
                                                             lowOf(index), highOf(index), whole)
                                     : ReadRecordsInto<false>(q, piece.last, row, room, columns,
                                                              nullptr, nullptr, whole);
        // Every counted line read, and nothing left over.
        piece.whole = whole && piece.records == room && q == piece.last;
    });
    long long read = 0;
    const bool whole = CountWholeRecords(pieces, read) && named;
    shape.records = static_cast<int>(std::min<long long>(read, INT_MAX));
    if (!whole) {
        FreeDataTable(table, shape);
        return DataLoad::BadData;
    }
    if (!asked && options.acceptShape && !options.acceptShape(shape)) {
        FreeDataTable(table, shape);
        return DataLoad::Refused;
    }

    if (!rangesInRead) {
        ComputeColumnRanges(table, shape);
        return DataLoad::Ok;
    }
    bool any = pieces[0].records > 0;
    for (std::size_t i = 1; i < pieces.size(); ++i) {
        if (pieces[i].records == 0)
            continue;
        WidenRanges(lowOf(i), highOf(i), width, table.minimum.data(), table.maximum.data(), any);
        any = true;
    }
    SetContextsAndRoles(table, columns);
    return DataLoad::Ok;
}

bool ReadRecordLines(const char* first, const char* last, DataRows& rows, float* minimum,
                     float* maximum, bool& any)
{
    if (std::memchr(first, '\0', static_cast<std::size_t>(last - first)) != nullptr)
        return false;
    const int columns = rows.columns();
    std::vector<RecordPiece> pieces = CutAtLineStarts(first, last);
    const int count = static_cast<int>(pieces.size());
    const long long lines = CountPieceLines(pieces);
    if (lines > INT_MAX)
        return false;
    rows.Reshape(static_cast<int>(lines), columns);
    const auto width = static_cast<std::size_t>(columns);
    std::vector<float> ranges(pieces.size() * 2 * width);
    ParallelFor(count, [&](int i, const HaltCheck&) {
        const auto index = static_cast<std::size_t>(i);
        RecordPiece& piece = pieces[index];
        const char* q = piece.first;
        float* row = rows.data() + static_cast<std::size_t>(piece.firstRecord) * width;
        const int room = static_cast<int>(piece.lines);
        float* low = ranges.data() + index * 2 * width;
        bool whole = true;
        piece.records =
            ReadRecordsInto<true>(q, piece.last, row, room, columns, low, low + width, whole);
        piece.whole = whole && piece.records == room && q == piece.last;
    });
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        if (!pieces[i].whole)
            return false;
        if (pieces[i].records == 0)
            continue;
        const float* low = ranges.data() + i * 2 * width;
        WidenRanges(low, low + width, width, minimum, maximum, any);
        any = true;
    }
    return true;
}
