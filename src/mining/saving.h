#pragma once

#include <cstdio>
#include <functional>
#include <string>
#include <system_error>
#include <vector>

#include "platform/parallel.h"
#include "platform/safe_file_writer.h"

class CRuleBase;

// Writes base as a rule base file at path through the one safe writer: an
// existing file is never left half-written. False when nothing was written
// (the folder cannot be written, a write failed, or the base names a method
// outside the tables); `error`, when given, says why.
bool SaveRuleBase(const CRuleBase& base, const std::string& path, std::error_code* error = nullptr);

// SaveRuleBase for the rule bases a run derives from its data: a file that
// already holds exactly this text is left as it is, untouched (runs on the
// same data with other parameters derive the same files).
bool RefreshRuleBase(const CRuleBase& base, const std::string& path);

// Makes the file at `path` a copy of the file at `from` in the way of
// RefreshRuleBase: an equal file is left untouched. False when nothing was
// written.
bool RefreshCopy(const std::string& from, const std::string& path);

// The two rule bases a Linguistic run writes beside its data: DATA.rb with
// every column and one rule per record, DATA2.rb with the chosen columns.
// Both are made ready first and then replaced together, so that they always
// come from one run; when either cannot be written, neither is replaced.
// A path that is no regular file (a named pipe, a device, a folder) is
// skipped with a note; the name of the data or the variable file itself, and
// data that is no regular file of its own, are skipped without one.
class BesideDataFiles {
public:
    BesideDataFiles(std::string dataPath, std::string varPath);

    // Makes the records' base ready as DATA.rb. `halted` is asked now and
    // then on the calling thread; when it answers true the writing gives up,
    // and neither file will be replaced (see Stopped).
    void PrepareRecords(const CRuleBase& base, const HaltCheck& halted = {});
    // Makes the projected base ready as DATA2.rb. `sameAsRecords` says that it
    // is the records' base itself: its text is then copied, not formatted.
    void PrepareProjected(const CRuleBase& base, bool sameAsRecords, const HaltCheck& halted = {});
    // Replaces both files; false when either could not be written or the
    // writing was stopped, and then neither is replaced.
    bool Commit();

    // Whether a stop ended the writing (no failure: Failure stays empty).
    bool Stopped() const { return stopped_; }

    // Paths that were skipped, one line each ("PATH is no regular file; ...").
    const std::vector<std::string>& Notes() const { return notes_; }
    // Why nothing was replaced, when Commit said false.
    const std::string& Failure() const { return failure_; }

    const std::string& RecordsPath() const { return recordsPath_; }
    const std::string& ProjectedPath() const { return projectedPath_; }

private:
    // Whether `path` is to be written, noting why not when it is not.
    bool Prepare(const std::string& path, const std::function<bool(std::FILE*)>& write,
                 PreparedFile& prepared);
    // `halted` as the writers ask it: a true answer is remembered.
    HaltCheck Remembering(const HaltCheck& halted);

    std::string dataPath_;
    std::string varPath_;
    std::string recordsPath_;
    std::string projectedPath_;
    PreparedFile records_;
    PreparedFile projected_;
    std::vector<std::string> notes_;
    std::string failure_;
    bool stopped_ = false;
};

// Writes the report as an info file: every line ended by CR LF, streamed line
// by line, atomically.
bool SaveInfo(const std::vector<std::string>& lines, const std::string& path, std::string& error);

// Adds "\nDataFile: ..." and "\nVarfile: ..." to the comment of the found
// associations, unless an earlier save already did.
void AddFileLinesToComment(CRuleBase& associations, const std::string& dataPath,
                           const std::string& varPath);

// Save Assocs: AddFileLinesToComment, then the rule base file, written
// atomically.
bool SaveAssociations(CRuleBase& associations, const std::string& path, const std::string& dataPath,
                      const std::string& varPath, std::string& error);
