/*
 * Shared helpers for the mining tests. MakeBase builds a rule base from rows of term texts.
 * LiteralTables recounts four-fold tables the slow pairwise way, as a reference for the fast
 * counters. RuleTexts lists the rule texts, and SameTables compares two table lists field by
 * field, in order.
 */
#pragma once

// Small rule bases and the literal counting that the fast paths are checked
// against.

#include <memory>
#include <string>
#include <vector>

#include "fuzzy/rule_base.h"
#include "fuzzy/universe.h"
#include "mining/association_counting.h"

// A base over contexts [0, 100] with the given antecedent and succedent
// counts, one rule per row of texts (antecedents first).
inline std::unique_ptr<CRuleBase> MakeBase(int antecedents, int succedents,
                                           const std::vector<std::vector<std::string>>& rows)
{
    const int n = antecedents + succedents;
    std::vector<std::string> names;
    std::vector<int> roles;
    std::vector<CInterval> intervals;
    for (int i = 0; i < n; ++i) {
        // Variables are named v0, v1, and so on, and roles mark the first `antecedents` of them
        // with 0 and the rest with 1.
        names.push_back(std::string("v").append(std::to_string(i)));
        roles.push_back(i < antecedents ? 0 : 1);
        intervals.push_back(CInterval{0.0, 100.0});
    }
    auto base = std::make_unique<CRuleBase>(antecedents, succedents, names, roles,
                                            CUniverse(intervals), 301);
    for (const auto& row : rows) {
        for (int i = 0; i < n; ++i) {
            // Succedents are addressed through SuccedentIndex, counted from 0 past the
            // antecedents.
            const VariableIndex v = i < antecedents ? i : SuccedentIndex(i - antecedents);
            // One value pushed per variable for each row appends one rule, with the text's value
            // index taken from AddValue.
            base->GetVariable(v)->valueIndices.push_back(base->AddValue(row[i], v));
        }
    }
    base->ResetRuleState();
    return base;
}

// The counting exactly as first described: group equal rules pairwise, then
// compare every pair of distinct rules (c and d counted for every kind).
inline std::vector<FourFoldTable> LiteralTables(CRuleBase& rules)
{
    const int l = rules.GetRuleCount();
    // -2 marks a rule in no group, -1 the first rule of a group, and any other value points to
    // that first rule; rules below 0 become tables.
    std::vector<int> mark(l, -2);
    RuleGroups groups = rules.GroupEqualRules(0);
    for (const std::vector<int>& group : groups) {
        mark[group[0]] = -1;
        for (std::size_t j = 1; j < group.size(); ++j)
            mark[group[j]] = group[0];
    }
    std::vector<FourFoldTable> tables;
    std::vector<int> selection(l, 0);
    for (int i = 0; i < l; ++i) {
        if (mark[i] < 0) {
            tables.push_back(FourFoldTable{i, 0, 0, 0, 0});
            selection[i] = 1;
        }
    }
    for (FourFoldTable& t : tables) {
        // a first counts only the other members of the group, and the final increment adds the
        // representative itself: a group {2, 5, 9} ends with a = 3.
        for (int i = 0; i < l; ++i)
            t.a += mark[i] == t.representative;
    }
    // The loop below indexes distinct by table position k, one projected rule per table.
    std::unique_ptr<CRuleBase> distinct = rules.Project(selection);
    const int m = static_cast<int>(tables.size());
    for (int k = 0; k < m; ++k) {
        for (int j = k + 1; j < m; ++j) {
            // wk and wj are the group sizes, since a does not yet include the representative. Each
            // pair adds the other group's size to the field of the first comparison kind that
            // matches, tried in the order -1, 1, 2.
            const int wk = tables[k].a + 1;
            const int wj = tables[j].a + 1;
            if (distinct->CompareRules(k, j, -1) == 0) {
                tables[k].d += wj;
                tables[j].d += wk;
            } else if (distinct->CompareRules(k, j, 1) == 0) {
                tables[k].b += wj;
                tables[j].b += wk;
            } else if (distinct->CompareRules(k, j, 2) == 0) {
                tables[k].c += wj;
                tables[j].c += wk;
            }
        }
    }
    for (FourFoldTable& t : tables)
        ++t.a;
    return tables;
}

inline std::vector<std::string> RuleTexts(const CRuleBase& base)
{
    std::vector<std::string> texts;
    for (int i = 0; i < base.GetRuleCount(); ++i)
        texts.push_back(base.GetRuleText(i));
    return texts;
}

inline bool SameTables(const std::vector<FourFoldTable>& x, const std::vector<FourFoldTable>& y)
{
    if (x.size() != y.size())
        return false;
    for (std::size_t i = 0; i < x.size(); ++i) {
        if (x[i].representative != y[i].representative || x[i].a != y[i].a || x[i].b != y[i].b ||
            x[i].c != y[i].c || x[i].d != y[i].d)
            return false;
    }
    return true;
}
