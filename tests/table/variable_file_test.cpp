/*
 * Tests check the variable-file readers, the writer, the default-file generator and the method
 * detector declared in table/variable_file.h. Text cases go through Read, which builds a fresh
 * three-column table for each case, so result codes, roles and contexts can be compared per case.
 * File tests use a fixture that gives each test its own folder, cleared in SetUp and removed in
 * TearDown, and inspect the folder to confirm that no extra files are left behind. The method test
 * makes and removes its own folder.
 */
#include "table/variable_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Three columns whose contexts start at their data minimum and maximum.
DataTable ThreeColumns()
{
    // Low and high start equal to the data minimum and maximum, so a context that is never read
    // keeps the data ends; the defaults in Case repeat these same numbers.
    DataTable table;
    table.names = {"x", "y", "target"};
    table.low = {0, 1, -1};
    table.high = {10, 2, 1};
    table.minimum = table.low;
    table.maximum = table.high;
    table.defaultRoles = {0, 0, 1};
    return table;
}

// Holds what one read leaves behind: the return code, the roles vector and the table's contexts
// afterwards.
struct Outcome {
    int result;
    std::vector<int> roles;
    std::vector<float> low;
    std::vector<float> high;
};

// Roles start as three zeros, so entries the reader never reaches stay 0; for example, a stop on
// the third line yields {1, 2, 0}.
Outcome Read(const std::string& text, bool fTransform)
{
    DataTable table = ThreeColumns();
    std::vector<int> roles(3, 0);
    const int result = fTransform ? ReadFTVariableText(roles, text.c_str(), table, 3)
                                  : ReadVariableText(roles, text.c_str(), table, 3);
    return {result, roles, table.low, table.high};
}

// When a case leaves low and high out, these defaults make it assert that no context changed.
struct Case {
    std::string text;
    int result;
    std::vector<int> roles;
    std::vector<float> low = {0, 1, -1};
    std::vector<float> high = {10, 2, 1};
};

void Check(const Case& c, bool fTransform)
{
    // The printed text escapes control bytes such as \r and the byte order mark, so a failing row
    // in the loop can be identified.
    SCOPED_TRACE(testing::PrintToString(c.text));
    const Outcome o = Read(c.text, fTransform);
    EXPECT_EQ(o.result, c.result);
    EXPECT_EQ(o.roles, c.roles);
    EXPECT_EQ(o.low, c.low);
    EXPECT_EQ(o.high, c.high);
}

TEST(VariableFileTest, LinguisticReader)
{
    // Role 1 marks an antecedent and 2 a succedent, as the NoAntecedent and NoSuccedent rows show;
    // a bad context still lets later roles be read, and any context part that is readable is
    // stored (x gets low 0.5 from "[0.5]" while its high stays 10).
    const Case cases[] = {
        {"x: 1: [0.500, 3.100]\ny: 1: [2.000, 12.000]\ntarget: 2: [-0.200, 1.400]\n",
         kVarOk,
         {1, 1, 2},
         {0.5f, 2, -0.2f},
         {3.1f, 12, 1.4f}},
        // A byte order mark at the start is skipped.
        {"\xEF\xBB\xBFx: 1: [0, 1]\ny: 1: [0, 1]\ntarget: 2: [0, 1]\n",
         kVarOk,
         {1, 1, 2},
         {0, 0, 0},
         {1, 1, 1}},
        // Every line end; no line end after the last entry; lines after it unread.
        {"x: 1: [1, 2]\r\ny: 0: [1,2]\r\ntarget: 2: [1,\t2]",
         kVarOk,
         {1, 0, 2},
         {1, 1, 1},
         {2, 2, 2}},
        {"x: 1: [1, 2]\n\ry: 0: [1, 2]\rtarget: 2: [1, 2]\rjunk",
         kVarOk,
         {1, 0, 2},
         {1, 1, 1},
         {2, 2, 2}},
        // Other numbers count as ignored; more than one succedent is allowed.
        {"x: 1: []\ny: 7: []\ntarget: 2: []\n", kVarBadContext, {1, 7, 2}},
        {"x: 2: [0.5]\ny: 1: [, 3]\ntarget: 2: [1 2]\n", kVarBadContext, {2, 1, 2}, {0.5f, 1, 1}},
        // Contexts that are no numbers keep the data's ends.
        {"x: 1: [inf, 3]\ny: 1: [1, nan]\ntarget: 2: [1e39, 0]\n",
         kVarBadContext,
         {1, 1, 2},
         {0, 1, -1},
         {10, 2, 1}},
        {"x: 1: 0.5, 3\ny: 1: [1, 3]\ntarget: 2: [5, -5]\n",
         kVarBadContext,
         {1, 1, 2},
         {0, 1, 5},
         {10, 3, -5}},
        // Result 3 wins over 2.
        {"x: 1: [1, 2]\ny: 1: [1, 2]\ntarget: 0: [1, 2]\n",
         kVarNoSuccedent,
         {1, 1, 0},
         {1, 1, 1},
         {2, 2, 2}},
        {"x: 0: [1, 2]\ny: 0: [1, 2]\ntarget: 2: [1, 2]\n",
         kVarNoAntecedent,
         {0, 0, 2},
         {1, 1, 1},
         {2, 2, 2}},
        {"x: 0: [1, 2]\ny: 0: [1, 2]\ntarget: 0: [1, 2]\n",
         kVarNoSuccedent,
         {0, 0, 0},
         {1, 1, 1},
         {2, 2, 2}},
        // Fewer entry lines than columns: 1, unless the roles read so far lack one.
        {"x: 1: [1, 2]\ny: 2: [1, 2]\n", kVarUnreadable, {1, 2, 0}, {1, 1, -1}, {2, 2, 1}},
        {"x: 1: [1, 2]\ny: 2: [1, 2]\n\ntarget: 2: [1, 2]\n",
         kVarUnreadable,
         {1, 2, 0},
         {1, 1, -1},
         {2, 2, 1}},
        {"x: 1: [1, 2]\n", kVarNoSuccedent, {1, 0, 0}, {1, 1, -1}, {2, 2, 1}},
        {"", kVarNoSuccedent, {0, 0, 0}},
        // Roles that cannot be read.
        {"x: 1: []\ny: 2: []\ntarget: one: []\n", kVarUnreadable, {1, 2, 0}},
        {"x: 1: []\ny: 2: []\ntarget: 1.5: []\n", kVarUnreadable, {1, 2, 0}},
        {"x: 1: []\ny: 2: []\ntarget: 0x1: []\n", kVarUnreadable, {1, 2, 0}},
        {"x: 1: []\ny: 2: []\ntarget: 99999999999: []\n", kVarUnreadable, {1, 2, 0}},
        {"x: 1: []\ny: 2: []\ntarget:\n1: []\n", kVarUnreadable, {1, 2, 0}},
        {"x: 1: []\ny: 2: []\n target: 1: []\n", kVarUnreadable, {1, 2, 0}},
    };
    // false selects ReadVariableText, the linguistic reader.
    for (const Case& c : cases)
        Check(c, false);
}

TEST(VariableFileTest, FTransformReader)
{
    // Unlike the linguistic reader, nothing requires an antecedent or a succedent here, so {1, 0,
    // -1} reads as kVarOk; a role below -1 is not stored and leaves that line's context unread.
    const Case cases[] = {
        {"x: 5: [0.5, 3.1]\ny: 4: [2, 12]\ntarget: -1: [-0.2, 1.4]\n",
         kVarOk,
         {5, 4, -1},
         {0.5f, 2, -0.2f},
         {3.1f, 12, 1.4f}},
        // No count checks here: the run makes them.
        {"x: 3: []\ny: -1: []\ntarget: -1: []\n", kVarBadContext, {3, -1, -1}},
        {"x: 1: [1, 2]\ny: 0: [1, 2]\ntarget: -1: [1, 2]\n",
         kVarOk,
         {1, 0, -1},
         {1, 1, 1},
         {2, 2, 2}},
        // A role below -1 stops at once, before its context is read.
        {"x: 3: [1, 2]\ny: 0: []\ntarget: -2: [1, 2]\n",
         kVarBadRole,
         {3, 0, 0},
         {1, 1, -1},
         {2, 2, 1}},
        {"x: -7: [1, 2]\n", kVarBadRole, {0, 0, 0}},
        {"x: 3: [1, 2]\ny: -1: [1, 2]\n", kVarUnreadable, {3, -1, 0}, {1, 1, -1}, {2, 2, 1}},
        {"x: 3: [1, 2]\ny: a: [1, 2]\ntarget: -5: []\n",
         kVarUnreadable,
         {3, 0, 0},
         {1, 1, -1},
         {2, 2, 1}},
    };
    // true selects ReadFTVariableText.
    for (const Case& c : cases)
        Check(c, true);
}

class VariableFileIoTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The folder is named after the running test, so tests in this fixture never share files.
        folder_ = std::filesystem::path(LINGMINE_BINARY_DIR) / "tests-tmp" /
                  testing::UnitTest::GetInstance()->current_test_info()->name();
        // This clears leftovers from an earlier run that ended before TearDown.
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }

    std::string PathOf(const std::string& name) const { return (folder_ / name).string(); }
    // The file is read in binary mode so that \r\n and exact bytes are compared with no
    // conversion.
    static std::string Contents(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream out;
        out << in.rdbuf();
        return out.str();
    }
    static void Put(const std::string& path, const std::string& bytes)
    {
        // The temporary stream is flushed and closed at the end of this statement, so the file is
        // complete before the next line reads it.
        std::ofstream(path, std::ios::binary) << bytes;
    }
    // Entries are sorted because directory_iterator gives no fixed order.
    std::vector<std::string> FolderEntries() const
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder_))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    std::filesystem::path folder_;
};

TEST_F(VariableFileIoTest, ReadersOverFiles)
{
    const std::string path = PathOf("v.var");
    // CRLF line ends are accepted; the empty context of y makes the result kVarBadContext, yet all
    // three roles are still read.
    Put(path, "x: 1: [0.5, 3]\r\ny: 1: []\r\ntarget: 2: [-1, 1]\r\n");
    DataTable table = ThreeColumns();
    std::vector<int> roles(3, 0);
    EXPECT_EQ(ReadVariableFile(roles, path, table, 3), kVarBadContext);
    EXPECT_EQ(roles, (std::vector<int>{1, 1, 2}));
    // y's low stays 1, its data minimum, because its context was empty.
    EXPECT_EQ(table.low, (std::vector<float>{0.5f, 1, -1}));

    std::vector<int> none;
    // A missing file, and also a folder given as the path, both report kVarUnreadable from either
    // reader.
    EXPECT_EQ(ReadVariableFile(none, PathOf("missing.var"), table, 3), kVarUnreadable);
    EXPECT_EQ(ReadFTVariableFile(none, PathOf("missing.var"), table, 3), kVarUnreadable);
    EXPECT_EQ(ReadFTVariableFile(none, folder_.string(), table, 3), kVarUnreadable);
}

TEST_F(VariableFileIoTest, WriterFormatReadsBack)
{
    const std::string path = PathOf("out.var");
    const std::vector<std::string> names = {"x", "y", "target"};
    const std::vector<float> low = {0.5f, 2, -0.2f};
    const std::vector<float> high = {3.1f, 12, 1.4f};
    // The writer returns 0 on success and gives the last column role 2 and all others role 1, with
    // three decimals per end.
    ASSERT_EQ(WriteVariableFile(path, names, low, high, 3), 0);
    EXPECT_EQ(Contents(path), "x: 1: [0.500, 3.100]\ny: 1: [2.000, 12.000]\n"
                              "target: 2: [-0.200, 1.400]\n");

    DataTable table = ThreeColumns();
    std::vector<int> roles(3, 0);
    EXPECT_EQ(ReadVariableFile(roles, path, table, 3), kVarOk);
    EXPECT_EQ(roles, (std::vector<int>{1, 1, 2}));
    // Printing to three decimals and parsing back gives the same floats for these values, e.g.
    // 3.1f becomes "3.100" and then 3.1f again.
    EXPECT_EQ(table.low, low);
    EXPECT_EQ(table.high, high);
    // Only the written file is left in the folder.
    EXPECT_EQ(FolderEntries(), (std::vector<std::string>{"out.var"}));
}

TEST_F(VariableFileIoTest, WriterReplacesAtomicallyAndReportsFailure)
{
    const std::string path = PathOf("keep.var");
    Put(path, "old\n");
    // These permission bits are set so the test can show that replacing the file keeps them.
    std::filesystem::permissions(path, std::filesystem::perms::owner_read |
                                           std::filesystem::perms::owner_write |
                                           std::filesystem::perms::group_read);
    const std::vector<std::string> names = {"a"};
    const std::vector<float> ends = {1};
    // With a single column, that column is the last one, so it gets role 2.
    ASSERT_EQ(WriteVariableFile(path, names, ends, ends, 1), 0);
    EXPECT_EQ(Contents(path), "a: 2: [1.000, 1.000]\n");
    EXPECT_EQ(std::filesystem::status(path).permissions(), std::filesystem::perms::owner_read |
                                                               std::filesystem::perms::owner_write |
                                                               std::filesystem::perms::group_read);

    // Through a link the target is replaced and the link kept.
    std::filesystem::create_symlink("keep.var", PathOf("link.var"));
    // A count of 0 writes an empty file; the write goes to the link's target, and the link itself
    // remains a symlink.
    ASSERT_EQ(WriteVariableFile(PathOf("link.var"), names, ends, ends, 0), 0);
    EXPECT_TRUE(std::filesystem::is_symlink(PathOf("link.var")));
    EXPECT_EQ(Contents(path), "");

    // Both failures, a missing parent folder and a path that is a folder, return 1 and leave no
    // stray file behind.
    EXPECT_EQ(WriteVariableFile(PathOf("no/such/folder.var"), names, ends, ends, 1), 1);
    std::filesystem::create_directory(PathOf("dir.var"));
    EXPECT_EQ(WriteVariableFile(PathOf("dir.var"), names, ends, ends, 1), 1);
    EXPECT_EQ(FolderEntries(), (std::vector<std::string>{"dir.var", "keep.var", "link.var"}));
}

TEST_F(VariableFileIoTest, DefaultFileForANewName)
{
    const std::string data = PathOf("d.dat");
    const std::string var = PathOf("new.var");
    // The '#' line is skipped, the first other line names the columns, and each context is that
    // column's minimum and maximum: b goes from -2.5 to 4, and the constant c gives [7, 7].
    Put(data, "# c\na b c\n1 -2.5 7\n3 0 7\r\n2 4 7\n");
    std::vector<std::string> lines;
    const auto sink = [&lines](const std::string& line) { lines.push_back(line); };
    ASSERT_EQ(WriteDefaultVariableFile(data, var, sink), kDefaultVarWritten);
    // On success the sink gets no messages.
    EXPECT_TRUE(lines.empty());
    EXPECT_EQ(Contents(var), "a: 1: [1.000, 3.000]\nb: 1: [-2.500, 4.000]\nc: 2: [7.000, 7.000]\n");
}

TEST_F(VariableFileIoTest, DefaultFileNotWrittenForBadData)
{
    struct Case {
        // An empty string means the data file is not created at all.
        std::string data; // empty: no data file
        int result;
        std::string line;
    };
    const Case cases[] = {
        {"", kDefaultVarNoData, "Error opening file with data."},
        {"1 2 3\n", kDefaultVarBadData, "Error reading data"},
        {"a b\n1 x\n", kDefaultVarBadData, "Error reading data"},
        {"a b\n# no records\n", kDefaultVarBadData, "Error reading data"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.data);
        const std::string data = PathOf("d.dat");
        const std::string var = PathOf("new.var");
        // The data file is removed before each case, so a case with no data does not read the
        // previous case's file.
        std::filesystem::remove(data);
        if (!c.data.empty())
            Put(data, c.data);
        std::vector<std::string> lines;
        EXPECT_EQ(WriteDefaultVariableFile(
                      data, var, [&lines](const std::string& line) { lines.push_back(line); }),
                  c.result);
        // Each failure sends exactly one message to the sink.
        EXPECT_EQ(lines, std::vector<std::string>{c.line});
        // A failed run must not create the variable file.
        EXPECT_FALSE(std::filesystem::exists(var));
    }
}

TEST(VariableFileMethodTest, TheSuccedentRoleOfTheFTransformDecides)
{
    // This test does not use the fixture, so it makes its own folder; create_directories accepts a
    // folder that already exists.
    const auto folder = std::filesystem::path(LINGMINE_BINARY_DIR) / "tests-tmp" / "method";
    std::filesystem::create_directories(folder);
    const struct {
        const char* text;
        VariableFileMethod method;
    } cases[] = {
        {"x: 1: [0.000, 1.000]\ny: 2: [0.000, 1.000]\n", VariableFileMethod::Linguistic},
        {"x: 3: [0.000, 1.000]\ny: -1: [0.000, 1.000]\n", VariableFileMethod::FTransform},
        {"x: -10: [0.000, 1.000]\n", VariableFileMethod::FTransform}, // as the text says
        {"x:-1: [0.000, 1.000]\n", VariableFileMethod::Linguistic},
        {"", VariableFileMethod::Linguistic},
    };
    const auto path = (folder / "v.var").string();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Each case overwrites the same path, and the stream closes before detection runs.
        std::ofstream(path, std::ios::binary) << c.text;
        EXPECT_EQ(DetectVariableFileMethod(path), c.method);
    }
    // A missing path and a folder path are both reported as Unreadable.
    EXPECT_EQ(DetectVariableFileMethod((folder / "missing.var").string()),
              VariableFileMethod::Unreadable);
    EXPECT_EQ(DetectVariableFileMethod(folder.string()), VariableFileMethod::Unreadable);
    // No assertion in this test can stop it early, so this cleanup always runs.
    std::filesystem::remove_all(folder);
}

} // namespace
