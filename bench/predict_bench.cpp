// Prediction: one million records against a rule base of a thousand rules
// over five antecedents (random evaluative expressions, a quarter of the cells
// "ignor", so that many rules fire for a record), on one thread and on every
// core; each inference method once.

#include "fuzzy/rule_base.h"
#include "fuzzy/universe.h"
#include "inference/inference.h"
#include "platform/parallel.h"

#include <benchmark/benchmark.h>

#include "label_texts.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int kRules = 1000;
constexpr int kAntecedents = 5;
constexpr std::size_t kRecords = 1000000;

constexpr unsigned kTextCount = sizeof kLabelTexts / sizeof kLabelTexts[0];

CRuleBase& Base()
{
    static std::unique_ptr<CRuleBase> base = [] {
        std::vector<std::string> names;
        std::vector<int> roles;
        for (int i = 0; i <= kAntecedents; i++) {
            names.push_back("column" + std::to_string(i));
            roles.push_back(i < kAntecedents ? 0 : 1);
        }
        auto made = std::make_unique<CRuleBase>(kAntecedents, 1, names, roles,
                                                CUniverse(0.0, 100.0, kAntecedents + 1), 301);
        std::mt19937 random(3);
        for (int r = 0; r < kRules; r++)
            for (int q = 0; q <= kAntecedents; q++) {
                const VariableIndex v = q < kAntecedents ? q : ~0;
                const bool ignored = v >= 0 && random() % 4 == 0;
                made->GetVariable(v)->valueIndices.push_back(
                    made->AddValue(ignored ? "ignor" : kLabelTexts[random() % kTextCount], v));
            }
        made->ResetRuleState();
        return made;
    }();
    return *base;
}

const std::vector<float>& Records()
{
    static const std::vector<float> rows = [] {
        std::vector<float> made(kRecords * (kAntecedents + 1));
        std::mt19937 random(4);
        std::uniform_real_distribution<float> value(0.0f, 100.0f);
        for (float& x : made)
            x = value(random);
        return made;
    }();
    return rows;
}

void Predict(benchmark::State& state)
{
    const auto method = static_cast<InferenceFunction>(state.range(0));
    // 0: every core, as LINGMINE_THREADS unset gives.
    if (state.range(1) == 0)
        unsetenv("LINGMINE_THREADS");
    else
        setenv("LINGMINE_THREADS", std::to_string(state.range(1)).c_str(), 1);
    const int threads = WorkerThreads();
    std::string error;
    int rule = 0;
    auto prepared = PreparedInference::Prepare(
        Base(), method, DefuzzFunction::SimpleDefuzzLingExpression, error, rule);
    if (prepared == nullptr) {
        state.SkipWithError(error.c_str());
        return;
    }
    const int columns[kAntecedents] = {0, 1, 2, 3, 4};
    std::vector<double> predictions;
    // Made before the clock starts: the first method would pay for them.
    const float* records = Records().data();
    for (auto _ : state) {
        prepared->PredictTable(records, kRecords, kAntecedents + 1, columns, predictions);
        benchmark::DoNotOptimize(predictions.data());
    }
    std::size_t covered = 0;
    for (double p : predictions)
        covered += p == p ? 1 : 0;
    state.counters["covered"] = static_cast<double>(covered) / kRecords;
    // A sum of every prediction: a faster inference must give the same.
    double sum = 0;
    for (double p : predictions)
        sum += p == p ? p : 0;
    state.counters["sum"] = sum;
    // Every bit of every prediction, folded into a double's exact range:
    // compare it in the JSON output (--benchmark_format=json).
    std::uint64_t digest = 14695981039346656037ull;
    for (double p : predictions) {
        std::uint64_t bits = 0;
        std::memcpy(&bits, &p, sizeof bits);
        digest = (digest ^ bits) * 1099511628211ull;
    }
    state.counters["digest"] = static_cast<double>(digest >> 12);
    state.counters["threads"] = threads;
}

// Preparing the tables of the rule base.
void Prepare(benchmark::State& state)
{
    for (auto _ : state) {
        std::string error;
        int rule = 0;
        auto prepared =
            PreparedInference::Prepare(Base(), InferenceFunction::LogicalDeduction,
                                       DefuzzFunction::SimpleDefuzzLingExpression, error, rule);
        benchmark::DoNotOptimize(prepared.get());
    }
}

} // namespace

BENCHMARK(Prepare)->Unit(benchmark::kMillisecond);
BENCHMARK(Predict)
    ->ArgsProduct({{static_cast<int>(InferenceFunction::LogicalDeduction),
                    static_cast<int>(InferenceFunction::FuzzyApproximationLogical),
                    static_cast<int>(InferenceFunction::FuzzyApproximationFunctional),
                    static_cast<int>(InferenceFunction::FuzzyApproximationFuncProd),
                    static_cast<int>(InferenceFunction::FuzzyApproximationFuncLuk)},
                   {1, 0}})
    ->Unit(benchmark::kSecond)
    ->Iterations(1)
    ->UseRealTime();
