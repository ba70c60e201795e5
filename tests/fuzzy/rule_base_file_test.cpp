/*
 * Tests for writing a rule base as text. The file has an optional comment block, a header naming
 * the description type, methods and fuzzy-filter flag, and the variable and rule counts. After
 * that comes one block per antecedent and succedent variable, then the rules between RULES and
 * END_RULES. Written captures WriteRuleBase output through POSIX open_memstream. Other tests use
 * their own streams to pass a custom block runner or to append more blocks after a write. Expected
 * texts are compared byte for byte or searched for as fragments.
 */
#include "fuzzy/rule_base_file.h"

#include "fuzzy/fuzzy_param_set.h"
#include "fuzzy/linguistic_settings.h"
#include "rule_base_fixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

namespace {

class RuleBaseFile : public ::testing::Test {
protected:
    // Collects one full write as a string. fclose has to come before reading data and size,
    // because open_memstream updates them only on flush or close; the buffer is then released with
    // free.
    std::string Written(const CRuleBase& base)
    {
        char* data = nullptr;
        std::size_t size = 0;
        std::FILE* stream = ::open_memstream(&data, &size);
        EXPECT_NE(stream, nullptr);
        EXPECT_TRUE(WriteRuleBase(base, stream));
        std::fclose(stream);
        std::string text(data, size);
        std::free(data);
        return text;
    }
};

// The expected output for the two-variable base used below. Each rule line starts with a space,
// has the quoted antecedent texts, a bar and the quoted succedent text.
const char* const kTwoVariableFile = "!COMMENT!\n"
                                     "Ahoj\n"
                                     "!END_COMMENT!\n"
                                     "\n"
                                     "TypeOfDescription=linguistic\n"
                                     "InfMethod=Logical_Deduction\n"
                                     "DefuzzMethod=SimpDefuzzLingExpression\n"
                                     "UseFuzzyFilter=false\n"
                                     "\n"
                                     "NumberOfAntecedentVariables=1\n"
                                     "NumberOfSuccedentVariables=1\n"
                                     "NumberOfRules=2\n"
                                     "\n"
                                     "AntVariable1\n"
                                     " name=x\n"
                                     " settings=linguistic\n"
                                     " context=<0,10>\n"
                                     " discretization=301\n"
                                     " lingparams=0.05 0.304 0.4 0.94\n"
                                     "End_AntVariable1\n"
                                     "\n"
                                     "SucVariable1\n"
                                     " name=y\n"
                                     " settings=linguistic\n"
                                     " context=<0,1>\n"
                                     " discretization=301\n"
                                     " lingparams=0.05 0.304 0.4 0.94\n"
                                     "End_SucVariable1\n"
                                     "\n"
                                     "RULES\n"
                                     " \"ve sm\" | \"bi\"\n"
                                     " \"me\" | \"ro sm\"\n"
                                     "END_RULES\n";

TEST_F(RuleBaseFile, TwoVariableBaseMatchesByteForByte)
{
    // The 1 is the number of antecedents, as the written counts show: x is the antecedent and y
    // the succedent, with contexts <0,10> and <0,1>.
    auto base = MakeRuleBase({"x", "y"}, 1, {{"ve sm", "bi"}, {"me", "ro sm"}}, {{0, 10}, {0, 1}});
    EXPECT_EQ(Written(*base), kTwoVariableFile);
}

TEST_F(RuleBaseFile, HeaderVariants)
{
    // No comment block for a null or empty comment; numbers through %g.
    auto base = MakeRuleBase({"x", "y"}, 1, {}, {{-0.00001, 1234567}, {0, 1}});
    // With no comment at all, the file starts directly with the header.
    base->comment.reset();
    base->useFuzzyFilter = true;
    // Description type 2 is written as "singleton".
    base->SetDescriptionType(2);
    base->inferenceMethod = &FunctionalMethodList[2];
    base->defuzzMethod = &DefuzzMethodTable[0];
    std::string text = Written(*base);
    EXPECT_EQ(text.rfind("TypeOfDescription=singleton\n"
                         "InfMethod=Fuzzy_Approximation-functional\n"
                         "DefuzzMethod=SimpleCenterOfGravity\n"
                         "UseFuzzyFilter=true\n\n",
                         0),
              0u)
        << text;
    // Numbers go through %g with six significant digits: -0.00001 becomes -1e-05 and 1234567
    // becomes 1.23457e+06.
    EXPECT_NE(text.find(" context=<-1e-05,1.23457e+06>\n"), std::string::npos);
    // A base without rules: count 0, RULES and END_RULES with nothing between.
    EXPECT_NE(text.find("NumberOfRules=0\n"), std::string::npos);
    EXPECT_TRUE(text.ends_with("End_SucVariable1\n\nRULES\nEND_RULES\n")) << text;

    // An empty comment also writes no block. A comment with a newline is written verbatim between
    // the markers.
    base->comment = "";
    EXPECT_TRUE(Written(*base).starts_with("TypeOfDescription="));
    base->comment = "two\nlines";
    EXPECT_TRUE(Written(*base).starts_with("!COMMENT!\ntwo\nlines\n!END_COMMENT!\n\nType"));
}

TEST_F(RuleBaseFile, DisabledRulesAndQuotedTextsAreWrittenAsTheyAre)
{
    auto base = MakeRuleBase({"a", "b", "y"}, 2,
                             {{"sm", "bi", "me"}, {"say \"hi\"", "me", "bi"}, {"sm", "sm", "sm"}});
    // A disabled rule is written with '#' in place of the leading space. Quotes inside a text are
    // not escaped, as rule 1 shows.
    base->enabled[1] = 0;
    const std::string text = Written(*base);
    EXPECT_NE(text.find("RULES\n"
                        " \"sm\" \"bi\" | \"me\"\n"
                        "# \"say \"hi\"\" \"me\" | \"bi\"\n"
                        " \"sm\" \"sm\" | \"sm\"\n"
                        "END_RULES\n"),
              std::string::npos)
        << text;
}

// The rules are formatted in blocks; however a runner orders the blocks, the
// text is that of one rule after the other.
TEST_F(RuleBaseFile, RulesFormattedInBlocksInAnyOrderGiveTheSameText)
{
    // The three columns cycle through all 5 * 5 * 5 = 125 combinations. The 70000 rules fill four
    // blocks of 16384 and leave 70000 - 65536 = 4464 for a fifth.
    const char* const words[] = {"sm", "me", "bi", "ve sm", "ex bi"};
    std::vector<std::vector<std::string>> rows;
    for (int r = 0; r < 70000; ++r)
        rows.push_back({words[r % 5], words[(r / 5) % 5], words[(r / 25) % 5]});
    auto base = MakeRuleBase({"a", "b", "y"}, 2, rows);
    // Disabling both sides of a block boundary checks that each block formats its own rules'
    // enabled flags.
    base->enabled[16383] = 0; // the last rule of a block
    base->enabled[16384] = 0; // the first of the next
    std::string expected;
    for (int r = 0; r < 70000; ++r)
        expected += std::string(base->enabled[static_cast<std::size_t>(r)] != 0 ? "" : "#") +
                    " \"" + rows[r][0] + "\" \"" + rows[r][1] + "\" | \"" + rows[r][2] + "\"\n";

    char* data = nullptr;
    std::size_t size = 0;
    std::FILE* stream = ::open_memstream(&data, &size);
    ASSERT_NE(stream, nullptr);
    int calls = 0;
    // This runner calls the body for the highest block first. The output must still list the rules
    // in order, so each block's text is placed by its index, not by when it ran.
    const BlockRunner backwards = [&calls](int count, const std::function<void(int)>& body) {
        ++calls;
        for (int b = count - 1; b >= 0; --b)
            body(b);
        return true;
    };
    EXPECT_TRUE(WriteRuleBase(*base, stream, backwards));
    std::fclose(stream);
    const std::string text(data, size);
    std::free(data);
    EXPECT_GT(calls, 0);
    // The reversed run must give exactly what the default runner writes.
    EXPECT_EQ(text, Written(*base));
    // The first "RULES\n" is the rule section's start; the header's "NumberOfRules" differs in
    // case. Adding 6 skips that line.
    const auto rules = text.find("RULES\n") + 6;
    EXPECT_EQ(text.substr(rules), expected + "END_RULES\n");

    // A runner that gives up (a stopped run) ends the write unfinished.
    stream = ::open_memstream(&data, &size);
    ASSERT_NE(stream, nullptr);
    // This runner never calls the body and reports failure. WriteRuleBase then returns false, and
    // the stream holds no END_RULES.
    const BlockRunner givingUp = [](int, const std::function<void(int)>&) { return false; };
    EXPECT_FALSE(WriteRuleBase(*base, stream, givingUp));
    std::fclose(stream);
    EXPECT_EQ(std::string(data, size).find("END_RULES"), std::string::npos);
    std::free(data);
}

TEST_F(RuleBaseFile, SharedSettingsAreWrittenOnceAndAliased)
{
    // An antecedent sharing its settings with a succedent refers to the
    // succedent, whose block comes later in the file.
    CRuleBase base;
    base.inferenceMethod = &InferenceMethodTable[1];
    // One settings object serves three variables. It is written once, in the block of the
    // succedent y, even though y comes after the antecedents that refer to it by alias(y).
    auto* shared = new CLinguisticSettings(0, 5);
    base.antecedents.push_back(std::make_unique<CFuzzyVariable>("x", shared, 301));
    base.antecedents.push_back(std::make_unique<CFuzzyVariable>("w", shared, 301));
    base.succedents.push_back(std::make_unique<CFuzzyVariable>("y", shared, 301));
    base.ResetRuleState();
    const std::string text = Written(base);
    EXPECT_NE(text.find("AntVariable1\n name=x\n settings=alias(y)\nEnd_AntVariable1\n\n"
                        "AntVariable2\n name=w\n settings=alias(y)\nEnd_AntVariable2\n\n"
                        "SucVariable1\n name=y\n settings=linguistic\n context=<0,5>\n"),
              std::string::npos)
        << text;
}

TEST_F(RuleBaseFile, SettingsBlocksByKind)
{
    CRuleBase base;
    base.inferenceMethod = &InferenceMethodTable[0];
    auto* linguistic = new CLinguisticSettings(0, 1);
    // The four values come out in the order 0.1 0.25 0.5 0.9, that is elements 0, 2, 3 and 1.
    linguistic->lingParams = {0.1, 0.9, 0.25, 0.5};
    // Only the first six of the quadratic set's eight numbers are written as parameters.
    linguistic->userTerms.push_back(std::make_unique<CNamedElement<CFuzzySet>>(
        "approx_0.500", std::make_unique<CFuzzyQuadraticSet>(0, 0.125, 0.25, 0.5, 0.75, 1, 0, 1)));
    // A term with two names is written as "lo, low". Of the triangle's five numbers, only the
    // first three are written.
    linguistic->userTerms.push_back(std::make_unique<CNamedElement<CFuzzySet>>(
        "lo", "low", std::make_unique<CFuzzyTriangSet>(0, 0, 0.5, 0, 1)));
    base.antecedents.push_back(std::make_unique<CFuzzyVariable>("x", linguistic, 301));
    // Settings other than linguistic write only their kind and context, with no discretization or
    // lingparams lines.
    base.succedents.push_back(
        std::make_unique<CFuzzyVariable>("t", new CTriangSettings(0, 10), 301));
    base.ResetRuleState();
    const std::string text = Written(base);
    EXPECT_NE(text.find("AntVariable1\n name=x\n settings=linguistic\n context=<0,1>\n"
                        " discretization=301\n lingparams=0.1 0.25 0.5 0.9\n"
                        " UserTerm\n  name=approx_0.500\n  type=quadratic\n"
                        "  parameters= 0 0.125 0.25 0.5 0.75 1\n End_UserTerm\n"
                        " UserTerm\n  name=lo, low\n  type=triang\n  parameters= 0 0 0.5\n"
                        " End_UserTerm\nEnd_AntVariable1\n\n"),
              std::string::npos)
        << text;
    // Other kinds: only the settings and context lines.
    EXPECT_NE(text.find("SucVariable1\n name=t\n settings=triang\n context=<0,10>\n"
                        "End_SucVariable1\n\n"),
              std::string::npos)
        << text;
}

TEST_F(RuleBaseFile, MethodsAreNamedByTheirFirstTableEntry)
{
    auto base = MakeRuleBase({"x", "y"}, 1, {});
    struct Case {
        const InferenceMethodEntry* method;
        const char* written;
    };
    // Entries of FunctionalMethodList are written by their own names. Index 4, for example, gives
    // Fuzzy_Approximation-func_luk.
    const Case cases[] = {
        {&FunctionalMethodList[0], "InfMethod=Logical_Deduction\n"},
        {&FunctionalMethodList[1], "InfMethod=Fuzzy_Approximation-logical\n"},
        {&FunctionalMethodList[4], "InfMethod=Fuzzy_Approximation-func_luk\n"},
        {&InferenceMethodTable[7], "InfMethod=Takagi-Sugeno Inference\n"},
    };
    for (const Case& c : cases) {
        base->inferenceMethod = c.method;
        EXPECT_NE(Written(*base).find(c.written), std::string::npos) << c.written;
    }
    EXPECT_EQ(FindDefuzzMethod("Smooth Deffuz Ling Expr"), &DefuzzMethodTable[5]);
    // The name lookup returns the InferenceMethodTable entry, even though FunctionalMethodList[0]
    // writes the same name. An unknown name gives nullptr.
    EXPECT_EQ(FindInferenceMethod("Logical_Deduction"), &InferenceMethodTable[1]);
    EXPECT_EQ(FindInferenceMethod("nothing"), nullptr);
}

TEST_F(RuleBaseFile, ABaseWithoutMethodsWritesNothing)
{
    // A base without an inference method has no header to write.
    CRuleBase unnamed;
    char* data = nullptr;
    std::size_t size = 0;
    std::FILE* stream = ::open_memstream(&data, &size);
    ASSERT_NE(stream, nullptr);
    // Without an inference method the write fails before any byte reaches the stream, so the size
    // stays 0.
    EXPECT_FALSE(WriteRuleBase(unnamed, stream));
    std::fclose(stream);
    EXPECT_EQ(size, 0u);
    std::free(data);
}

TEST_F(RuleBaseFile, WriteRuleBaseGoesToAnOpenStream)
{
    auto base = MakeRuleBase({"x", "y"}, 1, {{"ve sm", "bi"}, {"me", "ro sm"}}, {{0, 10}, {0, 1}});
    char* data = nullptr;
    std::size_t size = 0;
    std::FILE* stream = ::open_memstream(&data, &size);
    ASSERT_NE(stream, nullptr);
    EXPECT_TRUE(WriteRuleBase(*base, stream));
    // WriteRuleBase leaves the stream open, so more can be appended. With 1 and 0,
    // WriteVariableBlock writes the first succedent's block again, followed by a blank line.
    WriteVariableBlock(*base, stream, 1, 0);
    std::fclose(stream);
    const std::string text(data, size);
    std::free(data);
    EXPECT_EQ(text, std::string(kTwoVariableFile) +
                        "SucVariable1\n name=y\n settings=linguistic\n context=<0,1>\n"
                        " discretization=301\n lingparams=0.05 0.304 0.4 0.94\n"
                        "End_SucVariable1\n\n");
}

} // namespace
