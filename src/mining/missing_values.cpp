/*
 * Puts the CSV reader's notes on the report and, before a run, drops every record that lacks a
 * value in a column the run uses. LeaveOutIncompleteRecords picks the used columns from the roles,
 * tallies the missing cells per column and reports the totals. It then either ends the run when no
 * record is left, or shrinks the table's rows and the shape's record count together.
 */
#include "mining/missing_values.h"

#include <string>

#include "table/csv_reader.h"
#include "table/data_file.h"

void ReportCsvNotes(MiningHost& host, const CsvReport& report)
{
    for (const CsvDroppedColumn& column : report.textColumns)
        host.AddOutputLine("Column \"" + column.name + "\" holds text (line " +
                           std::to_string(column.line) + ": \"" + column.value + "\"); left out.");
    for (const CsvDroppedColumn& column : report.emptyColumns)
        host.AddOutputLine("Column \"" + column.name + "\" holds no values; left out.");
}

bool LeaveOutIncompleteRecords(MiningHost& host, DataTable& table, DataShape& shape,
                               const std::vector<int>& roles, bool fTransform)
{
    const int columns = table.rows.columns();
    std::vector<int> used;
    // Columns beyond the end of `roles` take no part, so a short roles list leaves the trailing
    // columns unchecked.
    for (int column = 0; column < columns && column < static_cast<int>(roles.size()); ++column) {
        const int role = roles[static_cast<std::size_t>(column)];
        if (fTransform ? (role == -1 || role >= 2) : (role == 1 || role == 2))
            used.push_back(column);
    }
    const int records = table.rows.size();
    std::vector<bool> keep(static_cast<std::size_t>(records), true);
    std::vector<int> missingIn(static_cast<std::size_t>(columns), 0);
    int leftOut = 0;
    for (int record = 0; record < records; ++record) {
        const auto row = table.rows[record];
        bool complete = true;
        // A record missing values in two used columns counts once in leftOut but once in each
        // column's tally, so the listed counts can add up to more than leftOut.
        for (const int column : used)
            if (IsMissingValue(row[static_cast<std::size_t>(column)])) {
                complete = false;
                ++missingIn[static_cast<std::size_t>(column)];
            }
        if (!complete) {
            keep[static_cast<std::size_t>(record)] = false;
            ++leftOut;
        }
    }
    if (leftOut == 0)
        return true;

    std::string counts;
    for (const int column : used) {
        const int n = missingIn[static_cast<std::size_t>(column)];
        if (n == 0)
            continue;
        counts += counts.empty() ? "" : ", ";
        counts += table.names[static_cast<std::size_t>(column)] + ": " + std::to_string(n);
    }
    host.AddOutputLine("Records left out for missing values: " + std::to_string(leftOut) + " of " +
                       std::to_string(records) + " (" + counts + ").");
    // Nothing is removed in this case: the table stays whole and the run ends at the reported
    // check.
    if (leftOut == records) {
        host.ReportCheck(RunField::DataFile, "No record has a value in every column of the run.");
        return false;
    }
    table.rows.KeepRecords(keep);
    // The shape follows the kept rows so later steps see the reduced count, e.g. 10 records with 3
    // incomplete leave 7.
    shape.records = table.rows.size();
    return true;
}
