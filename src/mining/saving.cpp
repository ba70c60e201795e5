#include "mining/saving.h"

#include <cerrno>
#include <cstring>

#include "fuzzy/rule_base.h"
#include "fuzzy/rule_base_file.h"
#include "table/file_paths.h"

bool SaveInfo(const std::vector<std::string>& lines, const std::string& path, std::string& error)
{
    std::string text;
    for (const std::string& line : lines) {
        text += line;
        text += "\r\n";
    }
    return WriteFileAtomically(path, text, error);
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
    errno = 0;
    if (SaveRuleBase(associations, path))
        return true;
    error = errno != 0 ? std::strerror(errno) : "the file cannot be written";
    return false;
}
