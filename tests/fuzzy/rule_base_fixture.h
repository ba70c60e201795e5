/*
 * Test helpers shared by the rule base tests. MakeRuleBase builds a CRuleBase through its variable
 * constructor, fills one cell per variable for each rule through AddValue, and then calls
 * ResetRuleState. ReadWholeText returns a file's raw bytes.
 */
#pragma once

#include "fuzzy/rule_base.h"
#include "fuzzy/universe.h"

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

// A base from the variable constructor: the first antecedentCount names are
// antecedents, the rest succedents; each rule lists its texts in the same
// order. Contexts default to [0, 1].
inline std::unique_ptr<CRuleBase> MakeRuleBase(const std::vector<std::string>& names,
                                               int antecedentCount,
                                               const std::vector<std::vector<std::string>>& rules,
                                               std::vector<CInterval> contexts = {})
{
    const int count = static_cast<int>(names.size());
    // Role 0 makes an antecedent and role 1 makes a succedent, so the first antecedentCount names
    // become antecedents.
    std::vector<int> roles(names.size(), 1);
    for (int i = 0; i < antecedentCount; i++)
        roles[static_cast<std::size_t>(i)] = 0;
    if (contexts.empty())
        contexts.assign(names.size(), CInterval{0.0, 1.0});
    CUniverse universe(contexts.data(), count);
    auto base = std::make_unique<CRuleBase>(antecedentCount, count - antecedentCount, names, roles,
                                            universe, 301);
    for (const auto& rule : rules) {
        for (int q = 0; q < count; q++) {
            // Position q maps to antecedent index q, or past antecedentCount to a complemented
            // succedent index. With antecedentCount 2, q 3 gives ~1, which is -2.
            const VariableIndex v = q < antecedentCount ? q : ~(q - antecedentCount);
            base->GetVariable(v)->valueIndices.push_back(
                base->AddValue(rule[static_cast<std::size_t>(q)], v));
        }
    }
    // This runs after every cell is in, so the rule state is sized to the final rule count.
    base->ResetRuleState();
    return base;
}

inline std::string ReadWholeText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}
