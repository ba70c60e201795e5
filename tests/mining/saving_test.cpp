/*
 * Tests the saving side of mining: a failed SaveRuleBase leaves the old file, its permissions and
 * its folder untouched and reports an error code, while a successful one replaces the text and
 * keeps the mode. A large base saved to disk must match what WriteRuleBase streams into memory.
 * RefreshRuleBase must keep the file's inode, and RefreshCopy must copy text across. SaveInfo
 * writes CRLF lines. SaveAssociations adds the data and variable paths to the comment only once. A
 * halted BesideDataFiles gives up both of its files. Helpers make a fresh output folder per test
 * and small bases with known rules.
 */
#include "mining/saving.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "fuzzy/rule_base.h"
#include "fuzzy/rule_base_file.h"
#include "fuzzy/universe.h"
#include "platform/safe_file_writer.h"

namespace {

// A file that cannot be opened leaves the stream failed, so the result is an empty string rather
// than an error.
std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::filesystem::path TempDir(const std::string& name)
{
    // Any output left from an earlier run under this name is removed first, so each test starts
    // from an empty folder and Entries sees only what the test made.
    auto dir = std::filesystem::path(LINGMINE_BINARY_DIR) / "test-output" / name;
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

std::vector<std::string> Entries(const std::filesystem::path& dir)
{
    // Names come in directory iteration order, which is unspecified; callers compare against a
    // single entry or sort first.
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        names.push_back(entry.path().filename().string());
    return names;
}

// One antecedent "x" and one succedent "y" with the single rule "ve sm" | "bi".
std::unique_ptr<CRuleBase> SmallBase()
{
    const std::string names[] = {"x", "y"};
    const int roles[] = {0, 1};
    auto base =
        std::make_unique<CRuleBase>(1, 1, names, roles, CUniverse({{0.0, 10.0}, {0.0, 1.0}}), 301);
    // Each push adds one value index to a variable's column; one push per variable makes one rule,
    // here the antecedent "ve sm" with the succedent "bi".
    base->GetVariable(0)->valueIndices.push_back(base->AddValue("ve sm", 0));
    base->GetVariable(-1)->valueIndices.push_back(base->AddValue("bi", -1));
    // Called only after every column has its full length, as each builder in these tests does.
    base->ResetRuleState();
    return base;
}

// A base of `count` rules over one antecedent and one succedent: many blocks
// of rules for the writer.
std::unique_ptr<CRuleBase> ManyRules(int count)
{
    const std::string names[] = {"x", "y"};
    const int roles[] = {0, 1};
    auto base =
        std::make_unique<CRuleBase>(1, 1, names, roles, CUniverse({{0.0, 10.0}, {0.0, 1.0}}), 301);
    const int small = base->AddValue("sm", 0);
    const int big = base->AddValue("ex bi", 0);
    const int medium = base->AddValue("me", -1);
    for (int r = 0; r < count; ++r) {
        // r % 3 == 0 picks "sm" for rules 0, 3, 6, and so on, so the rules are not all equal;
        // count 4 gives sm, ex bi, ex bi, sm.
        base->GetVariable(0)->valueIndices.push_back(r % 3 == 0 ? small : big);
        base->GetVariable(-1)->valueIndices.push_back(medium);
    }
    base->ResetRuleState();
    return base;
}

} // namespace

TEST(SaveRuleBase, AFailedSaveLeavesTheOldFileAndSaysWhy)
{
    const auto dir = TempDir("save-rule-base");
    const std::string path = (dir / "keep.rb").string();
    // The old file gets known content and mode 0640, so the test can check that a failed save
    // preserves it and a successful one keeps its permissions.
    std::ofstream(path, std::ios::binary) << "old content\n";
    ::chmod(path.c_str(), 0640);

    // A base without an inference method has no header to write.
    CRuleBase unnamed;
    std::error_code error;
    // A default-constructed base fails with invalid_argument, and the old text and folder stay as
    // they were.
    EXPECT_FALSE(SaveRuleBase(unnamed, path, &error));
    EXPECT_EQ(error, std::errc::invalid_argument);
    EXPECT_EQ(ReadAll(path), "old content\n");
    // Only keep.rb is present, so the failed save left no temporary file beside it.
    EXPECT_EQ(Entries(dir), std::vector<std::string>{"keep.rb"});
    const auto base = SmallBase();
    // A target folder that does not exist is reported as no_such_file_or_directory.
    EXPECT_FALSE(SaveRuleBase(*base, (dir / "missing" / "x.rb").string(), &error));
    EXPECT_EQ(error, std::errc::no_such_file_or_directory);

    // A successful save replaces the file and keeps its permissions.
    EXPECT_TRUE(SaveRuleBase(*base, path));
    // The rules section ends the file: one line per rule, each value quoted, with " | " between
    // antecedents and succedents.
    EXPECT_TRUE(ReadAll(path).ends_with("RULES\n \"ve sm\" | \"bi\"\nEND_RULES\n"));
    struct stat status {};
    ASSERT_EQ(::stat(path.c_str(), &status), 0);
    // The 0640 mode set above survives the replacement.
    EXPECT_EQ(status.st_mode & 0777, 0640u);
    EXPECT_EQ(Entries(dir), std::vector<std::string>{"keep.rb"});
}

// A base of many blocks of rules is formatted on several threads; the file is
// the text of one thread. Refreshing it again leaves the file as it is, and a
// refreshed copy holds the same text.
TEST(SaveRuleBase, ALargeBaseIsWrittenAsOnOneThreadAndRefreshedInPlace)
{
    const std::string names[] = {"x", "y"};
    const int roles[] = {0, 1};
    CRuleBase base(1, 1, names, roles, CUniverse({{0.0, 10.0}, {0.0, 1.0}}), 301);
    const int small = base.AddValue("sm", 0);
    const int big = base.AddValue("ex bi", 0);
    const int medium = base.AddValue("me", -1);
    // 100000 rules give the writer many blocks, so the threaded formatting is exercised.
    for (int r = 0; r < 100000; ++r) {
        base.GetVariable(0)->valueIndices.push_back(r % 3 == 0 ? small : big);
        base.GetVariable(-1)->valueIndices.push_back(medium);
    }
    base.ResetRuleState();
    char* data = nullptr;
    std::size_t size = 0;
    // The reference text comes from the writer's single stream; data and size are only valid once
    // the stream is closed, which is why fclose comes before building expected.
    std::FILE* stream = ::open_memstream(&data, &size);
    ASSERT_NE(stream, nullptr);
    ASSERT_TRUE(WriteRuleBase(base, stream));
    std::fclose(stream);
    const std::string expected(data, size);
    // The buffer from open_memstream belongs to the caller and is released with free.
    std::free(data);

    const auto dir = TempDir("save-large-rule-base");
    const std::string path = (dir / "data.rb").string();
    ASSERT_TRUE(SaveRuleBase(base, path));
    EXPECT_EQ(ReadAll(path), expected);

    struct stat before {};
    ASSERT_EQ(::stat(path.c_str(), &before), 0);
    ASSERT_TRUE(RefreshRuleBase(base, path));
    struct stat after {};
    ASSERT_EQ(::stat(path.c_str(), &after), 0);
    // An unchanged inode shows that the refresh rewrote the existing file rather than putting a
    // new one in its place.
    EXPECT_EQ(after.st_ino, before.st_ino);

    const std::string copy = (dir / "data2.rb").string();
    std::ofstream(copy, std::ios::binary) << "older text\n";
    // The older text in the copy is overwritten with the saved file's text.
    ASSERT_TRUE(RefreshCopy(path, copy));
    EXPECT_EQ(ReadAll(copy), expected);
    // A missing source fails and leaves the copy's text as it was.
    EXPECT_FALSE(RefreshCopy((dir / "missing.rb").string(), copy));
    EXPECT_EQ(ReadAll(copy), expected);
}

TEST(SaveInfo, WritesCrLfLinesAndReportsAFolderThatCannotBeWritten)
{
    const auto dir = TempDir("save-info");
    const std::string path = (dir / "run.inf").string();
    std::string error;
    ASSERT_TRUE(SaveInfo({"Initializing ...", "", "Found 0 associations."}, path, error));
    // Every line, including the empty one, ends in "\r\n".
    EXPECT_EQ(ReadAll(path), "Initializing ...\r\n\r\nFound 0 associations.\r\n");
    // An empty list still succeeds and empties the file.
    EXPECT_TRUE(SaveInfo({}, path, error));
    EXPECT_EQ(ReadAll(path), "");

    // A missing folder gives false together with a non-empty message.
    EXPECT_FALSE(SaveInfo({"x"}, (dir / "missing" / "run.inf").string(), error));
    EXPECT_FALSE(error.empty());
    // No temporary file is left behind.
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        (void)entry;
        ++files;
    }
    // A count of one means only run.inf is there, with no leftover from the failed save.
    EXPECT_EQ(files, 1);
}

TEST(SaveAssociations, AddsTheFileLinesToTheCommentOnce)
{
    const auto dir = TempDir("save-assoc");
    const auto owned = SmallBase();
    CRuleBase& base = *owned;
    base.comment = "method: linguistic, quantifier: symmetrical, r=0.0050";

    const std::string path = (dir / "wine-assoc.rb").string();
    std::string error;
    ASSERT_TRUE(SaveAssociations(base, path, "/d/wine.dat", "/d/wine.var", error));
    // The second call passes other paths, but the comment check below shows that only the first
    // call's paths were added.
    ASSERT_TRUE(SaveAssociations(base, path, "/d/other.dat", "/d/other.var", error));
    EXPECT_EQ(*base.comment, "method: linguistic, quantifier: symmetrical, r=0.0050\n"
                             "DataFile: /d/wine.dat\nVarfile: /d/wine.var");
    const std::string text = ReadAll(path);
    // rfind with position 0 can only match at the start, so this asserts that the file opens with
    // the comment block.
    EXPECT_EQ(text.rfind("!COMMENT!\nmethod: linguistic, quantifier: symmetrical, r=0.0050\n"
                         "DataFile: /d/wine.dat\nVarfile: /d/wine.var\n!END_COMMENT!\n\n",
                         0),
              0u);
    EXPECT_NE(text.find("RULES\n \"ve sm\" | \"bi\"\nEND_RULES\n"), std::string::npos);

    // A missing folder makes the save fail.
    EXPECT_FALSE(SaveAssociations(base, (dir / "no" / "x.rb").string(), "", "", error));
}

// A stop while either file beside the data is written (the records' base
// formatted, or its copy made) gives up both: no failure, the old files kept
// and no temporary file left.
TEST(BesideDataFiles, AStopWhileWritingKeepsBothOldFiles)
{
    // 200000 rules make formatting and copying long enough to be halted partway through.
    const auto base = ManyRules(200000);
    // With stopInCopy false, PrepareRecords gets the halting check and stops; with it true, that
    // step runs unhalted and only PrepareProjected is stopped.
    for (const bool stopInCopy : {false, true}) {
        const auto dir = TempDir("beside-stop");
        const std::string data = (dir / "d.dat").string();
        std::ofstream(data) << "x y\n1 0\n";
        std::ofstream(dir / "d.rb") << "old records\n";
        std::ofstream(dir / "d2.rb") << "old projection\n";
        int asked = 0;
        // This returns true from its second call on; asked counts the calls made across both
        // steps.
        const HaltCheck halted = [&asked] { return ++asked >= 2; };

        BesideDataFiles beside(data, (dir / "d.var").string());
        beside.PrepareRecords(*base, stopInCopy ? HaltCheck() : halted);
        // Stopped is already set after the first step only when that step was given the halting
        // check.
        EXPECT_EQ(beside.Stopped(), !stopInCopy);
        // Once stopped, the second step also reports Stopped, whichever step the stop came in.
        beside.PrepareProjected(*base, true, halted);
        EXPECT_TRUE(beside.Stopped()) << stopInCopy;
        EXPECT_GE(asked, 2) << stopInCopy;
        // Commit refuses after a stop, but Failure stays empty: a stop is not reported as a
        // failure.
        EXPECT_FALSE(beside.Commit()) << stopInCopy;
        EXPECT_EQ(beside.Failure(), "") << stopInCopy;
        // RecordsPath is d.rb and ProjectedPath is d2.rb, and both keep their old text.
        EXPECT_EQ(ReadAll(beside.RecordsPath()), "old records\n") << stopInCopy;
        EXPECT_EQ(ReadAll(beside.ProjectedPath()), "old projection\n") << stopInCopy;
        std::vector<std::string> entries = Entries(dir);
        std::sort(entries.begin(), entries.end());
        // After sorting, exactly the three files made above remain, with no temporary file left.
        EXPECT_EQ(entries, (std::vector<std::string>{"d.dat", "d.rb", "d2.rb"})) << stopInCopy;
    }
}
