#pragma once

#include <string>

#include "mining/mining_host.h"

class DatabaseConnection;

// Where the records are: a table of a database and the column that orders
// its records (empty: the table's own order).
struct DatabaseTableSource {
    std::string table;
    std::string orderColumn;
    // Write a variable file with the default roles and the columns' ranges
    // at the run's variable path when none is there.
    bool writeMissingVariableFile = false;
};

// What the caller reports beside the run.
struct DatabaseRunNotes {
    bool wroteVariableFile = false;
    std::string variableFileError; // why a missing variable file was not written
    long long bytesReceived = 0;
    long long countRows = 0; // rows of the count table
};

// The mining run of the host's parameters on a database table: the database
// labels and counts the records, and the counts stand for the records in
// the run, which reports as for the same rows read from a data file. No rule
// bases are written beside the data. False as RunMining.
bool RunDatabaseMining(MiningHost& host, DatabaseConnection& db, const DatabaseTableSource& source,
                       DatabaseRunNotes& notes);
