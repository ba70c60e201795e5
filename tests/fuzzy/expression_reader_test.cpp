// The expression tree and the grammar-driven reader of value texts.

#include "fuzzy/fe_parser.h"
#include "fuzzy/ling_expr.h"
#include "fuzzy/ling_term.h"
#include "fuzzy/linguistic_settings.h"
#include "fuzzy/settings.h"
#include "fuzzy/syntax_error.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

// Keeps the message of the last reported error.
class RecordingParser : public CFEParser {
public:
    using CFEParser::CFEParser;

    // Records the message and then calls the base handler, so the parser's own error handling
    // still runs.
    void OnError(const char* message) override
    {
        lastMessage = message;
        CFEParser::OnError(message);
    }

    std::string lastMessage;
};

// Settings whose values are crisp: the reader then takes no linguistic terms.
class SingletonSettings : public CBasicSettings {
public:
    // A 0..10 context whose IsSingleton reports true.
    SingletonSettings() : CBasicSettings(0, 10) {}
    bool IsSingleton() const override { return true; }
};

// The operator structure of a tree: or(a,and(b,c)); a parenthesised compound
// node is marked with a leading "p".
std::string Shape(const ELingExpr* e)
{
    // Connective 0 prints as and, any other value as or.
    if (const auto* b = dynamic_cast<const EBinaryExpr*>(e)) {
        return std::string(b->parenthesized ? "p" : "") + (b->connective == 0 ? "and(" : "or(") +
               Shape(b->left) + "," + Shape(b->right) + ")";
    }
    // Leaves print through their own ToString.
    return e->ToString();
}

// A null printed form means the text must fail to parse.
struct ParseCase {
    const char* text;
    const char* printed;
    const char* shape; // null: same as printed
};

// ordinary has no negative side, so signed terms are refused there; symmetric spans -10..10 and
// accepts them.
class ExpressionReaderTest : public ::testing::Test {
protected:
    CLinguisticSettings ordinary{0, 10};
    CLinguisticSettings symmetric{-10, 10};
};

TEST_F(ExpressionReaderTest, TextsThatParsePrintTheirCanonicalForm)
{
    // Abbreviations expand to full words, and "not" prints as "no". "and" binds tighter than "or",
    // both group to the left, and parentheses survive only as the p mark on compound nodes, so
    // "(sm)" prints plain.
    const ParseCase cases[] = {
        {"sm", "small", nullptr},
        {"small", "small", nullptr},
        {"very big", "very big", nullptr},
        {"ml me", "more or less medium", nullptr},
        {"more or less medium", "more or less medium", nullptr},
        {"vr bi", "very roughly big", nullptr},
        {"very roughly big", "very roughly big", nullptr},
        {"very  roughly big", nullptr, nullptr}, // two words: very, roughly
        {"ex sm", "extremely small", nullptr},
        {"significantly big", "significantly big", nullptr},
        {"ra bi", "rather big", nullptr},
        {"qr me", "quite roughly medium", nullptr},
        {"ro me", "roughly medium", nullptr},
        {"not me", "no medium", nullptr},
        {"no sm", "no small", nullptr},
        {"no ze", "no zero", nullptr},
        {"ro zero", "roughly zero", nullptr},
        {"ze", "zero", nullptr},
        {"+sm", "+small", nullptr},
        {"+ ro ze", "+roughly zero", nullptr},
        {"about 2.5", "about 2.5", nullptr},
        {"about 0.0001", "about 0.0001", nullptr},
        {"about  5", "about 5", nullptr},
        {"undef", "undef", nullptr},
        {"ignor", "ignor", nullptr},
        {" \tsm\t ", "small", nullptr},
        {"(sm)", "small", nullptr},
        {"((sm))", "small", nullptr},
        {"sm or bi and me", "small or big and medium", "or(small,and(big,medium))"},
        {"sm and bi and me", "small and big and medium", "and(and(small,big),medium)"},
        {"sm or bi or me", "small or big or medium", "or(or(small,big),medium)"},
        {"(sm or bi) and me", "(small or big) and medium", "and(por(small,big),medium)"},
        {"sm and(bi or no me)", "small and (big or no medium)", "and(small,por(big,no medium))"},
        {"about 3 or ze", "about 3 or zero", "or(about 3,zero)"},
    };
    for (const ParseCase& c : cases) {
        SCOPED_TRACE(c.text);
        // A new parser per case, so no state carries over between texts.
        RecordingParser parser(&ordinary);
        std::unique_ptr<ELingExpr> tree(parser.Parse(c.text));
        if (c.printed == nullptr) {
            EXPECT_EQ(tree, nullptr);
            continue;
        }
        ASSERT_NE(tree, nullptr) << parser.lastMessage;
        // Status 1 marks a successful parse.
        EXPECT_EQ(parser.status, 1);
        EXPECT_EQ(tree->ToString(), c.printed);
        EXPECT_EQ(Shape(tree.get()), c.shape ? c.shape : c.printed);
        // Only the root is left in the node list.
        EXPECT_EQ(parser.nodes.count, 1);
    }
}

// lastHedge -99 means that case does not check it.
struct FailCase {
    const char* text;
    int status;
    int errorPos;
    int lastItem;
    int lastHedge; // -99: not looked at
    const char* message;
};

const char* const kParseError = "parse error";
const char* const kSignMessage = "Not allowed sign";
const char* const kSingletonMessage = "Singleton is allowed only in singleton variable.";

void ExpectFailures(CSettings* owner, const std::vector<FailCase>& cases)
{
    for (const FailCase& c : cases) {
        SCOPED_TRACE(std::string("'") + c.text + "'");
        RecordingParser parser(owner);
        // Preset to -99 so that cases skipping the check do not depend on an earlier value.
        parser.lastHedge = -99;
        EXPECT_EQ(parser.Parse(c.text), nullptr);
        // A failure leaves neither a returned tree nor a stored result, and the node list ends
        // empty.
        EXPECT_EQ(parser.result, nullptr);
        EXPECT_EQ(parser.status, c.status);
        EXPECT_EQ(parser.errorPos, c.errorPos);
        EXPECT_EQ(parser.lastItem, c.lastItem);
        if (c.lastHedge != -99) {
            EXPECT_EQ(parser.lastHedge, c.lastHedge);
        }
        EXPECT_EQ(parser.lastMessage, c.message);
        EXPECT_EQ(parser.nodes.count, 0);
    }
}

TEST_F(ExpressionReaderTest, TextsThatFailReportStatusPositionAndLastItem)
{
    // errorPos is the character offset where reading stopped: "ex me" stops at 3, the start of
    // "me", and "sm or" at 5, the end. A sign in the 0..10 context gives status 2 with its own
    // message, and bare numbers are refused in a linguistic variable.
    ExpectFailures(&ordinary, {
                                  {"ex me", 0, 3, 0, 0, kParseError},
                                  {"ra me", 0, 3, 0, 3, kParseError},
                                  {"ve ze", 0, 3, 0, 2, kParseError},
                                  {"ml ze", 0, 3, 0, 4, kParseError},
                                  {"about sm", 0, 6, 255, -99, kParseError},
                                  {"about", 0, 5, 255, -99, kParseError},
                                  {"very", 0, 4, 0, 2, kParseError},
                                  {"ro", 0, 2, 0, 5, kParseError},
                                  {"not", 0, 3, 0, 8, kParseError},
                                  {"vr", 0, 2, 0, 7, kParseError},
                                  {"very roughly", 0, 12, 0, 7, kParseError},
                                  {"ve ve sm", 0, 3, 0, 2, kParseError},
                                  {"small x", 0, 6, 1, -99, kParseError},
                                  {"Small", 0, 0, 255, -99, kParseError},
                                  {"smx", 0, 0, 255, -99, kParseError},
                                  {"sm)", 0, 2, 1, -99, kParseError},
                                  {"(sm", 0, 3, 1, -99, kParseError},
                                  {"sm or", 0, 5, 1, -99, kParseError},
                                  {"sm or  ", 0, 7, 1, -99, kParseError},
                                  {"sm and (me or", 0, 13, 1, -99, kParseError},
                                  {"undef or sm", 0, 6, 255, -99, kParseError},
                                  {"", 0, 0, 255, -99, kParseError},
                                  {"   ", 0, 3, 255, -99, kParseError},
                                  {"5x", 0, 0, 255, -99, kParseError},
                                  {"-sm", 2, 0, 255, -99, kSignMessage},
                                  {"ve -sm", 0, 3, 0, 2, kParseError},
                                  {"sm or -bi", 2, 6, 1, -99, kSignMessage},
                                  {"+5", 0, 0, 255, -99, kSingletonMessage},
                                  {"-5", 0, 0, 255, -99, kSingletonMessage},
                                  {"  2.5", 0, 2, 255, -99, kSingletonMessage},
                                  {"sm\xe9", 0, 2, 1, -99, kParseError},
                              });
    // In the symmetric context a sign separated from its number fails at the number, offset 2.
    ExpectFailures(&symmetric, {
                                   {"- 5", 0, 2, 255, -99, kParseError},
                                   {"-me or", 0, 6, 1, -99, kParseError},
                               });
}

TEST_F(ExpressionReaderTest, SignsFollowTheContext)
{
    RecordingParser parser(&symmetric);
    std::unique_ptr<ELingExpr> tree(parser.Parse("-ve sm"));
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(tree->ToString(), "-very small");
    CLingTerm term;
    tree->GetTerm(term);
    // Atomic 0 is small, hedge 2 is very, and the sign is -1.
    EXPECT_EQ(term.atomic, 0);
    EXPECT_EQ(term.hedge, 2);
    EXPECT_EQ(term.sign, -1);
    EXPECT_TRUE(tree->Check());

    tree.reset(parser.Parse("-no ze"));
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(tree->ToString(), "-no zero");
}

TEST_F(ExpressionReaderTest, UserTermsComeBeforeKeywords)
{
    CTriangSettings triang(0, 10); // user terms "sm"/"small", "me"/"medium", "bi"/"big"
    RecordingParser parser(&triang);
    std::unique_ptr<ELingExpr> tree(parser.Parse("sm"));
    ASSERT_NE(tree, nullptr);
    // The user term wins over the keyword of the same spelling, and lastItem reports 2.
    EXPECT_EQ(tree->kind, EUserTerm::Kind);
    EXPECT_EQ(tree->ToString(), "sm");
    EXPECT_EQ(parser.lastItem, 2);

    tree.reset(parser.Parse("big or medium"));
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(tree->ToString(), "bi or me"); // first names
    CLingTerm term;
    static_cast<EBinaryExpr*>(tree.get())->right->GetTerm(term);
    // medium matches user term 1, the second of the three.
    EXPECT_EQ(term.atomic, kAtomicUserTerm);
    EXPECT_EQ(term.userTerm, 1);

    EXPECT_EQ(parser.Parse("very sm"), nullptr); // hedges go with standard terms only
}

TEST_F(ExpressionReaderTest, ReaderWithoutOwnerTakesNumbersAndUncheckedSigns)
{
    // With no owner, numbers are accepted as singletons and signs go unchecked.
    RecordingParser parser(nullptr);
    const ParseCase cases[] = {
        {"5", "5", nullptr},
        {"-5", "-5", nullptr},
        {"+2.5e1", "25", nullptr},
        {"-sm", "-small", nullptr},
        {"about 99", "about 99", nullptr},
    };
    for (const ParseCase& c : cases) {
        SCOPED_TRACE(c.text);
        std::unique_ptr<ELingExpr> tree(parser.Parse(c.text));
        ASSERT_NE(tree, nullptr) << parser.lastMessage;
        EXPECT_EQ(tree->ToString(), c.printed);
        // Nothing to check against without settings.
        EXPECT_TRUE(tree->Check());
    }
    // A number does not join a compound expression; the error is at offset 2, the "or".
    EXPECT_EQ(parser.Parse("5 or sm"), nullptr);
    EXPECT_EQ(parser.errorPos, 2);
}

TEST_F(ExpressionReaderTest, SingletonOwnerRefusesLinguisticExpressions)
{
    SingletonSettings crisp;
    RecordingParser parser(&crisp);
    EXPECT_EQ(parser.Parse("sm or bi"), nullptr);
    EXPECT_EQ(parser.lastMessage, "Linguistic expression is allowed only in linguistic variable.");
    // The whole text is read first: offset 8 is its end.
    EXPECT_EQ(parser.errorPos, 8);
    EXPECT_EQ(parser.status, 0);

    std::unique_ptr<ELingExpr> tree(parser.Parse("-1.5"));
    ASSERT_NE(tree, nullptr);
    // The same crisp owner accepts a signed number.
    EXPECT_EQ(tree->kind, ESingletonExpr::Kind);
}

TEST_F(ExpressionReaderTest, DeepNestingEndsWithStackOverflow)
{
    RecordingParser parser(&ordinary);
    // Each parenthesis takes one stack entry: 4000 fit after doubling.
    const std::string nested = std::string(4000, '(') + "sm" + std::string(4000, ')');
    std::unique_ptr<ELingExpr> tree(parser.Parse(nested.c_str()));
    ASSERT_NE(tree, nullptr) << parser.lastMessage;
    EXPECT_EQ(tree->ToString(), "small");

    // With no closing parentheses the error lands within the run of 20000 '(' characters, between
    // offsets 9000 and 10001.
    const std::string tooDeep = std::string(20000, '(') + "sm";
    EXPECT_EQ(parser.Parse(tooDeep.c_str()), nullptr);
    EXPECT_EQ(parser.lastMessage, "parser stack overflow");
    EXPECT_EQ(parser.status, 0);
    EXPECT_GT(parser.errorPos, 9000);
    EXPECT_LT(parser.errorPos, 10001);

    // A long flat expression needs no depth: "and" reduces as it goes.
    std::string flat = "sm";
    // 20000 "and" operands in one text.
    for (int i = 0; i < 20000; ++i)
        flat += " and bi";
    tree.reset(parser.Parse(flat.c_str()));
    ASSERT_NE(tree, nullptr) << parser.lastMessage;
}

TEST_F(ExpressionReaderTest, FailedParseReleasesPartialTreesAndKeepsNoResult)
{
    RecordingParser parser(&ordinary);
    // A complete tree, then an error; run under the sanitizers this shows that
    // every node is destroyed once.
    EXPECT_EQ(parser.Parse("(sm or bi) and (me or ze) x"), nullptr);
    // Offset 26 is the stray x after the complete tree.
    EXPECT_EQ(parser.errorPos, 26);
    EXPECT_EQ(parser.Parse("sm and (me or ve"), nullptr);
    // A good parse after failures starts afresh.
    std::unique_ptr<ELingExpr> tree(parser.Parse("sm"));
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(parser.status, 1);
}

// Counts destructions of leaf nodes.
class CountedTerm : public ETerm {
public:
    // Holds a reference to an outside counter, so destructions are still counted after the objects
    // are gone.
    explicit CountedTerm(int& destroyed_) : destroyed(destroyed_) {}
    ~CountedTerm() override { ++destroyed; }
    int& destroyed;
};

TEST(ExpressionTree, BinaryNodeDestroysBothOperandsOnce)
{
    int destroyed = 0;
    // sm and (me or bi)
    auto* inner = new EBinaryExpr(new CountedTerm(destroyed), 1, new CountedTerm(destroyed));
    inner->parenthesized = true;
    auto* root = new EBinaryExpr(new CountedTerm(destroyed), 0, inner);
    delete root;
    EXPECT_EQ(destroyed, 3);
}

TEST(ExpressionTree, KindCodesAndIdentity)
{
    EUndefExpr undef;
    EIgnorExpr ignor;
    ESingletonExpr singleton(1);
    EZeroTerm zero(-1);
    // These leaves are built with no settings.
    EFuzzyTerm fuzzy(nullptr, -1, 0);
    EFuzzyNumber number(nullptr, 10, 1);
    EUserTerm user(nullptr, 0);
    EModifTerm modif(2);
    EXPECT_EQ(undef.kind, 4);
    EXPECT_EQ(ignor.kind, 5);
    EXPECT_EQ(singleton.kind, 1);
    EXPECT_EQ(zero.kind, 11);
    EXPECT_EQ(fuzzy.kind, 9);
    EXPECT_EQ(number.kind, 10);
    EXPECT_EQ(user.kind, 8);
    EXPECT_EQ(modif.kind, 6);
    // IsSame on these leaves is told apart by kind: a node matches itself but not a node of
    // another kind.
    EXPECT_TRUE(undef.IsSame(&undef));
    EXPECT_FALSE(undef.IsSame(&ignor));
    EXPECT_FALSE(fuzzy.parenthesized);
}

TEST(ExpressionTree, PrintedFormsOfSingleNodes)
{
    EModifTerm modif(2);
    // A hedge prints with a trailing space, ready to prefix a term; hedge -1 prints nothing.
    EXPECT_EQ(modif.ToString(), "very ");
    EModifTerm noHedge(-1);
    EXPECT_EQ(noHedge.ToString(), "");
    EFuzzyNumber number(nullptr, 10, 1e-4);
    EXPECT_EQ(number.ToString(), "about 0.0001");
    ESingletonExpr singleton(0.75);
    EXPECT_EQ(singleton.ToString(), "0.75");
    EUserTerm user(nullptr, 0);
    EXPECT_EQ(user.ToString(), "");
    EZeroTerm zero(5);
    zero.sign = 1;
    // Hedge 5 is roughly, and a positive sign prints as a leading +.
    EXPECT_EQ(zero.ToString(), "+roughly zero");
    // Printing replaces what the buffer held.
    std::string buffer = "old text";
    EXPECT_EQ(zero.Print(buffer), "+roughly zero");
}

TEST_F(ExpressionReaderTest, LongCompoundTextsPrintWhole)
{
    std::string text = "very roughly small";
    std::string expected = "very roughly small";
    // Thirty repeats build a long compound text; its printed form must come out whole.
    for (int i = 0; i < 30; ++i) {
        text += " or (qr me and no ze)";
        expected += " or (quite roughly medium and no zero)";
    }
    RecordingParser parser(&ordinary);
    std::unique_ptr<ELingExpr> tree(parser.Parse(text.c_str()));
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(tree->ToString(), expected);
}

TEST_F(ExpressionReaderTest, TermRecordsOfParsedTexts)
{
    struct TermCase {
        const char* text;
        int atomic;
        int hedge;
        int sign;
    };
    // Atomics 0..3 are standard terms and hedges like 5 (roughly) and 8 (no) are set; compound,
    // about, undef and ignor nodes give atomics -4, -5, -2 and -6 and leave hedge and sign at the
    // 77 preset.
    const TermCase cases[] = {
        {"ze", 3, -1, 0},        {"ro ze", 3, 5, 0},       {"no me", 1, 8, 0},
        {"+ex bi", 2, 0, 1},     {"sm or bi", -4, 77, 77}, {"(sm)", 0, -1, 0},
        {"about 5", -5, 77, 77}, {"undef", -2, 77, 77},    {"ignor", -6, 77, 77},
    };
    RecordingParser parser(&ordinary);
    for (const TermCase& c : cases) {
        SCOPED_TRACE(c.text);
        std::unique_ptr<ELingExpr> tree(parser.Parse(c.text));
        ASSERT_NE(tree, nullptr);
        CLingTerm term;
        term.hedge = 77; // untouched fields keep their values
        term.sign = 77;
        tree->GetTerm(term);
        EXPECT_EQ(term.atomic, c.atomic);
        EXPECT_EQ(term.hedge, c.hedge);
        EXPECT_EQ(term.sign, c.sign);
    }
}

TEST_F(ExpressionReaderTest, CheckAgainstTheContext)
{
    struct CheckCase {
        CSettings* settings;
        const char* text;
        const char* message; // null: passes
    };
    // Bounds are inclusive: about 0 and about 10 pass in 0..10, while 12, -0.5 and nan fail. A
    // compound root is not checked inside.
    const CheckCase cases[] = {
        {&ordinary, "about 12", "fuzzy number out of context"},
        {&ordinary, "about 10", nullptr},
        {&ordinary, "about 0", nullptr},
        {&ordinary, "about -0.5", "fuzzy number out of context"},
        {&ordinary, "about nan", "fuzzy number out of context"},
        {&ordinary, "sm or about 12", nullptr}, // compound nodes do not look inside
        {&symmetric, "about -10", nullptr},
    };
    for (const CheckCase& c : cases) {
        SCOPED_TRACE(c.text);
        CFEParser parser(c.settings);
        std::unique_ptr<ELingExpr> tree(parser.Parse(c.text));
        ASSERT_NE(tree, nullptr);
        if (c.message == nullptr) {
            EXPECT_TRUE(tree->Check());
            continue;
        }
        try {
            tree->Check();
            ADD_FAILURE() << "no error";
        } catch (const ESyntax& e) {
            EXPECT_EQ(e.message, c.message);
            // Check reports through ESyntax with position -2 and empty text.
            EXPECT_EQ(e.position, -2);
            EXPECT_EQ(e.text, "");
        }
    }

    // A negative term is refused where the context has no negative side.
    EFuzzyTerm negative(&ordinary, 2, 0);
    // A sign of -1 is refused in the 0..10 context and accepted once settings point to the -10..10
    // one.
    negative.sign = -1;
    try {
        negative.Check();
        ADD_FAILURE() << "no error";
    } catch (const ESyntax& e) {
        EXPECT_EQ(e.message, "negative term is not allowed in this context");
        EXPECT_EQ(e.position, -2);
    }
    negative.settings = &symmetric;
    EXPECT_TRUE(negative.Check());
}

TEST(ExpressionTree, NumbersRescaleAndLimit)
{
    ESingletonExpr singleton(5);
    // Maps 5 from 0..10 onto 0..100, giving 50; the new range comes first.
    singleton.Rescale(0, 100, 0, 10);
    EXPECT_DOUBLE_EQ(singleton.value, 50);
    EXPECT_FALSE(singleton.InRange(0, 40));
    // LimitTo clamps 50 down to 40, and later raises 40 up to 45.
    singleton.LimitTo(0, 40);
    EXPECT_DOUBLE_EQ(singleton.value, 40);
    EXPECT_TRUE(singleton.InRange(0, 40));
    singleton.LimitTo(45, 60);
    EXPECT_DOUBLE_EQ(singleton.value, 45);

    EFuzzyNumber number(nullptr, 10, -1);
    // -1 sits a quarter of the way up -2..2, so it maps to 10 + 0.25 * 10 = 12.5.
    number.Rescale(10, 20, -2, 2);
    EXPECT_DOUBLE_EQ(number.value, 12.5);
    number.LimitTo(0, 12);
    EXPECT_DOUBLE_EQ(number.value, 12);
    EXPECT_TRUE(number.InRange(12, 12));

    // Other nodes keep nothing to scale.
    EFuzzyTerm term(nullptr, -1, 0);
    // A fuzzy term holds no number: Rescale and LimitTo change nothing and InRange holds for any
    // range.
    term.Rescale(0, 1, 0, 2);
    term.LimitTo(5, 6);
    EXPECT_TRUE(term.InRange(5, 6));
}

} // namespace
