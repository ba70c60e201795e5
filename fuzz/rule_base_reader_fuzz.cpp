// The rule base reader over arbitrary bytes: no crash, an error always with a
// message, and a base it accepts writes a text that reads back to the same
// text. Small bases are also run through the inference.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzzy/rule_base.h"
#include "fuzzy/rule_base_file.h"
#include "fuzzy/rule_base_reader.h"
#include "inference/inference.h"

namespace {

// Writes the base into a growing memory buffer through open_memstream and returns it as a string.
std::string Written(const CRuleBase& base)
{
    char* buffer = nullptr;
    std::size_t size = 0;
    std::FILE* stream = ::open_memstream(&buffer, &size);
    if (stream == nullptr)
        std::abort();
    const bool ok = WriteRuleBase(base, stream);
    // The stream is closed before the buffer is read, since buffer and size are final only after
    // the close. The buffer is freed before ok is checked, so a failed write does not leak it.
    std::fclose(stream);
    std::string text(buffer, size);
    std::free(buffer);
    if (!ok)
        std::abort();
    return text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    RuleBaseReadResult read = ReadRuleBase(text);
    if (read.base == nullptr) {
        // A rejected text must come with a message and a line number of at least 0.
        if (read.error.empty() || read.errorLine < 0)
            std::abort();
        return 0;
    }
    // The first writing is compared with its own re-reading, not with the input. Inputs may differ
    // in form, but written text must be stable from then on.
    const std::string once = Written(*read.base);
    RuleBaseReadResult again = ReadRuleBase(once);
    if (again.base == nullptr || Written(*again.base) != once)
        std::abort();

    CRuleBase& base = *read.base;
    // Inference runs only on small bases: up to 40 rules, 8 antecedents and a discretisation of
    // 2000 points per variable.
    if (base.GetRuleCount() > 40 || base.GetAntecedentCount() > 8)
        return 0;
    // Succedents use negative indices, from -GetSuccedentCount() to -1, and antecedents run from 0
    // upward.
    for (int v = -base.GetSuccedentCount(); v < base.GetAntecedentCount(); v++)
        if (base.GetDiscretization(v) > 2000)
            return 0;
    std::string error;
    int rule = 0;
    auto prepared =
        PreparedInference::Prepare(base, InferenceFunction::LogicalDeduction,
                                   DefuzzFunction::SimpleDefuzzLingExpression, error, rule);
    if (prepared == nullptr) {
        if (error.empty())
            std::abort();
        return 0;
    }
    auto workspace = prepared->MakeWorkspace();
    std::vector<double> inputs;
    // Inputs step through each context at 0, 40 and 80 percent. With context 0 to 10, variables 0
    // to 3 get 0, 4, 8 and 0.
    for (int v = 0; v < base.GetAntecedentCount(); v++)
        inputs.push_back(base.GetContextLow(v) +
                         (v % 3) * 0.4 * (base.GetContextHigh(v) - base.GetContextLow(v)));
    double prediction = 0;
    // A prediction is checked only when one was made, and it must lie within the succedent's
    // range.
    if (prepared->Infer(inputs, *workspace, prediction) == PreparedInference::Outcome::Predicted &&
        !(prediction >= prepared->SuccedentLow() && prediction <= prepared->SuccedentHigh()))
        std::abort();
    return 0;
}
