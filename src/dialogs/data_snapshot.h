#pragma once

// A table file read once, off the window's thread, for everything that shows
// it: the data view, its column summaries and the context dialog.

#include <memory>
#include <string>
#include <vector>

#include "table/data_file.h"

// What the data view shows of one table file, read off the window's thread.
struct TDataSnapshot {
    std::string path;
    // The file as it was read: a later change on disk makes the snapshot stale.
    long long size = -1;
    long long modified = 0; // nanoseconds since the epoch
    DataTable table;
    DataShape shape;
    // Why the file gave no table (empty when it did).
    std::string error;
    // Columns the reader left out, each with its reason.
    std::vector<std::string> leftOut;

    struct Column {
        float minimum = 0;
        float maximum = 0;
        long long missing = 0;
        std::vector<int> histogram; // counts of kBins equal intervals from minimum to maximum
    };
    static constexpr int kBins = 24;
    std::vector<Column> columns;

    ~TDataSnapshot();

    // True while the file at `path` is still the one that was read.
    bool Current() const;
};

// Reads a table file and sums up its columns (any thread).
std::shared_ptr<TDataSnapshot> ReadDataSnapshot(const std::string& path);
