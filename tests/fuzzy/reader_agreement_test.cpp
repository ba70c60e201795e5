// The grammar-driven reader and the hand-written set reader agree on texts
// made from the vocabulary, apart from the differences they are meant to
// have; those are listed here with their reasons.

#include "reader_agreement.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

const char* const kSigns[] = {"", "+", "-", "+ ", "- ", "--", "+-"};
const char* const kHedges[] = {
    "",        "ex", "extremely",     "si", "significantly", "ve",
    "very",    "ra", "rather",        "ml", "more or less",  "ro",
    "roughly", "qr", "quite roughly", "vr", "very roughly",  "no",
    "not",
};
const char* const kAtoms[] = {"sm",  "small", "me",   "medium", "bi",
                              "big", "ze",    "zero", "-sm",    "+bi"};
const char* const kOthers[] = {"about 5", "about -5", "about 12", "about", "about x",
                               "about5",  "undef",    "ignor",    "5",     "-5"};
const char* const kOperands[] = {"sm",      "-sm",   "ve bi",  "not me",          "ro ze",
                                 "about 5", "undef", "( sm )", "( ml me or bi )", "tall"};
const char* const kConnectives[] = {"and", "or", "land", "lor", "and\t", "or+"};

// Every sign and hedge before every atomic term and before the other
// operands, each hedge alone, and pairs of operands joined by a connective.
std::vector<std::string> GenerateTexts()
{
    std::vector<std::string> texts;
    for (const char* sign : kSigns) {
        for (const char* hedge : kHedges) {
            const std::string head = std::string(sign) + hedge + (*hedge != '\0' ? " " : "");
            for (const char* atom : kAtoms)
                texts.push_back(head + atom);
            for (const char* other : kOthers)
                texts.push_back(head + other);
            texts.push_back(std::string(sign) + hedge);
        }
    }
    for (const char* left : kOperands) {
        for (const char* connective : kConnectives) {
            for (const char* right : kOperands)
                texts.push_back(std::string(left) + " " + connective + " " + right);
        }
    }
    return texts;
}

class ReaderAgreementTest : public ::testing::Test {
protected:
    CLinguisticSettings ordinary{0, 10};
    CLinguisticSettings symmetric{-10, 10};
    CLinguisticSettings lopsided{-5, 10}; // negative values, but not symmetric
};

TEST_F(ReaderAgreementTest, GeneratedTextsAgree)
{
    // Failures grouped by what differs, with a few texts of each group.
    std::map<std::string, std::vector<std::string>> groups;
    std::size_t count = 0;
    for (CLinguisticSettings* settings : {&ordinary, &symmetric, &lopsided}) {
        for (const std::string& text : GenerateTexts()) {
            ++count;
            const std::string difference = UnexplainedDifference(*settings, text);
            if (!difference.empty()) {
                groups[difference].push_back("[" + std::to_string(settings->GetLow()) + "] '" +
                                             text + "'");
            }
        }
    }
    EXPECT_GT(count, 5000u); // the generator did produce texts
    for (const auto& [difference, texts] : groups) {
        std::string examples;
        for (std::size_t i = 0; i < texts.size() && i < 6; ++i)
            examples += " " + texts[i];
        ADD_FAILURE() << difference << ", " << texts.size() << " texts:" << examples;
    }
}

TEST_F(ReaderAgreementTest, IntendedDifferencesInWhatIsAccepted)
{
    struct Case {
        CLinguisticSettings* settings;
        const char* text;
        bool grammar;
        bool setReader;
    };
    const Case cases[] = {
        // The special values are sets of membership 1 to the set reader and
        // combine like any other set; the grammar takes them only alone.
        {&ordinary, "undef or undef", false, true},
        {&ordinary, "sm and ( ignor )", false, true},
        // The settings' own modifiers act on whatever set they precede.
        {&ordinary, "not about 5", false, true},
        {&ordinary, "no undef", false, true},
        // The set reader collapses runs of spaces before it reads; the
        // grammar takes the names of several words with single spaces only.
        {&ordinary, "very  roughly big", false, true},
        // The set reader reads the number right after "about".
        {&ordinary, "about5", false, true},
        // Signed names ("-small") are terms of the set reader's vocabulary,
        // so the sign may follow the hedge; a sign repeated after the hedge
        // must agree with the first and means the same.
        {&symmetric, "ve -sm", false, true},
        {&symmetric, "- ve -sm", false, true},
        {&symmetric, "--me", false, true},
        // The grammar skips tabs and ends a word at any character that is no
        // letter or digit; the set reader separates words by spaces.
        {&ordinary, "sm\tor bi", true, false},
        {&ordinary, "sm or+bi", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const ReaderVerdicts v = ReadWithBoth(*c.settings, c.text);
        EXPECT_EQ(v.grammarAccepts, c.grammar);
        EXPECT_EQ(v.setReaderAccepts, c.setReader);
        EXPECT_EQ(UnexplainedDifference(*c.settings, c.text), "");
    }
}

TEST_F(ReaderAgreementTest, IntendedDifferencesInTheTermRead)
{
    // The scanner orders texts along the axis, where "+big" and "big" are one
    // place: a plus sign leaves sign 0, as "big" has it.
    ReaderVerdicts v = ReadWithBoth(symmetric, "+ big");
    ASSERT_TRUE(v.grammarTerm && v.scannedTerm);
    EXPECT_EQ(v.grammar.sign, 1);
    EXPECT_EQ(v.scanned.sign, 0);
    EXPECT_EQ(v.scanned.atomic, kAtomicBig);

    // The scanner reads a plain run of words and stops at a parenthesis;
    // such texts are ordered by their characters instead.
    v = ReadWithBoth(ordinary, "( sm )");
    EXPECT_TRUE(v.grammarTerm);
    EXPECT_FALSE(v.scannedTerm);
    EXPECT_EQ(ordinary.CompareExpressionTexts("( sm )", "me"), 1); // '(' before 'M'
}

TEST_F(ReaderAgreementTest, TheSetReaderRefusesWhatTheGrammarRefuses)
{
    struct Case {
        CLinguisticSettings* settings;
        const char* text;
        const char* message;
        int position; // in the normalised copy
    };
    const Case cases[] = {
        // No number after "about" was read as about 0.
        {&ordinary, "about", "Number expected", 5},
        {&ordinary, "about x", "Number expected", 5},
        // A standard hedge before anything but an evaluative term was dropped.
        {&ordinary, "ve about 5", "atomic term expected", 3},
        {&ordinary, "qr ignor", "atomic term expected", 3},
        {&symmetric, "- ro undef", "atomic term expected", 4}, // at the sign moved to the word
        // Negative terms exist on the normalised universe of a symmetric
        // context only; elsewhere they were mirrored out of it.
        {&ordinary, "-sm", "negative term is not allowed in this context", 0},
        {&lopsided, "sm or - ve bi", "negative term is not allowed in this context", 6},
        // "+-" was read as "-".
        {&symmetric, "+-me", "bad sign", 1},
        // A word glued to the number or special value that ends before it was
        // taken as a connective.
        {&ordinary, "about 5and me", "connective expected", 7},
        {&ordinary, "undefor sm", "connective expected", 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_FALSE(ReadWithBoth(*c.settings, c.text).grammarAccepts);
        try {
            delete c.settings->ParseToFuzzySet(c.text, 11);
            ADD_FAILURE() << "accepted";
        } catch (const ESyntax& e) {
            EXPECT_EQ(e.message, c.message);
            EXPECT_EQ(e.position, c.position);
        }
    }
}

TEST_F(ReaderAgreementTest, TheScannerKeepsTheNegation)
{
    // "not sm" was scanned as "sm" and so ordered as equal to it.
    for (const char* text : {"not sm", "no small"}) {
        SCOPED_TRACE(text);
        const ReaderVerdicts v = ReadWithBoth(ordinary, text);
        ASSERT_TRUE(v.scannedTerm);
        EXPECT_EQ(v.scanned.hedge, kHedgeNegation);
        EXPECT_EQ(v.scanned.hedge, v.grammar.hedge);
    }
    EXPECT_EQ(ordinary.CompareExpressionTexts("sm", "not sm"), 1);
    EXPECT_EQ(ordinary.CompareExpressionTexts("not sm", "sm"), 0);
    CLingTerm term;
    ASSERT_EQ(symmetric.ScanTerm("-no ze", term), 0);
    EXPECT_EQ(term.hedge, kHedgeNegation);
    EXPECT_EQ(term.sign, -1);
}

} // namespace

// An operand of a compound is checked against the context as a whole text
// is: the grammar took "about -8 or big" on [0, 10], which the set reader
// refuses.
TEST_F(ReaderAgreementTest, OperandsAreCheckedAgainstTheContext)
{
    for (const char* text :
         {"about -8 or big", "about-8 or  +big", "sm and about 12", "( me or about 11 ) and bi"}) {
        SCOPED_TRACE(text);
        const ReaderVerdicts v = ReadWithBoth(ordinary, text);
        EXPECT_FALSE(v.grammarAccepts);
        EXPECT_FALSE(v.setReaderAccepts);
        const std::unique_ptr<ESyntax> error = ordinary.CheckSyntax(text);
        ASSERT_NE(error, nullptr);
        EXPECT_EQ(error->message, "fuzzy number out of context");
    }
    EXPECT_TRUE(ReadWithBoth(ordinary, "about 8 or big").grammarAccepts);
}
