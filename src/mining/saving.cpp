#include "mining/saving.h"

#include <cstdio>
#include <memory>

#include "fuzzy/rule_base.h"
#include "fuzzy/rule_base_file.h"
#include "table/parallel.h"
#include "table/safe_file_writer.h"

namespace {

// A stream writer that gave up without a stream error: the base names a
// method outside the tables.
std::string Reason(const std::error_code& error)
{
    return error == std::errc::invalid_argument ? "the file cannot be written" : error.message();
}

std::error_code WriteRuleBaseFile(const CRuleBase& base, const std::string& path,
                                  const SafeWriteOptions& options)
{
    // The rules are formatted on every core: a data rule base runs to
    // hundreds of megabytes.
    const BlockRunner runBlocks = [](int count, const std::function<void(int)>& body) {
        ParallelFor(count, [&body](int block, const HaltCheck&) { body(block); });
    };
    return WriteFileSafely(
        path, [&](std::FILE* stream) { return WriteRuleBase(base, stream, runBlocks); }, options);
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
    return !WriteFileSafely(
        path,
        [&from](std::FILE* stream) {
            std::unique_ptr<std::FILE, decltype(&std::fclose)> source(
                std::fopen(from.c_str(), "rb"), &std::fclose);
            if (!source)
                return false;
            std::vector<char> buffer(std::size_t{1} << 20);
            for (;;) {
                const std::size_t got = std::fread(buffer.data(), 1, buffer.size(), source.get());
                if (got > 0 && std::fwrite(buffer.data(), 1, got, stream) != got)
                    return false;
                if (got < buffer.size())
                    return std::ferror(source.get()) == 0;
            }
        },
        options);
}

bool SaveInfo(const std::vector<std::string>& lines, const std::string& path, std::string& error)
{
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
    if (comment.find("DataFile") != std::string::npos)
        return;
    comment += "\nDataFile: " + dataPath;
    comment += "\nVarfile: " + varPath;
    associations.comment = comment;
}

bool SaveAssociations(CRuleBase& associations, const std::string& path, const std::string& dataPath,
                      const std::string& varPath, std::string& error)
{
    AddFileLinesToComment(associations, dataPath, varPath);
    std::error_code result;
    if (SaveRuleBase(associations, path, &result))
        return true;
    error = Reason(result);
    return false;
}
