#include "inference/inference.h"

#include "fuzzy/fuzzy_discrete_set.h"
#include "fuzzy/rule_base.h"
#include "fuzzy/rule_base_reader.h"
#include "fuzzy/settings.h"
#include "fuzzy/universe.h"
#include "inference/defuzzification.h"
#include "inference/prediction.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <random>
#include <sstream>

namespace {

using Outcome = PreparedInference::Outcome;
constexpr double kNone = -1; // expected: no prediction

TEST(Defuzzification, HandCheckedTable)
{
    const std::vector<double> rising = {0, 0.5, 1, 1, 1};
    const std::vector<double> falling = {1, 1, 0.5, 0, 0};
    const std::vector<double> hump = {0, 1, 1, 0.5, 0};
    const std::vector<double> constant = {0.5, 0.5, 0.5, 0.5, 0.5};
    const std::vector<double> empty = {0, 0, 0, 0, 0};
    struct Case {
        DefuzzFunction method;
        const std::vector<double>* degrees;
        double expected;
    };
    // Grid 0, 1, 2, 3, 4.
    const Case cases[] = {
        {DefuzzFunction::SimpleCenterOfGravity, &rising, (0.5 + 2 + 3 + 4) / 3.5},
        {DefuzzFunction::SimpleCenterOfGravity, &hump, (1 + 2 + 1.5) / 2.5},
        {DefuzzFunction::MeanOfMaxima, &rising, 3},
        {DefuzzFunction::MeanOfMaxima, &falling, 0.5},
        {DefuzzFunction::MeanOfMaxima, &hump, 1.5},
        {DefuzzFunction::SimpleDefuzzLingExpression, &rising, 2},  // first of maxima
        {DefuzzFunction::SimpleDefuzzLingExpression, &falling, 1}, // last of maxima
        {DefuzzFunction::SimpleDefuzzLingExpression, &hump, 1.5},  // mean of maxima
        // Constant: never rising comes first, so the last of maxima.
        {DefuzzFunction::SimpleDefuzzLingExpression, &constant, 4},
        {DefuzzFunction::MeanOfMaxima, &constant, 2},
        {DefuzzFunction::SimpleCenterOfGravity, &empty, kNone},
        {DefuzzFunction::MeanOfMaxima, &empty, kNone},
        {DefuzzFunction::SimpleDefuzzLingExpression, &empty, kNone},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.method));
        const std::optional<double> value = Defuzzify(c.method, *c.degrees, 0, 4);
        if (c.expected == kNone) {
            EXPECT_FALSE(value.has_value());
        } else {
            ASSERT_TRUE(value.has_value());
            EXPECT_DOUBLE_EQ(*value, c.expected);
        }
    }
    // The grid follows the context.
    EXPECT_DOUBLE_EQ(*Defuzzify(DefuzzFunction::MeanOfMaxima, hump, 10, 18), 13);

    for (DefuzzFunction method :
         {DefuzzFunction::ModifiedCenterOfGravity, DefuzzFunction::DefuzzLingExpression,
          DefuzzFunction::SmoothDefuzzLingExpression}) {
        EXPECT_NE(DefuzzUnsupportedReason(method).find("is not supported"), std::string::npos);
        EXPECT_FALSE(Defuzzify(method, hump, 0, 4).has_value());
    }
}

// The shape is read two points at a time with a scalar tail: a rise or a
// fall at either end, and the extremes in the last lane or the tail, must
// all be seen, for odd and even lengths.
TEST(Defuzzification, ShapeSeesEveryStep)
{
    struct Case {
        std::vector<double> degrees;
        double low;
        double high;
        bool neverRises;
        bool neverFalls;
    };
    const Case cases[] = {
        {{0.5}, 0.5, 0.5, true, true},
        {{0.5, 0.5}, 0.5, 0.5, true, true},
        {{0.2, 0.5}, 0.2, 0.5, false, true},
        {{0.5, 0.2, 0.2}, 0.2, 0.5, true, false},
        {{0, 0, 0, 0, 0.25}, 0, 0.25, false, true},    // the rise in the last lane
        {{0.25, 0, 0, 0, 0, 0}, 0, 0.25, true, false}, // the fall at the start
        {{1, 1, 1, 1, 1, 0.75}, 0.75, 1, true, false}, // the fall in the tail
        {{0.5, 0.5, 0.75, 0.5, 0.5, 0.5, 0.5}, 0.5, 0.75, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.degrees.size());
        const DegreeShape shape = ShapeOf(c.degrees);
        EXPECT_EQ(shape.low, c.low);
        EXPECT_EQ(shape.high, c.high);
        EXPECT_EQ(shape.neverRises, c.neverRises);
        EXPECT_EQ(shape.neverFalls, c.neverFalls);
    }
}

// A rule base over x and z (antecedents) and y (succedent), all on [0, 10]
// with 11 grid points, so that every set is exact at the integers:
//   x: WIDE trapezoid (0 2 8 10), NARROW / NW triangle (3 5 7), the same set
//      under two names; z: aliases x's settings;
//   y: LOW trapezoid (0 0 2 4), HIGH trapezoid (6 8 10 10), MID triangle
//      (3 5 7), UPPER trapezoid (3 5 7 9).
std::unique_ptr<CRuleBase> SmallBase(const std::string& method, const std::string& defuzz,
                                     const std::vector<std::string>& rules, int antecedents = 1)
{
    std::ostringstream text;
    text << "TypeOfDescription=linguistic\nInfMethod=" << method << "\nDefuzzMethod=" << defuzz
         << "\nUseFuzzyFilter=false\n\nNumberOfAntecedentVariables=" << antecedents
         << "\nNumberOfSuccedentVariables=1\nNumberOfRules=" << rules.size() << "\n\n";
    text << "AntVariable1\n name=x\n settings=linguistic\n context=<0,10>\n"
            " discretization=11\n lingparams=0.05 0.304 0.4 0.94\n"
            " UserTerm\n  name=WIDE\n  type=trapezoid\n  parameters= 0 2 8 10\n End_UserTerm\n"
            " UserTerm\n  name=NARROW, NW\n  type=triang\n  parameters= 3 5 7\n End_UserTerm\n"
            "End_AntVariable1\n\n";
    if (antecedents == 2)
        text << "AntVariable2\n name=z\n settings=alias(x)\nEnd_AntVariable2\n\n";
    text << "SucVariable1\n name=y\n settings=linguistic\n context=<0,10>\n"
            " discretization=11\n lingparams=0.05 0.304 0.4 0.94\n"
            " UserTerm\n  name=LOW\n  type=trapezoid\n  parameters= 0 0 2 4\n End_UserTerm\n"
            " UserTerm\n  name=HIGH\n  type=trapezoid\n  parameters= 6 8 10 10\n End_UserTerm\n"
            " UserTerm\n  name=MID\n  type=triang\n  parameters= 3 5 7\n End_UserTerm\n"
            " UserTerm\n  name=UPPER\n  type=trapezoid\n  parameters= 3 5 7 9\n End_UserTerm\n"
            "End_SucVariable1\n\nRULES\n";
    for (const std::string& rule : rules)
        text << rule << "\n";
    text << "END_RULES\n";
    RuleBaseReadResult read = ReadRuleBase(text.str());
    EXPECT_NE(read.base, nullptr) << read.ErrorText();
    return std::move(read.base);
}

std::unique_ptr<PreparedInference> PrepareOrFail(CRuleBase& base)
{
    std::string error;
    int rule = 0;
    auto prepared = PreparedInference::Prepare(base, base.inferenceMethod->function,
                                               base.defuzzMethod->function, error, rule);
    EXPECT_NE(prepared, nullptr) << error;
    return prepared;
}

struct InferCase {
    const char* method;
    const char* defuzz;
    std::vector<std::string> rules;
    double x;
    Outcome outcome;
    double expected; // the prediction when one is made
};

void RunCases(const std::vector<InferCase>& cases)
{
    for (const InferCase& c : cases) {
        SCOPED_TRACE(std::string(c.method) + " " + c.defuzz + " x=" + std::to_string(c.x) +
                     " first rule" + c.rules.front());
        auto base = SmallBase(c.method, c.defuzz, c.rules);
        ASSERT_NE(base, nullptr);
        auto prepared = PrepareOrFail(*base);
        ASSERT_NE(prepared, nullptr);
        auto workspace = prepared->MakeWorkspace();
        double prediction = kNone;
        const double inputs[] = {c.x};
        EXPECT_EQ(prepared->Infer(inputs, *workspace, prediction), c.outcome);
        if (c.outcome == Outcome::Predicted) {
            EXPECT_DOUBLE_EQ(prediction, c.expected);
        }
    }
}

// Rules A: WIDE -> LOW, NARROW -> HIGH, ignor -> MID. NARROW lies in WIDE,
// WIDE in ignor.
const std::vector<std::string> kNested = {R"( "WIDE" | "LOW")", R"( "NARROW" | "HIGH")",
                                          R"( "ignor" | "MID")"};

// Two rules of one antecedent with disjoint succedents.
const std::vector<std::string> kDisjoint = {R"( "NARROW" | "HIGH")", R"( "NARROW" | "LOW")"};

TEST(Inference, PerceptionKeepsTheMostSpecificOfTheStrongestRules)
{
    const char* ld = "Logical_Deduction";
    const char* dee = "SimpDefuzzLingExpression";
    RunCases({
        // All three fire fully; NARROW is the most specific: HIGH, first of maxima.
        {ld, dee, kNested, 5, Outcome::Predicted, 8},
        // NARROW fires 0.5, WIDE and ignor fully: WIDE is kept: LOW, last of maxima.
        {ld, dee, kNested, 4, Outcome::Predicted, 2},
        // Only ignor fires fully (WIDE 0.5 at 1, 0 at 0): MID, mean of maxima.
        {ld, dee, kNested, 1, Outcome::Predicted, 5},
        {ld, dee, kNested, 0, Outcome::Predicted, 5},
        // Inputs outside the context count as its ends.
        {ld, dee, kNested, -3, Outcome::Predicted, 5},
        // A disabled rule is not perceived: WIDE is kept again.
        {ld, dee, {kNested[0], "#" + kNested[1], kNested[2]}, 5, Outcome::Predicted, 2},
        // Equal antecedents are equally specific: both conclusions are
        // intersected. HIGH and UPPER meet at 7 and 8 (0.5 each).
        {ld, dee, {R"( "NARROW" | "HIGH")", R"( "NARROW" | "UPPER")"}, 5, Outcome::Predicted, 7.5},
        // Two texts of one set: neither is narrower, both are kept.
        {ld, dee, {R"( "NARROW" | "HIGH")", R"( "NW" | "UPPER")"}, 5, Outcome::Predicted, 7.5},
        // Disjoint succedents perceived fully conclude 0 everywhere, at
        // H = 0.5 they conclude 0.5 everywhere: constant either way, no
        // prediction (not the end of the context).
        {ld, dee, kDisjoint, 5, Outcome::Contradictory, 0},
        {ld, dee, kDisjoint, 4, Outcome::Contradictory, 0},
        {ld, "SimpleCenterOfGravity", kDisjoint, 4, Outcome::Contradictory, 0},
        // No rule fires.
        {ld, dee, {R"( "NARROW" | "HIGH")"}, 0, Outcome::NoRuleFired, 0},
        {ld, dee, {R"( "NARROW" | "HIGH")"}, 9.5, Outcome::NoRuleFired, 0},
    });
}

TEST(Inference, FallbackAnswersWherePerceptionContradicts)
{
    const char* ldf = "Logical_Deduction-fallback";
    const char* dee = "SimpDefuzzLingExpression";
    RunCases({
        // Perception agrees with itself: as Logical_Deduction.
        {ldf, dee, kNested, 5, Outcome::Predicted, 8},
        {ldf, dee, kNested, 4, Outcome::Predicted, 2},
        // The union of LOW and HIGH: maxima 0, 1, 2 and 8, 9, 10.
        {ldf, dee, kDisjoint, 5, Outcome::Predicted, 5},
        // At H = 0.5: min(0.5, LOW) or min(0.5, HIGH), 0.5 on 0..3 and 7..10.
        {ldf, "MeanOfMaxima", kDisjoint, 4, Outcome::Predicted, 5},
        // One-sided: HIGH and UPPER perceived together are not constant.
        {ldf, dee, {R"( "NARROW" | "HIGH")", R"( "NARROW" | "UPPER")"}, 5, Outcome::Predicted, 7.5},
        {ldf, dee, kDisjoint, 0, Outcome::NoRuleFired, 0},
        // The logical approximation intersects LOW and HIGH to nothing as well.
        {"Fuzzy_Approximation-logical", dee, kDisjoint, 5, Outcome::Contradictory, 0},
        {"Fuzzy_Approximation-logical-fallback", dee, kDisjoint, 5, Outcome::Predicted, 5},
        // WIDE -> LOW and NARROW -> HIGH at x = 4 do not contradict: as
        // Fuzzy_Approximation-logical (last of maxima 3).
        {"Fuzzy_Approximation-logical-fallback",
         dee,
         {R"( "WIDE" | "LOW")", R"( "NARROW" | "HIGH")"},
         4,
         Outcome::Predicted,
         3},
    });
}

TEST(Inference, EachImplicationAndTNormByHand)
{
    const std::vector<std::string> one = {R"( "NARROW" | "HIGH")"};
    const std::vector<std::string> two = {R"( "WIDE" | "LOW")", R"( "NARROW" | "HIGH")"};
    const char* cog = "SimpleCenterOfGravity";
    const char* mom = "MeanOfMaxima";
    const char* dee = "SimpDefuzzLingExpression";
    const char* ld = "Logical_Deduction";
    const char* fal = "Fuzzy_Approximation-logical";
    const char* fmin = "Fuzzy_Approximation-functional";
    const char* fprod = "Fuzzy_Approximation-func_prod";
    const char* fluk = "Fuzzy_Approximation-func_luk";
    // NARROW fires 0.5 at x = 4 (0.75 at 4.5, between grid points).
    RunCases({
        // min(1, 0.5 + HIGH): 0.5 on 0..6, 1 on 7..10.
        {ld, dee, one, 4, Outcome::Predicted, 7},
        {fal, cog, one, 4, Outcome::Predicted, (0.5 * 21 + 34) / 7.5},
        {fal, mom, one, 4, Outcome::Predicted, 8.5},
        // min(0.5, HIGH): 0.5 on 7..10.
        {fmin, cog, one, 4, Outcome::Predicted, 8.5},
        {fmin, dee, one, 4, Outcome::Predicted, 7},
        // 0.5 HIGH: 0.25 at 7, 0.5 on 8..10.
        {fprod, cog, one, 4, Outcome::Predicted, (1.75 + 13.5) / 1.75},
        {fprod, mom, one, 4, Outcome::Predicted, 9},
        {fprod, dee, one, 4, Outcome::Predicted, 8},
        // max(0, HIGH - 0.5): 0.5 on 8..10.
        {fluk, cog, one, 4, Outcome::Predicted, 9},
        // At 4.5 H = 0.75: min(1, 0.25 + HIGH) is 0.25 up to 6, 0.75 at 7.
        {fal, cog, one, 4.5, Outcome::Predicted, (0.25 * 21 + 0.75 * 7 + 27) / (0.25 * 7 + 3.75)},
        // Two rules at x = 4: WIDE 1, NARROW 0.5.
        // The union of min(1, LOW) and min(0.5, HIGH).
        {fmin, cog, two, 4, Outcome::Predicted, (0 + 1 + 2 + 1.5 + 0.5 * 34) / 5.5},
        {fmin, dee, two, 4, Outcome::Predicted, 1}, // neither monotone: mean of maxima
        // Fuzzy approximation (logical) intersects LOW with min(1, 0.5 + HIGH):
        // 0.5 on 0..3, never rising: last of maxima 3.
        {fal, dee, two, 4, Outcome::Predicted, 3},
        // Perception keeps only WIDE: LOW.
        {ld, dee, two, 4, Outcome::Predicted, 2},
        // A weak rule under the Lukasiewicz t-norm: H = 0.25 at 3.5 leaves
        // max(0, HIGH - 0.75), 0.25 on 8..10 and nothing at 7.
        {fluk, mom, one, 3.5, Outcome::Predicted, 9},
    });
}

TEST(Inference, FiringDegreeIsTheMinimumOverTheAntecedents)
{
    auto base = SmallBase("Logical_Deduction", "SimpDefuzzLingExpression",
                          {R"( "WIDE" "NARROW" | "LOW")", R"( "NARROW" "ignor" | "HIGH")",
                           R"(# "WIDE" "WIDE" | "MID")"},
                          2);
    ASSERT_NE(base, nullptr);
    auto prepared = PrepareOrFail(*base);
    ASSERT_NE(prepared, nullptr);
    const double inputs[] = {1, 4.5};
    // WIDE(1) = 0.5, NARROW(4.5) = 0.75; NARROW(1) = 0; the disabled rule 0.
    EXPECT_EQ(prepared->FiringDegrees(inputs), (std::vector<double>{0.5, 0, 0}));
    const double more[] = {4.5, 20}; // z beyond the context counts as 10
    EXPECT_EQ(prepared->FiringDegrees(more), (std::vector<double>{0, 0.75, 0}));
    const double missing[] = {5, std::nan("")};
    auto workspace = prepared->MakeWorkspace();
    double prediction = 0;
    EXPECT_EQ(prepared->Infer(missing, *workspace, prediction), Outcome::NoRuleFired);
}

TEST(Inference, UnsupportedMethodsAndUnreadableTextsAreRefused)
{
    auto base = SmallBase("Logical_Deduction", "SimpDefuzzLingExpression",
                          {R"( "WIDE" | "LOW")", R"( "WIDE" | "NOWHERE")"});
    ASSERT_NE(base, nullptr);
    std::string error;
    int rule = 0;
    for (InferenceFunction method :
         {InferenceFunction::LogicalInferenceFuzzy, InferenceFunction::FunctionalInferenceFuzzy,
          InferenceFunction::TakagiSugenoInference}) {
        EXPECT_EQ(PreparedInference::Prepare(
                      *base, method, DefuzzFunction::SimpleDefuzzLingExpression, error, rule),
                  nullptr);
        EXPECT_NE(error.find("is not supported"), std::string::npos) << error;
    }
    EXPECT_EQ(PreparedInference::Prepare(*base, InferenceFunction::LogicalDeduction,
                                         DefuzzFunction::ModifiedCenterOfGravity, error, rule),
              nullptr);
    EXPECT_NE(error.find("\"ModifiedCenterOfGravity\" is not supported"), std::string::npos);

    EXPECT_EQ(PreparedInference::Prepare(*base, InferenceFunction::LogicalDeduction,
                                         DefuzzFunction::SimpleDefuzzLingExpression, error, rule),
              nullptr);
    EXPECT_EQ(rule, 1);
    EXPECT_NE(error.find("\"NOWHERE\" of y cannot be read"), std::string::npos) << error;
}

// The literal method: every rule's sets built from its texts by the settings,
// every rule visited, no grouping.
std::vector<double> LiteralConclusion(CRuleBase& base, InferenceFunction method,
                                      const std::vector<double>& inputs, bool& fired)
{
    auto setOf = [&base](VariableIndex v, int rule) {
        auto* settings = dynamic_cast<CBasicSettings*>(base.GetSettings(v));
        return std::unique_ptr<CFuzzyDiscreteSet>(
            settings->ParseToFuzzySet(base.GetCellText(v, rule), base.GetDiscretization(v)));
    };
    const int n = base.GetAntecedentCount();
    const int points = base.GetDiscretization(-1);
    std::vector<double> h(static_cast<std::size_t>(base.GetRuleCount()), 0.0);
    for (int r = 0; r < base.GetRuleCount(); r++) {
        double degree = base.enabled[static_cast<std::size_t>(r)] ? 1.0 : 0.0;
        for (int v = 0; v < n; v++) {
            const double x = std::clamp(inputs[static_cast<std::size_t>(v)], base.GetContextLow(v),
                                        base.GetContextHigh(v));
            degree = std::min(degree, setOf(v, r)->Membership(&x));
        }
        h[static_cast<std::size_t>(r)] = degree;
    }
    const double top = *std::max_element(h.begin(), h.end());
    fired = top > 0;
    std::vector<int> used;
    for (int r = 0; r < base.GetRuleCount(); r++)
        if (h[static_cast<std::size_t>(r)] > 0 && (method != InferenceFunction::LogicalDeduction ||
                                                   h[static_cast<std::size_t>(r)] == top))
            used.push_back(r);
    if (method == InferenceFunction::LogicalDeduction) {
        auto within = [&](int narrow, int wide) { // every set of narrow in wide's, one strictly
            bool strict = false;
            for (int v = 0; v < n; v++) {
                auto a = setOf(v, narrow);
                auto b = setOf(v, wide);
                for (int k = 0; k < a->total; k++) {
                    if (a->ValueAt(&k) > b->ValueAt(&k) + 1e-12)
                        return false;
                    strict = strict || a->ValueAt(&k) < b->ValueAt(&k) - 1e-12;
                }
            }
            return strict;
        };
        std::vector<int> kept;
        for (int r : used)
            if (std::none_of(used.begin(), used.end(), [&](int o) { return within(o, r); }))
                kept.push_back(r);
        used = kept;
    }
    const bool logical = method == InferenceFunction::LogicalDeduction ||
                         method == InferenceFunction::FuzzyApproximationLogical;
    std::vector<double> result(static_cast<std::size_t>(points), logical ? 1.0 : 0.0);
    for (int r : used) {
        auto b = setOf(-1, r);
        const double d = h[static_cast<std::size_t>(r)];
        for (int k = 0; k < points; k++) {
            const double y = b->ValueAt(&k);
            double& out = result[static_cast<std::size_t>(k)];
            switch (method) {
            case InferenceFunction::FuzzyApproximationFunctional:
                out = std::max(out, std::min(d, y));
                break;
            case InferenceFunction::FuzzyApproximationFuncProd:
                out = std::max(out, d * y);
                break;
            case InferenceFunction::FuzzyApproximationFuncLuk:
                out = std::max(out, std::max(0.0, d + y - 1));
                break;
            default:
                out = std::min(out, std::min(1.0, 1 - d + y));
            }
        }
    }
    return result;
}

// The prepared tables and the search by the leading variable give what the
// literal method gives, on stored rule bases of both mining methods.
TEST(Inference, AgreesWithTheLiteralMethodOnStoredRuleBases)
{
    const std::string source = LINGMINE_SOURCE_DIR;
    for (const std::string& path :
         {source + "/tests/mining/data/ftransform/cars-quadratic.rb",
          source + "/tests/e2e/cases/implicational-all/expect/found-assoc.rb",
          source + "/tests/e2e/cases/reduction-all/expect/found-assoc.rb"}) {
        RuleBaseReadResult read = LoadRuleBase(path);
        ASSERT_NE(read.base, nullptr) << path << ": " << read.ErrorText();
        CRuleBase& base = *read.base;
        const int n = base.GetAntecedentCount();
        std::mt19937 random(7);
        int firedTrials = 0;
        for (InferenceFunction method :
             {InferenceFunction::LogicalDeduction, InferenceFunction::FuzzyApproximationLogical,
              InferenceFunction::FuzzyApproximationFunctional,
              InferenceFunction::FuzzyApproximationFuncProd,
              InferenceFunction::FuzzyApproximationFuncLuk}) {
            std::string error;
            int rule = 0;
            auto prepared = PreparedInference::Prepare(
                base, method, DefuzzFunction::SimpleCenterOfGravity, error, rule);
            ASSERT_NE(prepared, nullptr) << error;
            // Both searches for the rules that can fire: bit sets of the
            // grid cells, and from the most selective variable.
            auto searching = PreparedInference::Prepare(
                base, method, DefuzzFunction::SimpleCenterOfGravity, error, rule);
            searching->DisableCellBitsets();
            auto workspace = prepared->MakeWorkspace();
            for (int trial = 0; trial < 40; trial++) {
                // Random inputs, a third on grid points, a few outside the
                // contexts; every other trial at the peaks of a random rule,
                // so that rules fire.
                std::vector<double> inputs;
                const int target = static_cast<int>(random() % base.GetRuleCount());
                for (int v = 0; v < n; v++) {
                    const double low = base.GetContextLow(v);
                    const double high = base.GetContextHigh(v);
                    std::uniform_real_distribution<double> any(low - 0.05 * (high - low),
                                                               high + 0.05 * (high - low));
                    double x = any(random);
                    if (trial % 3 == 0)
                        x = low + std::round((x - low) / (high - low) * 300) * (high - low) / 300;
                    if (trial % 2 == 1) {
                        auto* settings = dynamic_cast<CBasicSettings*>(base.GetSettings(v));
                        std::unique_ptr<CFuzzyDiscreteSet> set(settings->ParseToFuzzySet(
                            base.GetCellText(v, target), base.GetDiscretization(v)));
                        const auto peak = std::max_element(set->values.begin(), set->values.end());
                        x = low + static_cast<double>(peak - set->values.begin()) * (high - low) /
                                      (set->total - 1);
                    }
                    inputs.push_back(x);
                }
                SCOPED_TRACE(path + " method " + std::to_string(static_cast<int>(method)) +
                             " trial " + std::to_string(trial));
                bool fired = false;
                const std::vector<double> expected = LiteralConclusion(base, method, inputs, fired);
                std::vector<double> conclusion;
                double prediction = 0;
                const Outcome outcome =
                    prepared->Infer(inputs, *workspace, prediction, &conclusion);
                if (!fired) {
                    EXPECT_EQ(outcome, Outcome::NoRuleFired);
                    continue;
                }
                ASSERT_NE(outcome, Outcome::NoRuleFired);
                firedTrials++;
                ASSERT_EQ(conclusion.size(), expected.size());
                for (std::size_t k = 0; k < expected.size(); k++)
                    ASSERT_NEAR(conclusion[k], expected[k], 1e-12) << k;
                std::vector<double> searched;
                double searchedPrediction = 0;
                ASSERT_EQ(searching->Infer(inputs, *workspace, searchedPrediction, &searched),
                          outcome);
                ASSERT_EQ(searched, conclusion);
            }
        }
        // Most inputs must reach rules, or the comparison shows little.
        EXPECT_GT(firedTrials, 80) << path;
    }
}

// A table large enough for perception to read which group is narrower off
// the bit matrix predicts as one record at a time does without it. The rules
// are random expressions over three variables, a quarter "ignor", so that
// many fire at the top degree in groups of nested antecedents.
TEST(Inference, PerceptionByTheGroupMatrixEqualsTheDirectComparison)
{
    const char* const texts[] = {"sm",    "ex sm", "ve sm", "ro sm", "bi", "ex bi", "ve bi",
                                 "ro bi", "me",    "ml me", "ro me", "ze", "ignor"};
    constexpr int n = 3;
    constexpr int rules = 120;
    const std::vector<std::string> names = {"x", "z", "w", "y"};
    const std::vector<int> roles = {0, 0, 0, 1};
    CRuleBase base(n, 1, names, roles, CUniverse(0.0, 10.0, n + 1), 101);
    std::mt19937 random(11);
    for (int r = 0; r < rules; r++)
        for (int q = 0; q <= n; q++) {
            const VariableIndex v = q < n ? q : ~0;
            const bool ignored = v >= 0 && random() % 4 == 0;
            base.GetVariable(v)->valueIndices.push_back(
                base.AddValue(ignored ? "ignor" : texts[random() % 12], v));
        }
    base.ResetRuleState();
    std::string error;
    int rule = 0;
    auto prepared =
        PreparedInference::Prepare(base, InferenceFunction::LogicalDeduction,
                                   DefuzzFunction::SimpleDefuzzLingExpression, error, rule);
    ASSERT_NE(prepared, nullptr) << error;
    const std::size_t records = rules * rules / 16 + 1000;
    std::uniform_real_distribution<float> any(0.0f, 10.0f);
    std::vector<float> rows(records * n);
    for (float& x : rows)
        x = any(random);
    const int columns[n] = {0, 1, 2};
    std::vector<double> table;
    ASSERT_TRUE(prepared->PredictTable(rows.data(), records, n, columns, table));
    auto workspace = prepared->MakeWorkspace();
    std::size_t predicted = 0;
    for (std::size_t i = 0; i < records; i++) {
        const std::vector<double> inputs(rows.begin() + static_cast<std::ptrdiff_t>(i * n),
                                         rows.begin() + static_cast<std::ptrdiff_t>((i + 1) * n));
        double value = 0;
        if (prepared->Infer(inputs, *workspace, value) == Outcome::Predicted) {
            ASSERT_EQ(table[i], value) << i;
            predicted++;
        } else {
            ASSERT_TRUE(std::isnan(table[i])) << i;
        }
    }
    EXPECT_GT(predicted, records / 4);
}

TEST(Inference, PredictTableOnThreadsEqualsOneByOne)
{
    auto base = SmallBase("Fuzzy_Approximation-functional", "SimpleCenterOfGravity", kNested);
    ASSERT_NE(base, nullptr);
    auto prepared = PrepareOrFail(*base);
    ASSERT_NE(prepared, nullptr);
    // Two columns; the input is the second one.
    std::vector<float> rows;
    for (int i = 0; i < 20000; i++) {
        rows.push_back(static_cast<float>(i));
        rows.push_back(static_cast<float>(i % 1100) / 100.0f);
    }
    const int columns[] = {1};
    std::vector<double> single;
    std::vector<double> threaded;
    PreparedInference::Uncovered singleMissed;
    PreparedInference::Uncovered threadedMissed;
    setenv("LINGMINE_THREADS", "1", 1);
    EXPECT_TRUE(prepared->PredictTable(rows.data(), 20000, 2, columns, single, &singleMissed));
    setenv("LINGMINE_THREADS", "3", 1);
    EXPECT_TRUE(prepared->PredictTable(rows.data(), 20000, 2, columns, threaded, &threadedMissed));
    unsetenv("LINGMINE_THREADS");
    ASSERT_EQ(single.size(), 20000u);
    std::size_t none = 0;
    for (std::size_t i = 0; i < single.size(); i++) {
        ASSERT_TRUE(single[i] == threaded[i] || (std::isnan(single[i]) && std::isnan(threaded[i])))
            << i;
        none += std::isnan(single[i]) ? 1 : 0;
    }
    EXPECT_EQ(singleMissed.noRuleFired + singleMissed.contradictory, none);
    EXPECT_EQ(threadedMissed.noRuleFired, singleMissed.noRuleFired);
    EXPECT_EQ(threadedMissed.contradictory, singleMissed.contradictory);

    // A stop request ends the work and says so.
    EXPECT_FALSE(prepared->PredictTable(rows.data(), 20000, 2, columns, single, nullptr,
                                        [] { return true; }));
}

TEST(Inference, ContradictoryRecordsAreCountedApart)
{
    auto base = SmallBase("Logical_Deduction", "SimpDefuzzLingExpression", kDisjoint);
    ASSERT_NE(base, nullptr);
    auto prepared = PrepareOrFail(*base);
    ASSERT_NE(prepared, nullptr);
    const std::vector<float> rows = {5, 4, 0, 9.5f, 6};
    const int columns[] = {0};
    std::vector<double> predictions;
    PreparedInference::Uncovered missed;
    ASSERT_TRUE(prepared->PredictTable(rows.data(), rows.size(), 1, columns, predictions, &missed));
    EXPECT_EQ(missed.contradictory, 3u);
    EXPECT_EQ(missed.noRuleFired, 2u);
    EXPECT_TRUE(std::all_of(predictions.begin(), predictions.end(),
                            [](double p) { return std::isnan(p); }));
}

} // namespace

namespace {

// Records without a prediction are not covered; records without an actual
// value (gaps of a CSV table) count in no error and not in the mean.
TEST(PredictionEvaluation, HandCheckedWithGaps)
{
    const double none = std::nan("");
    const std::vector<double> predictions = {1, none, 3, 5};
    const std::vector<double> actual = {2, 4, none, 5};
    const PredictionEvaluation e = EvaluatePredictions(predictions, actual);
    EXPECT_EQ(e.records, 4);
    EXPECT_EQ(e.covered, 3);
    EXPECT_EQ(e.missingActual, 1);
    EXPECT_EQ(e.compared, 2);
    EXPECT_DOUBLE_EQ(e.mae, 0.5);
    EXPECT_DOUBLE_EQ(e.rmse, std::sqrt(0.5));
    EXPECT_DOUBLE_EQ(e.mean, 11.0 / 3);
    EXPECT_DOUBLE_EQ(e.meanMae, (5.0 / 3 + 4.0 / 3) / 2);
    EXPECT_EQ(EvaluationLines(e),
              (std::vector<std::string>{
                  "Records: 4",
                  "Covered: 3 (75.00 %)",
                  "Missing actual values: 1 (left out of the errors)",
                  "Rules: MAE 0.5000, RMSE 0.7071",
                  "Mean 3.6667: MAE 1.5000, RMSE 1.5092 (on the covered records)",
              }));
    const PredictionEvaluation nothing =
        EvaluatePredictions(std::vector<double>{none}, std::vector<double>{7});
    EXPECT_EQ(EvaluationLines(nothing).back(),
              "No covered record has an actual value: no errors to compare");

    PredictionEvaluation contradicted = e;
    contradicted.contradictory = 1;
    EXPECT_EQ(EvaluationLines(contradicted)[2],
              "Contradictory: 1 (the fired rules conclude nothing: no prediction)");
    // A fold's training mean is the baseline, not the mean of the test records.
    EXPECT_DOUBLE_EQ(EvaluatePredictions(predictions, actual, 1.0).meanMae, (1.0 + 4.0) / 2);
}

TEST(Prediction, PrintedAtTheResolutionOfTheContext)
{
    struct Case {
        double value, low, high;
        const char* text;
    };
    for (const Case& c : std::initializer_list<Case>{
             {2.35214e-14, 0, 10, "0"},
             {-1e-9, 0, 1, "0"},
             {18.776, 9, 46.6, "18.776"},
             {16.77071234, 9, 46.6, "16.7707"},
             {1234.5678, 0, 10000, "1234.57"},
             {0.000123456, 0, 0.001, "0.000123456"},
             {25, 9, 46.6, "25"},
             {-3.5, -10, 10, "-3.5"},
         })
        EXPECT_EQ(FormatPrediction(c.value, c.low, c.high), c.text) << c.value;
}

TEST(Prediction, AmbiguousColumnNamesAreRefused)
{
    auto base = SmallBase("Logical_Deduction", "SimpDefuzzLingExpression",
                          {R"( "WIDE" "NARROW" | "LOW")"}, 2);
    ASSERT_NE(base, nullptr);
    std::vector<int> columns;
    std::string error;
    EXPECT_TRUE(MatchAntecedentColumns(*base, {"z", "y", "x"}, nullptr, columns, error));
    EXPECT_EQ(columns, (std::vector<int>{2, 0}));
    EXPECT_FALSE(MatchAntecedentColumns(*base, {"x", "y", "z", "x"}, nullptr, columns, error));
    EXPECT_NE(error.find("more than one column named x"), std::string::npos) << error;
    // Only the candidate columns count: with roles, a second x of role 0 is no rival.
    const std::vector<int> roles = {1, 2, 1, 0};
    EXPECT_TRUE(MatchAntecedentColumns(*base, {"x", "y", "z", "x"}, &roles, columns, error));
    EXPECT_EQ(ActualColumn(*base, {"x", "y", "z", "y"}, nullptr), -2);
    EXPECT_EQ(ActualColumn(*base, {"x", "y", "z"}, nullptr), 1);
}

} // namespace
