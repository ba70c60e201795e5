// Writing, filling, projecting and grouping a data-sized rule base: one
// million rules over eight variables (seven antecedents, one succedent).

#include "fuzzy/rule_base.h"
#include "fuzzy/rule_base_file.h"
#include "fuzzy/universe.h"
#include "mining/saving.h"

#include <benchmark/benchmark.h>

#include "label_texts.h"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

// One million rules over eight variables. Filling them takes a noticeable time, so the save and
// projection benchmarks share one base built once by DataBase.
constexpr int kRules = 1000000;
constexpr int kVariables = 8;

std::unique_ptr<CRuleBase> EmptyBase()
{
    std::vector<std::string> names;
    std::vector<int> roles;
    for (int i = 0; i < kVariables; i++) {
        names.push_back("column" + std::to_string(i));
        // The first seven columns get role 0 and the last gets role 1. This matches the seven
        // antecedents and one succedent counted by the constructor arguments below.
        roles.push_back(i + 1 < kVariables ? 0 : 1);
    }
    return std::make_unique<CRuleBase>(kVariables - 1, 1, names, roles,
                                       CUniverse(0.0, 100.0, kVariables), 301);
}

// Cells as a mining run fills them: column by column, record by record.
void Fill(CRuleBase& base, int ruleCount, int textCount)
{
    std::mt19937 random(1);
    for (int q = 0; q < kVariables; q++) {
        // The seven antecedents take indices 0 to 6. The last column takes ~0, which is -1, the
        // negative index a base gives its single succedent.
        const VariableIndex v = q + 1 < kVariables ? q : ~0;
        IndexColumn& column = base.GetVariable(v)->valueIndices;
        // The column is sized to ruleCount before any cell is set, so Set only writes within it.
        column.resize(static_cast<std::size_t>(ruleCount));
        // Each cell is one of the first textCount label texts, chosen by a generator seeded with
        // 1, so every fill with the same count produces the same cells. With textCount 2 many rows
        // coincide; with 25 few do.
        for (int r = 0; r < ruleCount; r++)
            column.Set(static_cast<std::size_t>(r),
                       base.AddValue(kLabelTexts[random() % static_cast<unsigned>(textCount)], v));
    }
    base.ResetRuleState();
}

CRuleBase& DataBase()
{
    // A function-local static is built on the first call only. That build happens before the first
    // timed loop that needs it, so it is never part of a measured iteration.
    static std::unique_ptr<CRuleBase> base = [] {
        auto made = EmptyBase();
        Fill(*made, kRules, 25);
        return made;
    }();
    return *base;
}

void BM_SaveRuleBase(benchmark::State& state)
{
    CRuleBase& base = DataBase();
    const std::string path =
        (std::filesystem::temp_directory_path() / "save_rule_base_bench.rb").string();
    // Each iteration overwrites the same scratch file. The size read after the loop is that of the
    // last write.
    for (auto _ : state) {
        if (!SaveRuleBase(base, path))
            state.SkipWithError("save failed");
    }
    state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(path));
    std::filesystem::remove(path);
}
BENCHMARK(BM_SaveRuleBase)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_FillWithAddValue(benchmark::State& state)
{
    for (auto _ : state) {
        auto base = EmptyBase();
        Fill(*base, kRules, 25);
        benchmark::DoNotOptimize(base->GetRuleCount());
    }
}
BENCHMARK(BM_FillWithAddValue)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_ProjectAllRules(benchmark::State& state)
{
    CRuleBase& base = DataBase();
    for (auto _ : state) {
        auto copy = base.Project();
        benchmark::DoNotOptimize(copy->GetRuleCount());
    }
}
BENCHMARK(BM_ProjectAllRules)->Unit(benchmark::kMillisecond)->Iterations(2);

// Few texts make large groups; all 25 make mostly distinct rules.
void BM_GroupEqualRules(benchmark::State& state)
{
    // Each argument gets its own freshly filled base, built outside the timed loop, so only the
    // grouping is measured.
    auto base = EmptyBase();
    Fill(*base, kRules, static_cast<int>(state.range(0)));
    for (auto _ : state) {
        RuleGroups groups = base->GroupEqualRules(0);
        benchmark::DoNotOptimize(groups.data());
    }
}
BENCHMARK(BM_GroupEqualRules)->Arg(2)->Arg(25)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace
