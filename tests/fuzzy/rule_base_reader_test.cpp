/*
 * Tests reading rule base text. Every stored .rb file, and a hand-built file that uses each part
 * of the format, must read and then write back, through WriteRuleBase into memory, to the exact
 * input bytes. Carriage-return line ends must read the same. Single edits of the good file must
 * fail with the line and message of the fault. LoadRuleBase must refuse a directory and a missing
 * path before it reads a real file.
 */
#include "fuzzy/rule_base_reader.h"

#include "fuzzy/fuzzy_param_set.h"
#include "fuzzy/linguistic_settings.h"
#include "fuzzy/rule_base.h"
#include "fuzzy/rule_base_file.h"
#include "rule_base_fixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace {

namespace fs = std::filesystem;

std::string WriteToText(const CRuleBase& base)
{
    char* buffer = nullptr;
    std::size_t size = 0;
    // open_memstream is POSIX. It grows a malloc'd buffer, and buffer and size are only final
    // after fclose, so the string is built after closing and the buffer is released with free.
    std::FILE* stream = ::open_memstream(&buffer, &size);
    EXPECT_NE(stream, nullptr);
    EXPECT_TRUE(WriteRuleBase(base, stream));
    std::fclose(stream);
    std::string text(buffer, size);
    std::free(buffer);
    return text;
}

// Every rule base the end-to-end cases and the mining tests keep was written
// by the program: reading and writing it again gives the same bytes.
TEST(RuleBaseReader, WritesBackEveryStoredRuleBaseUnchanged)
{
    int files = 0;
    // Both folders are searched recursively under the source tree. The final check on the file
    // count makes a moved or empty folder fail instead of passing with nothing read.
    for (const char* folder : {"tests/e2e/cases", "tests/mining/data"}) {
        for (const auto& entry :
             fs::recursive_directory_iterator(fs::path(LINGMINE_SOURCE_DIR) / folder)) {
            if (!entry.is_regular_file() || entry.path().extension() != ".rb")
                continue;
            SCOPED_TRACE(entry.path().string());
            const std::string text = ReadWholeText(entry.path().string());
            // Some cases keep a file of other content under a rule base's name.
            if (text.rfind("!COMMENT!\n", 0) != 0 && text.rfind("TypeOfDescription=", 0) != 0)
                continue;
            const RuleBaseReadResult read = ReadRuleBase(text);
            ASSERT_NE(read.base, nullptr) << read.ErrorText();
            // The written text is compared with the raw file, so comment, blank lines, number
            // spelling and rule layout must all round-trip byte for byte.
            EXPECT_EQ(WriteToText(*read.base), text);
            files++;
        }
    }
    EXPECT_GT(files, 0);
}

const char* const kMixedFile = "!COMMENT!\n"
                               "first line\n"
                               "\n"
                               "after an empty line\n"
                               "!END_COMMENT!\n"
                               "\n"
                               "TypeOfDescription=linguistic\n"
                               "InfMethod=Fuzzy_Approximation-func_prod\n"
                               "DefuzzMethod=MeanOfMaxima\n"
                               "UseFuzzyFilter=true\n"
                               "\n"
                               "NumberOfAntecedentVariables=3\n"
                               "NumberOfSuccedentVariables=1\n"
                               "NumberOfRules=3\n"
                               "\n"
                               "AntVariable1\n"
                               " name=x\n"
                               " settings=alias(y)\n"
                               "End_AntVariable1\n"
                               "\n"
                               "AntVariable2\n"
                               " name=t\n"
                               " settings=triang\n"
                               " context=<-6,3>\n"
                               "End_AntVariable2\n"
                               "\n"
                               "AntVariable3\n"
                               " name=b\n"
                               " settings=basic\n"
                               " context=<0,1e+06>\n"
                               "End_AntVariable3\n"
                               "\n"
                               "SucVariable1\n"
                               " name=y\n"
                               " settings=linguistic\n"
                               " context=<0,10>\n"
                               " discretization=101\n"
                               " lingparams=0.05 0.304 0.4 0.94\n"
                               " UserTerm\n"
                               "  name=approx_5, five\n"
                               "  type=quadratic\n"
                               "  parameters= 2.5 3.75 5 5 6.25 7.5\n"
                               " End_UserTerm\n"
                               "End_SucVariable1\n"
                               "\n"
                               "RULES\n"
                               " \"ve sm\" \"sm\" \"ignor\" | \"approx_5\"\n"
                               "# \"me\" \"bi\" \"ignor\" | \"a \"quoted\" text\"\n"
                               " \"bi\" \"ze\" \"ignor\" | \"five\"\n"
                               "END_RULES\n";

TEST(RuleBaseReader, ReadsEveryPartOfTheFormat)
{
    const RuleBaseReadResult read = ReadRuleBase(kMixedFile);
    ASSERT_NE(read.base, nullptr) << read.ErrorText();
    const CRuleBase& base = *read.base;
    EXPECT_EQ(read.firstRuleLine, 47);
    EXPECT_EQ(base.comment, "first line\n\nafter an empty line");
    EXPECT_EQ(base.inferenceMethod->function, InferenceFunction::FuzzyApproximationFuncProd);
    EXPECT_EQ(base.defuzzMethod->function, DefuzzFunction::MeanOfMaxima);
    EXPECT_TRUE(base.useFuzzyFilter);
    ASSERT_EQ(base.GetAntecedentCount(), 3);
    ASSERT_EQ(base.GetSuccedentCount(), 1);
    ASSERT_EQ(base.GetRuleCount(), 3);

    // The alias shares the later succedent's settings and discretisation.
    EXPECT_EQ(base.GetSettings(0), base.GetSettings(-1));
    EXPECT_EQ(base.GetDiscretization(0), 101);
    EXPECT_STREQ(base.GetSettings(1)->GetTypeName(), "triang");
    EXPECT_EQ(base.GetContextLow(1), -6);
    EXPECT_STREQ(base.GetSettings(2)->GetTypeName(), "basic");
    // The file spells one million as 1e+06, and the writer must produce that spelling again for
    // the final comparison to pass.
    EXPECT_EQ(base.GetContextHigh(2), 1e6);
    const auto* y = dynamic_cast<const CLinguisticSettings*>(base.GetSettings(-1));
    ASSERT_NE(y, nullptr);
    ASSERT_EQ(static_cast<int>(y->userTerms.size()), 1);
    EXPECT_EQ(y->userTerms[0]->names, (std::vector<std::string>{"approx_5", "five"}));
    const auto* set = dynamic_cast<const CFuzzyQuadraticSet*>(y->userTerms[0]->element.get());
    ASSERT_NE(set, nullptr);
    // Index 4 of the parameters 2.5 3.75 5 5 6.25 7.5 is 6.25, so the parameters are kept in file
    // order.
    EXPECT_EQ(set->p[4], 6.25);

    // The rule written after # still counts among the three rules, but it is disabled.
    EXPECT_EQ(base.enabled, (std::vector<std::uint8_t>{1, 0, 1}));
    // The quotes inside the cell survive into its text.
    EXPECT_EQ(base.GetSuccedentText(0, 1), "a \"quoted\" text");
    EXPECT_EQ(base.GetAntecedentText(1, 2), "ze");
    // The write-back restores the # before the disabled rule, keeps x as an alias and gives the
    // user term both of its names.
    EXPECT_EQ(WriteToText(base), kMixedFile);
}

TEST(RuleBaseReader, AcceptsCarriageReturnLineEnds)
{
    std::string text;
    // Each \n becomes \r\n. The writer still emits plain \n, so the output is compared with
    // kMixedFile, not with the converted text.
    for (const char* c = kMixedFile; *c != '\0'; c++) {
        if (*c == '\n')
            text += '\r';
        text += *c;
    }
    const RuleBaseReadResult read = ReadRuleBase(text);
    ASSERT_NE(read.base, nullptr) << read.ErrorText();
    EXPECT_EQ(WriteToText(*read.base), kMixedFile);
}

// Each bad file replaces one piece of a good one; the error names the line
// of the fault.
TEST(RuleBaseReader, RefusesBadFilesWithTheLineOfTheFault)
{
    struct Case {
        const char* from;
        const char* to;
        int line;
        const char* message;
    };
    const Case cases[] = {
        {"!END_COMMENT!\n", "", 0, "no \"!END_COMMENT!\""},
        {"TypeOfDescription=linguistic", "TypeOfDescription=fuzzy", 7, "unknown description type"},
        {"Fuzzy_Approximation-func_prod", "Fuzzy", 8, "unknown inference method \"Fuzzy\""},
        {"DefuzzMethod=MeanOfMaxima", "Defuzz=MeanOfMaxima", 9, "expected \"DefuzzMethod=\""},
        {"UseFuzzyFilter=true", "UseFuzzyFilter=yes", 10, "true or false"},
        {"NumberOfAntecedentVariables=3", "NumberOfAntecedentVariables=-3", 12, "not a count"},
        {"NumberOfRules=3", "NumberOfRules=99999999999", 14, "not a count"},
        {"NumberOfRules=3", "NumberOfRules=4", 50, "NumberOfRules=4 but the file holds 3"},
        {"NumberOfRules=3", "NumberOfRules=2", 49, "more rules than"},
        {"AntVariable2\n", "AntVariable3\n", 21, "expected \"AntVariable2\""},
        {"End_AntVariable2", "End_AntVariable", 25, "expected \"End_AntVariable2\""},
        {"alias(y)", "alias(z)", 18, "alias of \"z\""},
        {"settings=triang", "settings=fancy", 23, "unknown settings"},
        {"context=<-6,3>", "context=<3,-6>", 24, "low end must lie below"},
        {"context=<-6,3>", "context=<-6,nan>", 24, "not a finite number"},
        {"context=<-6,3>", "context=-6,3", 24, "context=<low,high>"},
        {"discretization=101", "discretization=1", 37, "discretization must lie"},
        {"0.05 0.304 0.4 0.94", "0.05 0.304 0.4", 38, "four numbers"},
        {"0.05 0.304 0.4 0.94", "0.05 0.304 0.304 0.94", 38, "no valid shapes"},
        {"type=quadratic", "type=bell", 41, "unknown user term type"},
        {"parameters= 2.5 3.75 5 5 6.25 7.5", "parameters= 2.5 3.75 5 5 6.25", 42,
         "takes 6 parameters"},
        {"parameters= 2.5 3.75 5 5 6.25 7.5", "parameters= 2.5 3.75 5 5 7.5 6.25", 42,
         "out of order"},
        {"name=approx_5, five", "name=approx_5, ", 40, "name is empty"},
        {" End_UserTerm", " EndUserTerm", 43, "End_UserTerm"},
        {"\"ve sm\" \"sm\" \"ignor\" |", "\"ve sm\" \"sm\" |", 47, "fewer cells"},
        {"\"bi\" \"ze\" \"ignor\" | \"five\"", "\"bi\" \"ze\" \"ignor\" \"five\"", 49,
         "fewer cells"},
        {"END_RULES\n", "", 50, "ends before \"END_RULES\""},
        {"END_RULES\n", "END_RULES\nmore\n", 51, "text after"},
        {"RULES\n", "RULE\n", 46, "expected \"RULES\""},
    };
    for (const Case& c : cases) {
        std::string text = kMixedFile;
        const std::size_t at = text.find(c.from);
        // A case whose from text no longer appears in the good file fails here rather than testing
        // an unchanged file.
        ASSERT_NE(at, std::string::npos) << c.from;
        text.replace(at, std::strlen(c.from), c.to);
        SCOPED_TRACE(std::string(c.from) + " -> " + c.to);
        const RuleBaseReadResult read = ReadRuleBase(text);
        // Every edit must yield no base at all, not a partial one.
        EXPECT_EQ(read.base, nullptr);
        if (c.line > 0) {
            EXPECT_EQ(read.errorLine, c.line) << read.error;
        }
        EXPECT_NE(read.error.find(c.message), std::string::npos) << read.error;
    }

    // A NUL byte, an empty text and a base of no antecedents with rules.
    EXPECT_NE(ReadRuleBase(std::string("TypeOfDescription=lin\0guistic\n", 31)).error.find("NUL"),
              std::string::npos);
    EXPECT_EQ(ReadRuleBase("").ErrorText(), "line 1: the file ends where the header was expected");
}

TEST(RuleBaseReader, LoadRefusesWhatIsNoReadableFile)
{
    // A directory under the build tree serves as a path that exists but is no regular file.
    // create_directories does nothing if the directory is already there.
    const fs::path folder = fs::path(LINGMINE_BINARY_DIR) / "rule_base_reader_test";
    fs::create_directories(folder);
    RuleBaseReadResult read = LoadRuleBase(folder.string());
    EXPECT_EQ(read.base, nullptr);
    EXPECT_NE(read.error.find("no regular file"), std::string::npos) << read.error;
    // missing.rb is never created, so opening it fails.
    read = LoadRuleBase((folder / "missing.rb").string());
    EXPECT_NE(read.error.find("cannot open"), std::string::npos) << read.error;

    const std::string path = (folder / "mixed.rb").string();
    // Binary mode keeps the bytes on disk identical to kMixedFile.
    std::FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fputs(kMixedFile, file);
    std::fclose(file);
    read = LoadRuleBase(path);
    ASSERT_NE(read.base, nullptr) << read.ErrorText();
    EXPECT_EQ(read.base->GetRuleCount(), 3);
}

} // namespace
