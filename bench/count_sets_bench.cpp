// Counting the hypotheses of condition sets over one million rules of 14
// antecedents and one succedent, as a linguistic run with --max-length K
// does (K = 1 to 4). Labels per variable and their skew vary as in measured
// data: 16 to 38 labels, a few of them frequent.

#include "fuzzy/rule_base.h"
#include "fuzzy/universe.h"
#include "mining/condition_sets.h"

#include <benchmark/benchmark.h>

#include "label_texts.h"

#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int kRules = 1000000;
constexpr int kAntecedents = 14;

CRuleBase& DataBase()
{
    static std::unique_ptr<CRuleBase> base = [] {
        const int n = kAntecedents + 1;
        std::vector<std::string> names;
        std::vector<int> roles;
        for (int i = 0; i < n; i++) {
            names.push_back("column" + std::to_string(i));
            roles.push_back(i < kAntecedents ? 0 : 1);
        }
        auto made = std::make_unique<CRuleBase>(kAntecedents, 1, names, roles,
                                                CUniverse(-100.0, 100.0, n), 301);
        std::mt19937 random(7);
        for (int q = 0; q < n; q++) {
            const VariableIndex v = q < kAntecedents ? q : ~0;
            // Every fourth variable takes signed labels too.
            std::vector<std::string> labels;
            const int count = 16 + q % 5;
            for (int i = 0; i < count; ++i) {
                labels.push_back(kLabelTexts[i]);
                if (q % 4 == 3)
                    labels.push_back(std::string("-") + kLabelTexts[i]);
            }
            std::vector<int> index;
            for (const std::string& label : labels)
                index.push_back(made->AddValue(label, v, 0));
            std::binomial_distribution<int> pick(static_cast<int>(labels.size()) - 1, 0.35);
            std::vector<int> uses(labels.size(), 0);
            IndexColumn& column = made->GetVariable(v)->valueIndices;
            column.resize(kRules);
            for (int r = 0; r < kRules; r++) {
                const auto i = static_cast<std::size_t>(pick(random));
                column.Set(static_cast<std::size_t>(r), index[i]);
                ++uses[i];
            }
            for (std::size_t i = 0; i < labels.size(); ++i)
                made->values[index[i]]->AddRefs(uses[i]);
        }
        made->ResetRuleState();
        return made;
    }();
    return *base;
}

void BM_CountConditionSets(benchmark::State& state)
{
    CRuleBase& base = DataBase();
    // Keeps what a strict quantifier would: few tables.
    const TableFilter keep = [](const FourFoldTable& t) {
        return t.a >= 2000 && t.a * 10 >= (t.a + t.b) * 9;
    };
    long long hypotheses = 0;
    for (auto _ : state) {
        std::vector<ConditionSet> sets;
        CountConditionSets(base, static_cast<int>(state.range(0)), 5000, sets, nullptr, keep);
        hypotheses = 0;
        for (const ConditionSet& s : sets)
            hypotheses += s.hypotheses;
    }
    state.counters["hypotheses"] = static_cast<double>(hypotheses);
}
BENCHMARK(BM_CountConditionSets)
    ->DenseRange(1, 4)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();

} // namespace
