/*
 * Writes rule bases, file copies and report text to disk, always through the safe writer: each
 * save is a StreamWriter callback passed to WriteFileSafely or PrepareFileSafely. RuleBaseWriter
 * formats a base in parallel blocks, and CopyWriter streams an existing file in chunks of 1 MiB;
 * both can be stopped by a HaltCheck. BesideDataFiles expects the calls PrepareRecords,
 * PrepareProjected and Commit in that order. The prepare steps stage each file and record a note,
 * a failure or a stop in shared members; once a failure or stop is recorded, later prepares do
 * nothing and Commit discards what was staged.
 */
#include "mining/saving.h"

#include <cstdio>
#include <memory>
#include <utility>
#include <vector>

#include "fuzzy/rule_base.h"
#include "fuzzy/rule_base_file.h"
#include "platform/parallel.h"
#include "platform/safe_file_writer.h"
#include "table/file_paths.h"

#include <sys/stat.h>

namespace {

// A stream writer that gave up without a stream error: the base names a
// method outside the tables.
std::string Reason(const std::error_code& error)
{
    // invalid_argument maps to a fixed message; every other error gives the system's text for its
    // code.
    return error == std::errc::invalid_argument ? "the file cannot be written" : error.message();
}

// Writes the base's text to a stream, its rules formatted on every core: a
// data rule base runs to hundreds of megabytes. A true answer of `halted`
// ends the writing between blocks of rules.
StreamWriter RuleBaseWriter(const CRuleBase& base, const HaltCheck& halted = {})
{
    // The base is captured by reference, so it must outlive the returned writer; `halted` is
    // copied.
    return [&base, halted](std::FILE* stream) {
        // Each block's body runs through ParallelFor with `halted` as its stop, and the per-block
        // check that ParallelFor passes in is ignored; the writer returns whatever WriteRuleBase
        // returns.
        const BlockRunner runBlocks = [&halted](int count, const std::function<void(int)>& body) {
            return ParallelFor(
                count, [&body](int block, const HaltCheck&) { body(block); }, halted);
        };
        return WriteRuleBase(base, stream, runBlocks);
    };
}

std::error_code WriteRuleBaseFile(const CRuleBase& base, const std::string& path,
                                  const SafeWriteOptions& options)
{
    return WriteFileSafely(path, RuleBaseWriter(base), options);
}

// Copies the file at `from` to a stream, asking `halted` between chunks.
StreamWriter CopyWriter(const std::string& from, const HaltCheck& halted)
{
    // The path and the check are copied in, and the source is opened again each time the writer
    // runs; a source that cannot be opened fails the write.
    return [from, halted](std::FILE* stream) {
        std::unique_ptr<std::FILE, decltype(&std::fclose)> source(std::fopen(from.c_str(), "rb"),
                                                                  &std::fclose);
        if (!source)
            return false;
        // The copy reads and writes 1 MiB at a time.
        std::vector<char> buffer(std::size_t{1} << 20);
        for (;;) {
            if (halted && halted())
                return false;
            const std::size_t got = std::fread(buffer.data(), 1, buffer.size(), source.get());
            if (got > 0 && std::fwrite(buffer.data(), 1, got, stream) != got)
                return false;
            // A short read ends the copy, which succeeds only when it stopped at end of file
            // rather than on a read error; an empty source gives an empty copy.
            if (got < buffer.size())
                return std::ferror(source.get()) == 0;
        }
    };
}

// Whether two paths name one file (through links and other spellings too).
bool SameFile(const std::string& a, const std::string& b)
{
    struct stat first {};
    struct stat second {};
    // A path that cannot be stat'ed, such as a file not yet created, counts as a different file.
    return ::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0 &&
           first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

} // namespace

bool SaveRuleBase(const CRuleBase& base, const std::string& path, std::error_code* error)
{
    const std::error_code result = WriteRuleBaseFile(base, path, {});
    if (error != nullptr)
        *error = result;
    return !result;
}

bool RefreshRuleBase(const CRuleBase& base, const std::string& path)
{
    SafeWriteOptions options;
    options.keepIdentical = true;
    return !WriteRuleBaseFile(base, path, options);
}

bool RefreshCopy(const std::string& from, const std::string& path)
{
    SafeWriteOptions options;
    options.keepIdentical = true;
    return !WriteFileSafely(path, CopyWriter(from, {}), options);
}

// Both target paths are derived from the data path once, here, by changing its extension.
BesideDataFiles::BesideDataFiles(std::string dataPath, std::string varPath)
    : dataPath_(std::move(dataPath)), varPath_(std::move(varPath)),
      recordsPath_(ChangeFileExt(dataPath_, ".rb")),
      projectedPath_(ChangeFileExt(dataPath_, "2.rb"))
{
}

bool BesideDataFiles::Prepare(const std::string& path, const StreamWriter& write,
                              PreparedFile& prepared)
{
    // Standard input has no folder of its own; the user's own files are
    // never replaced by a rule base.
    if (!failure_.empty() || stopped_ || !IsOwnRegularFile(dataPath_) ||
        SameFile(path, dataPath_) || SameFile(path, varPath_))
        return false;
    SafeWriteOptions options;
    options.keepIdentical = true;
    options.regularOnly = true; // a named pipe there would take the run's time, or hang it
    const std::error_code error = PrepareFileSafely(path, write, options, prepared);
    // Checked after the write because the writer itself sets stopped_ through Remembering;
    // whatever was staged is then dropped.
    if (stopped_) {
        prepared = PreparedFile(); // whatever was made ready goes
        return false;
    }
    // A target that is not a regular file only adds a note and leaves failure_ empty, so the other
    // file can still be prepared; any other error is recorded and blocks later prepares and
    // Commit.
    if (error == SafeWriteError::NotRegular) {
        notes_.push_back(path + " is no regular file; it was not written");
    } else if (error) {
        failure_ =
            "the rule bases beside the data were not written: " + path + ": " + Reason(error);
    }
    return !error;
}

HaltCheck BesideDataFiles::Remembering(const HaltCheck& halted)
{
    if (!halted)
        return {};
    // Once stopped_ is true, `halted` is no longer called, and every later writer and Commit see
    // the stop; `this` is captured, so the writer must run while this object exists.
    return [this, halted] { return stopped_ = stopped_ || halted(); };
}

void BesideDataFiles::PrepareRecords(const CRuleBase& base, const HaltCheck& halted)
{
    Prepare(recordsPath_, RuleBaseWriter(base, Remembering(halted)), records_);
}

void BesideDataFiles::PrepareProjected(const CRuleBase& base, bool sameAsRecords,
                                       const HaltCheck& halted)
{
    // When the projected base is the records' base and DATA.rb was staged, the staged content is
    // copied instead of formatting the same base twice.
    if (sameAsRecords && records_.Ready())
        Prepare(projectedPath_, CopyWriter(records_.ContentPath(), Remembering(halted)),
                projected_);
    else
        Prepare(projectedPath_, RuleBaseWriter(base, Remembering(halted)), projected_);
}

bool BesideDataFiles::Commit()
{
    // After a failure or a stop, both staged files are dropped and nothing is committed.
    if (!failure_.empty() || stopped_) {
        records_ = PreparedFile();
        projected_ = PreparedFile();
        return false;
    }
    // Records are committed before projected; the first error sets failure_ and ends the loop.
    for (PreparedFile* file : {&records_, &projected_})
        if (const std::error_code error = file->Commit()) {
            failure_ = "the rule bases beside the data were not written: " + Reason(error);
            return false;
        }
    return true;
}

bool SaveInfo(const std::vector<std::string>& lines, const std::string& path, std::string& error)
{
    // Each line is followed by CR LF, and a failed write of either ends the stream with false; an
    // empty list of lines gives an empty file.
    const std::error_code result = WriteFileSafely(path, [&lines](std::FILE* stream) {
        for (const std::string& line : lines)
            if (std::fwrite(line.data(), 1, line.size(), stream) != line.size() ||
                std::fputs("\r\n", stream) == EOF)
                return false;
        return true;
    });
    if (result)
        error = Reason(result);
    return !result;
}

void AddFileLinesToComment(CRuleBase& associations, const std::string& dataPath,
                           const std::string& varPath)
{
    std::string comment = associations.comment.value_or(std::string());
    // Any occurrence of "DataFile" in the comment, not only one added here, skips the addition, so
    // repeated saves add the lines only once.
    if (comment.find("DataFile") != std::string::npos)
        return;
    comment += "\nDataFile: " + dataPath;
    comment += "\nVarfile: " + varPath;
    associations.comment = comment;
}

bool SaveAssociations(CRuleBase& associations, const std::string& path, const std::string& dataPath,
                      const std::string& varPath, std::string& error)
{
    // The comment is changed before the save and stays changed if the save fails.
    AddFileLinesToComment(associations, dataPath, varPath);
    std::error_code result;
    if (SaveRuleBase(associations, path, &result))
        return true;
    error = Reason(result);
    return false;
}
