// Both variable file readers over arbitrary bytes: no crash, only their
// result codes, and the file readers agree with the readers of a text.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <unistd.h>

#include "fuzzy/universe.h"
#include "mining/context_universe.h"
#include "table/variable_file.h"

namespace {

DataTable TableOf(int columns)
{
    DataTable table;
    for (int c = 0; c < columns; ++c) {
        table.names.push_back("v" + std::to_string(c));
        table.low.push_back(static_cast<float>(c));
        table.high.push_back(static_cast<float>(c + 1));
    }
    return table;
}

void CheckContexts(const DataTable& table)
{
    for (std::size_t c = 0; c < table.low.size(); ++c)
        if (!std::isfinite(table.low[c]) || !std::isfinite(table.high[c]))
            std::abort();
}

// A plain array: it must outlive the handler that removes the file at exit.
char scratchPath[] = "/tmp/lingmine-var-fuzz-XXXXXX";

const char* ScratchPath()
{
    static const bool made = [] {
        const int fd = ::mkstemp(scratchPath);
        if (fd < 0)
            std::abort();
        ::close(fd);
        std::atexit([] { std::remove(scratchPath); });
        return true;
    }();
    (void)made;
    return scratchPath;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The first byte chooses the column count (1 to 8), the rest is the file.
    const int columns = size > 0 ? 1 + data[0] % 8 : 3;
    const std::string text =
        size > 0 ? std::string(reinterpret_cast<const char*>(data) + 1, size - 1) : std::string();

    DataTable linguistic = TableOf(columns);
    std::vector<int> roles(static_cast<std::size_t>(columns), 0);
    const int result = ReadVariableText(roles, text.c_str(), linguistic, columns);
    if (result < kVarOk || result > kVarBadContext)
        std::abort();
    CheckContexts(linguistic);

    DataTable fTransform = TableOf(columns);
    std::vector<int> ftRoles(static_cast<std::size_t>(columns), 0);
    const int ftResult = ReadFTVariableText(ftRoles, text.c_str(), fTransform, columns);
    if (ftResult != kVarOk && ftResult != kVarUnreadable && ftResult != kVarBadRole &&
        ftResult != kVarBadContext)
        std::abort();
    CheckContexts(fTransform);
    for (int role : ftRoles)
        if (role < -1)
            std::abort();
    if (auto universe = BuildContextUniverse(fTransform.low, fTransform.high, columns, nullptr))
        if (universe->dimension != columns)
            std::abort();

    // Through a file now and then (a file is slow): the same results. A NUL
    // ends the text in memory, so only texts without one are compared.
    if (text.find('\0') == std::string::npos && (size % 16 == 0)) {
        std::FILE* file = std::fopen(ScratchPath(), "wb");
        if (file == nullptr)
            std::abort();
        std::fwrite(text.data(), 1, text.size(), file);
        std::fclose(file);
        DataTable fromFile = TableOf(columns);
        std::vector<int> fileRoles(static_cast<std::size_t>(columns), 0);
        if (ReadVariableFile(fileRoles, ScratchPath(), fromFile, columns) != result ||
            fileRoles != roles)
            std::abort();
        DataTable ftFromFile = TableOf(columns);
        std::vector<int> ftFileRoles(static_cast<std::size_t>(columns), 0);
        if (ReadFTVariableFile(ftFileRoles, ScratchPath(), ftFromFile, columns) != ftResult ||
            ftFileRoles != ftRoles)
            std::abort();
    }
    return 0;
}
