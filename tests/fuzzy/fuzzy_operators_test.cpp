/*
 * Checks fuzzy operators, first on single degrees through Apply and then on discrete sets through
 * the set-level entry points. The set tests pin down an ownership rule: an argument marked
 * temporary is deleted by the operation that reads it, an unmarked one is left untouched, and the
 * result comes back on the heap, marked temporary, for the caller to delete or keep. TrackedSet
 * writes its name into a log when destroyed, and the OperatorSetTest fixture installs that log so
 * each test can see which arguments were deleted and in which order.
 */
#include "fuzzy/fuzzy_operators.h"

#include "fuzzy/fuzzy_discrete_set.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// A discrete set that logs its destruction, so the tests can see which
// arguments an operation consumed, and in which order.
std::vector<std::string>* destroyedLog = nullptr;

// One-dimensional discrete set over [low, high] with one grid point per value.
class TrackedSet : public CFuzzyDiscreteSet {
public:
    TrackedSet(std::string name_, std::vector<double> v, double low, double high)
        : CFuzzyDiscreteSet(static_cast<int>(v.size()), v.data(), low, high), name(std::move(name_))
    {
    }
    // Sets on the test's stack log at the end of the body, after every check, so they do not
    // appear in the logs the checks read.
    ~TrackedSet() override
    {
        if (destroyedLog)
            destroyedLog->push_back(name);
    }
    std::string name;
};

class OperatorSetTest : public ::testing::Test {
protected:
    // TearDown clears the pointer again, so destructors running outside a fixture test write
    // nowhere.
    void SetUp() override { destroyedLog = &destroyed; }
    void TearDown() override { destroyedLog = nullptr; }
    std::vector<std::string> destroyed;
};

std::vector<double> Values(const CFuzzyDiscreteSet& s)
{
    return std::vector<double>(s.values.begin(), s.values.end());
}

TEST(FuzzyOperatorTest, ApplyOnDegrees)
{
    CNegation negation;
    CModifier root(0.5), square(2.0);
    CProductTNorm product;
    CLukasiewiczTNorm lukasiewicz;
    CLukasiewiczImplication implication;

    // Negation gives 1 - x; CModifier raises to its exponent, so 0.25 ^ 0.5 = 0.5 and 0.5 ^ 2 =
    // 0.25.
    EXPECT_EQ(negation.Apply(0.25), 0.75);
    EXPECT_EQ(root.Apply(0.25), 0.5);
    EXPECT_EQ(root.Apply(0.0), 0.0);
    EXPECT_EQ(square.Apply(0.5), 0.25);
    EXPECT_EQ(product.Apply(0.5, 0.3), 0.15);
    // The expected values fit max(0, a + b - 1): 0.4 + 0.6 - 1 = 0, and 0.7 + 0.6 - 1 is about
    // 0.3.
    EXPECT_EQ(lukasiewicz.Apply(0.4, 0.6), 0.0);
    EXPECT_NEAR(lukasiewicz.Apply(0.7, 0.6), 0.3, 1e-15);
    EXPECT_EQ(lukasiewicz.Apply(0.1, 0.2), 0.0);
    // The implication fits min(1, 1 - a + b): 1 - 0.2 + 0.5 caps at 1, and 1 - 0.9 + 0.5 = 0.6.
    EXPECT_EQ(implication.Apply(0.2, 0.5), 1.0);
    EXPECT_NEAR(implication.Apply(0.9, 0.5), 0.6, 1e-15);
}

TEST(FuzzyOperatorTest, MinAndMaxReturnTheSecondArgumentOnATie)
{
    // +0 and -0 compare equal, so the sign of the result shows which argument
    // came back.
    CMinTNorm min;
    CMaxTConorm max;
    EXPECT_EQ(min.Apply(0.3, 0.3), 0.3);
    EXPECT_EQ(max.Apply(0.3, 0.3), 0.3);
    // min(0.0, -0.0) returns -0.0, the second argument, and the reversed call returns +0.0.
    EXPECT_TRUE(std::signbit(min.Apply(0.0, -0.0)));
    EXPECT_FALSE(std::signbit(min.Apply(-0.0, 0.0)));
    EXPECT_TRUE(std::signbit(max.Apply(0.0, -0.0)));
    EXPECT_EQ(min.Apply(0.2, 0.7), 0.2);
    EXPECT_EQ(max.Apply(0.2, 0.7), 0.7);
}

TEST(FuzzyOperatorTest, ImplicationIsExactlyOneWheneverAntecedentIsNotGreater)
{
    CLukasiewiczImplication implication;
    // a gathers rounding error from repeated 0.01 steps, yet the result must be exactly 1 whenever
    // a <= b, and strictly below 1 when a exceeds b by 0.005.
    for (double a = 0.0; a <= 1.0; a += 0.01) {
        EXPECT_EQ(implication.Apply(a, a), 1.0) << a;
        EXPECT_EQ(implication.Apply(a, a + 0.005), 1.0) << a;
        EXPECT_LT(implication.Apply(a + 0.005, a), 1.0) << a;
    }
}

TEST_F(OperatorSetTest, ApplyToSetKeepsAnUnmarkedArgument)
{
    CNegation negation;
    TrackedSet ones("a", {1, 1, 1, 1}, 2, 5);
    // The unmarked argument survives with its values, while the result is a new set marked
    // temporary with the argument's counts and bounds, which the caller deletes.
    CFuzzyDiscreteSet* result = negation.ApplyToSet(&ones);
    EXPECT_TRUE(destroyed.empty());
    EXPECT_TRUE(result->IsTemporary());
    EXPECT_EQ(Values(*result), std::vector<double>({0, 0, 0, 0}));
    EXPECT_EQ(result->counts, std::vector<int>({4}));
    EXPECT_EQ(result->GetLow(), 2);
    EXPECT_EQ(result->GetHigh(), 5);
    EXPECT_EQ(Values(ones), std::vector<double>({1, 1, 1, 1}));
    delete result;
}

TEST_F(OperatorSetTest, ChainFreesItsIntermediateSets)
{
    CModifier square(2.0);
    CNegation negation;
    auto* a = new TrackedSet("a", {0, 0.5, 1}, 0, 1);
    a->MarkTemporary();
    // square consumes the marked a and returns a marked intermediate, which OperatorCall then
    // consumes; only a is tracked, so only a is logged. 0, 0.5, 1 squared and then negated give 1,
    // 0.75, 0.
    CFuzzyDiscreteSet* r = negation.OperatorCall(square.ApplyToSet(a));
    EXPECT_EQ(destroyed, std::vector<std::string>({"a"}));
    EXPECT_EQ(Values(*r), std::vector<double>({1, 0.75, 0}));
    // Unmarking turns the result into an ordinary set that later operations leave alone.
    r->UnmarkTemporary();
    EXPECT_FALSE(r->IsTemporary());
    delete r;
}

TEST_F(OperatorSetTest, CombineTakesCountsOfFirstAndUniverseOfSecond)
{
    CMinTNorm min;
    auto* a = new TrackedSet("a", {0.2, 0.8, 1.0}, 0, 10);
    auto* b = new TrackedSet("b", {0.5, 0.5, 0.5}, -1, 1);
    a->MarkTemporary();
    b->MarkTemporary();
    // Pointwise min over a's three points; the result takes b's bounds [-1, 1], and a is deleted
    // before b.
    CFuzzyDiscreteSet* r = min.Combine(a, b);
    EXPECT_EQ(destroyed, std::vector<std::string>({"a", "b"}));
    EXPECT_EQ(Values(*r), std::vector<double>({0.2, 0.5, 0.5}));
    EXPECT_EQ(r->GetLow(), -1);
    EXPECT_EQ(r->GetHigh(), 1);
    EXPECT_TRUE(r->IsTemporary());
    delete r;

    // Only the marked argument goes.
    TrackedSet kept("kept", {0.2, 0.8, 1.0}, 0, 10);
    auto* temp = new TrackedSet("temp", {0.5, 0.5, 0.5}, 0, 10);
    temp->MarkTemporary();
    destroyed.clear();
    r = min.Combine(&kept, temp);
    EXPECT_EQ(destroyed, std::vector<std::string>({"temp"}));
    delete r;
}

TEST_F(OperatorSetTest, SameTemporaryAsBothArgumentsIsFreedOnce)
{
    CMaxTConorm max;
    auto* a = new TrackedSet("a", {0.2, 0.8}, 0, 1);
    a->MarkTemporary();
    // The max of each value with itself returns the set's own values.
    CFuzzyDiscreteSet* r = max.Combine(a, a);
    EXPECT_EQ(destroyed, std::vector<std::string>({"a"}));
    EXPECT_EQ(Values(*r), std::vector<double>({0.2, 0.8}));
    delete r;
}

TEST_F(OperatorSetTest, EveryTwoArgumentEntryPointCombinesPointwise)
{
    CLukasiewiczTNorm op;
    using Entry = CFuzzyDiscreteSet* (C2ArgOper::*)(CFuzzyDiscreteSet*, CFuzzyDiscreteSet*) const;
    // Pointers to members let one loop body check both two-argument entry points on fresh marked
    // sets.
    const Entry entries[] = {&C2ArgOper::OperatorCall, &C2ArgOper::Combine};
    for (Entry entry : entries) {
        destroyed.clear();
        auto* a = new TrackedSet("a", {0.9, 0.5, 0.3}, 0, 1);
        auto* b = new TrackedSet("b", {0.6, 0.5, 1.0}, 0, 1);
        a->MarkTemporary();
        b->MarkTemporary();
        // Pointwise max(0, a + b - 1): 0.9 + 0.6 - 1 = 0.5, 0.5 + 0.5 - 1 = 0, 0.3 + 1 - 1 = 0.3.
        CFuzzyDiscreteSet* r = (op.*entry)(a, b);
        EXPECT_EQ(destroyed, std::vector<std::string>({"a", "b"}));
        ASSERT_EQ(r->total, 3);
        EXPECT_NEAR(r->values[0], 0.5, 1e-15);
        EXPECT_EQ(r->values[1], 0.0);
        EXPECT_NEAR(r->values[2], 0.3, 1e-15);
        delete r;
    }
}

TEST_F(OperatorSetTest, CombineWithUnaryAppliesTheModifierToTheSecondSet)
{
    CMaxTConorm max;
    CNegation negation;
    TrackedSet a("a", {0.1, 0.4, 0.9}, 0, 1);
    TrackedSet b("b", {0.2, 0.8, 0.5}, 0, 1);
    // Computes max(a, negation of b) point by point: b negates to 0.8, 0.2, 0.5, and the max with
    // 0.1, 0.4, 0.9 gives 0.8, 0.4, 0.9. Neither a nor b is marked, so both survive.
    CFuzzyDiscreteSet* r = max.CombineWithUnary(&negation, &a, &b);
    EXPECT_TRUE(destroyed.empty()); // the negated b was intermediate and is gone
    EXPECT_EQ(Values(*r), std::vector<double>({0.8, 0.4, 0.9}));
    delete r;
}

TEST_F(OperatorSetTest, CompressedArgumentsReadAsTheirFullGrid)
{
    CFuzzyDiscreteSet full(6, std::vector<double>{0, 0, 0.3, 1, 0.2, 0}.data(), 0, 5);
    auto* compressed = new CCompressedFuzzyDiscreteSet(full);
    compressed->MarkTemporary();
    CNegation negation;
    // The compressed argument is read over all six points, so zeros outside its stored stretch
    // negate to 1.
    CFuzzyDiscreteSet* r = negation.ApplyToSet(compressed);
    std::vector<double> v = Values(*r);
    ASSERT_EQ(v.size(), 6u);
    EXPECT_EQ(v[0], 1.0);
    EXPECT_NEAR(v[2], 0.7, 1e-15);
    EXPECT_EQ(v[3], 0.0);
    EXPECT_EQ(v[5], 1.0);
    delete r;

    CProductTNorm product;
    CCompressedFuzzyDiscreteSet kept(full);
    CFuzzyDiscreteSet ones(6, std::vector<double>(6, 1.0).data(), 0, 5);
    // Multiplying by all ones must return full's table, zeros outside the stretch included.
    r = product.Combine(&ones, &kept);
    EXPECT_EQ(Values(*r), Values(full));
    delete r;
}

TEST_F(OperatorSetTest, CombineProductSpansBothUniverses)
{
    CProductTNorm product;
    auto* a = new TrackedSet("a", {1, 2, 3}, 0, 2);
    auto* b = new TrackedSet("b", {10, 100}, 5, 6);
    a->MarkTemporary();
    b->MarkTemporary();
    // Outer product: counts and universe intervals come from a and then b, and value (i, j) = a[i]
    // * b[j] sits at linear index i + 3 * j, so (1, 0) is 2 * 10 = 20.
    CFuzzyDiscreteSet* r = product.CombineProduct(a, b);
    EXPECT_EQ(destroyed, std::vector<std::string>({"a", "b"}));
    ASSERT_EQ(r->universe->dimension, 2);
    EXPECT_EQ(r->universe->intervals[0].low, 0);
    EXPECT_EQ(r->universe->intervals[0].high, 2);
    EXPECT_EQ(r->universe->intervals[1].low, 5);
    EXPECT_EQ(r->universe->intervals[1].high, 6);
    EXPECT_EQ(r->counts, std::vector<int>({3, 2}));
    // (i, j) stored with i varying fastest
    EXPECT_EQ(Values(*r), std::vector<double>({10, 20, 30, 100, 200, 300}));
    EXPECT_TRUE(r->IsTemporary());

    // Products nest: a 2-dimensional set times a 1-dimensional one.
    auto* c = new TrackedSet("c", {1, -1}, 0, 1);
    c->MarkTemporary();
    // r is marked temporary and is consumed here. With index i + 3 * j + 6 * k, (1, 1, 0) is 2 *
    // 100 * 1 = 200 and (2, 0, 1) is 3 * 10 * -1 = -30.
    CFuzzyDiscreteSet* r3 = product.CombineProduct(r, c);
    EXPECT_EQ(r3->counts, std::vector<int>({3, 2, 2}));
    std::vector<double> v = Values(*r3);
    ASSERT_EQ(v.size(), 12u);
    EXPECT_EQ(v[1 + 3 * 1 + 6 * 0], 200);
    EXPECT_EQ(v[2 + 3 * 0 + 6 * 1], -30);
    delete r3;
}

TEST_F(OperatorSetTest, BoundedDifference)
{
    auto* a = new TrackedSet("a", {0.5, 0.2, 1.0}, 0, 1);
    auto* b = new TrackedSet("b", {0.25, 0.7, 1.0}, 3, 4);
    a->MarkTemporary();
    b->MarkTemporary();
    // The values fit max(0, a - b): 0.5 - 0.25 = 0.25, 0.2 - 0.7 clips to 0, and 1 - 1 = 0; the
    // result takes b's bounds.
    CFuzzyDiscreteSet* r = BoundedDifference(a, b);
    EXPECT_EQ(destroyed, std::vector<std::string>({"a", "b"}));
    EXPECT_EQ(Values(*r), std::vector<double>({0.25, 0, 0}));
    EXPECT_EQ(r->GetLow(), 3);
    EXPECT_TRUE(r->IsTemporary());
    delete r;
}

} // namespace
