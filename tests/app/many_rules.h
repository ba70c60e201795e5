#pragma once

// A large made-up result for the rule browser: `count` rules over
// `antecedents` variables and one succedent "w", each antecedent taking part
// in two rules of three, words and four-fold tables drawn from a fixed seed.

#include <QRandomGenerator>

#include <string>
#include <utility>

#include "mining/rule_export.h"

inline ExportModel ManyRules(int count, int antecedents)
{
    ExportModel rules;
    const char* const names[] = {"x", "y", "z", "u", "v", "s", "t"};
    for (int v = 0; v < antecedents; ++v)
        rules.variables.push_back({names[v % 7], false, 0.0, 1.0});
    rules.variables.push_back({"w", true, 0.0, 1.0});
    const char* const words[] = {"small", "very small", "medium", "roughly big", "big"};
    QRandomGenerator random(7);
    for (int i = 0; i < count; ++i) {
        ExportRule rule;
        rule.number = i + 1;
        for (int v = 0; v < antecedents; ++v)
            if (random.bounded(3) > 0)
                rule.antecedent.push_back({v, "", words[random.bounded(5)]});
        rule.succedent.push_back({antecedents, "", words[random.bounded(5)]});
        AssociationCounts n;
        n.a = 1 + int(random.bounded(50));
        n.b = int(random.bounded(50));
        n.c = int(random.bounded(50));
        n.d = int(random.bounded(500));
        rule.counts = n;
        rules.rules.push_back(std::move(rule));
    }
    return rules;
}
