/*
 * Picks an export format from the file name's extension, builds the shared export model from the
 * source and renders it as CSV, JSON or FCL text. It then hands the whole text to WriteFileSafely.
 * Each failure returns false with a reason in `error`, and only a failed write happens after the
 * file has been touched.
 */
#include "mining/rule_export.h"

#include "fuzzy/rule_base.h"
#include "platform/safe_file_writer.h"

namespace {

std::string BaseName(const std::string& path)
{
    // Only '/' separates directories here; if there is none, the whole path is the name.
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool EndsWithNoCase(const std::string& text, const char* suffix)
{
    const std::string s = suffix;
    if (text.size() < s.size())
        return false;
    for (std::size_t i = 0; i < s.size(); ++i) {
        // Only A-Z in the text are folded, so the suffix must be given in lower case: "Rules.CSV"
        // matches ".csv".
        char c = text[text.size() - s.size() + i];
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        if (c != s[i])
            return false;
    }
    return true;
}

} // namespace

std::optional<ExportFormat> ExportFormatOf(const std::string& path)
{
    const std::string name = BaseName(path);
    if (EndsWithNoCase(name, ".csv"))
        return ExportFormat::Csv;
    if (EndsWithNoCase(name, ".json"))
        return ExportFormat::Json;
    if (EndsWithNoCase(name, ".fcl"))
        return ExportFormat::Fcl;
    return std::nullopt;
}

bool ExportRules(const RuleExportSource& source, const std::string& path, std::string& error)
{
    const std::optional<ExportFormat> format = ExportFormatOf(path);
    // The extension is checked before the rules, so a bad name is reported even when there is
    // nothing to export.
    if (!format) {
        error = "unknown export format (use .csv, .json or .fcl)";
        return false;
    }
    if (source.rules == nullptr) {
        error = "no associations to export";
        return false;
    }
    const ExportModel model = BuildExportModel(source);
    std::string text;
    switch (*format) {
    case ExportFormat::Csv:
        text = ExportRulesCsv(model);
        break;
    case ExportFormat::Json:
        text = ExportRulesJson(model);
        break;
    case ExportFormat::Fcl:
        text = ExportRulesFcl(model, *source.rules, error);
        // ExportRulesFcl reports failure only through `error`, so a non-empty message stops here
        // before any file is written.
        if (!error.empty())
            return false;
        break;
    }
    // A non-zero error_code means the write failed, and its message becomes the reason.
    if (const std::error_code written = WriteFileSafely(path, text)) {
        error = written.message();
        return false;
    }
    return true;
}
