/*
 * Tests the whitespace-separated data format. ScanDataFile finds the shape: columns, records,
 * names line and first record line. AllocDataTable sizes a DataTable for that shape, ReadDataTable
 * fills it, ComputeColumnRanges adds minima, maxima, low and high values and default roles, and
 * FreeDataTable empties it. Parse runs this whole order on a text and also runs LoadDataText over
 * the same text, checking that the one-call load gives the same verdict, shape, values and ranges
 * bit for bit. ReadWholeFile and LoadDataTable are tested on real files in a per-test folder.
 * Several tests set the thread-count environment variable and require loads on 1, 2 or 5 threads
 * to equal the one-thread scan, and the last test checks ParseDataValue against strtod narrowed to
 * float.
 */
#include "table/csv_reader.h"
#include "table/dat_format.h"
#include "table/data_file.h"
#include "table/decimal_text.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include <sys/stat.h>

#include "platform/whole_file.h"

namespace {

struct Parsed {
    // -1 until the scan sets the result.
    int result = -1;
    DataShape shape;
    std::vector<std::string> names;
    std::vector<std::vector<float>> rows;
};

// memcmp compares bit patterns, so -0 and 0 differ while equal NaN bits match, neither of which ==
// would give.
bool SameBits(const std::vector<float>& a, const std::vector<float>& b)
{
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0;
}

// The load's verdict and shape agree with the scan's; its rows are those of
// the read (compared by the caller).
void ExpectLoadAgrees(const std::string& text, int scanned, const DataShape& shape,
                      DataTable& loaded)
{
    DataShape loadedShape;
    const DataLoad load = LoadDataText(text.c_str(), text.size(), loaded, loadedShape);
    // The load is Ok only after a successful scan with at least one record; a names-only text is
    // BadData when records are required by default. The shape is compared even on failure.
    EXPECT_EQ(load, scanned == kDataOk && shape.records > 0 ? DataLoad::Ok : DataLoad::BadData);
    EXPECT_EQ(loadedShape.columns, shape.columns);
    EXPECT_EQ(loadedShape.records, shape.records);
    EXPECT_EQ(loadedShape.namesLineIndex, shape.namesLineIndex);
    EXPECT_EQ(loadedShape.firstRecordLineIndex, shape.firstRecordLineIndex);
}

// The whole calling order over a text held in memory, and the load over the
// same text, which must come to the same.
Parsed Parse(const std::string& text)
{
    Parsed parsed;
    parsed.result = ScanDataFile(text.c_str(), parsed.shape);
    DataTable loaded;
    // ScanDataFile takes only a NUL-terminated pointer while LoadDataText gets the full length, so
    // texts holding a NUL would give the two different inputs and skip the load.
    if (text.find('\0') == std::string::npos)
        ExpectLoadAgrees(text, parsed.result, parsed.shape, loaded);
    if (parsed.result != kDataOk)
        return parsed;
    DataTable table;
    AllocDataTable(table, parsed.shape);
    const DataShape& s = parsed.shape;
    EXPECT_EQ(ReadDataTable(text.c_str(), table, s.columns, s.records, s.namesLineIndex,
                            s.firstRecordLineIndex),
              kDataOk);
    parsed.names = table.names;
    for (int r = 0; r < table.rows.size(); ++r)
        parsed.rows.emplace_back(table.rows[r].begin(), table.rows[r].end());
    // loaded.rows is empty unless the load succeeded with records, so there is nothing to compare
    // otherwise.
    if (!loaded.rows.empty()) {
        EXPECT_EQ(loaded.names, table.names);
        // The count is formed in size_t so that records times columns cannot overflow int.
        const auto values = static_cast<std::size_t>(s.records) * s.columns;
        EXPECT_EQ(std::memcmp(loaded.rows.data(), table.rows.data(), values * sizeof(float)), 0);
        // Ranges for the step-by-step table are computed only here, to compare with those the load
        // computed.
        ComputeColumnRanges(table, parsed.shape);
        EXPECT_TRUE(SameBits(loaded.minimum, table.minimum));
        EXPECT_TRUE(SameBits(loaded.maximum, table.maximum));
    }
    FreeDataTable(table, parsed.shape);
    return parsed;
}

using Rows = std::vector<std::vector<float>>;

std::string Replace(std::string text, const std::string& lineEnd)
{
    std::string out;
    for (char c : text)
        out += c == '\n' ? lineEnd : std::string(1, c);
    return out;
}

TEST(DataFileTest, EveryLineEndReadsTheSame)
{
    const std::string text = "\n#measured values\n\n#columns\nx   y   target\n0.5 12  1.25\n"
                             "#an outlier follows\n0.7 10  1.40\n3.1 2   -0.2";
    const Rows expected = {{0.5f, 12, 1.25f}, {0.7f, 10, 1.4f}, {3.1f, 2, -0.2f}};
    // Each of the four line-end styles is tried with and without a final line end.
    for (const std::string lineEnd : {"\n", "\r", "\r\n", "\n\r"}) {
        for (const std::string& last : {std::string(), lineEnd}) {
            SCOPED_TRACE(testing::PrintToString(lineEnd + "|" + last));
            const Parsed p = Parse(Replace(text, lineEnd) + last);
            ASSERT_EQ(p.result, kDataOk);
            EXPECT_EQ(p.names, (std::vector<std::string>{"x", "y", "target"}));
            EXPECT_EQ(p.rows, expected);
            EXPECT_EQ(p.shape.namesLineIndex, 4);
            EXPECT_EQ(p.shape.firstRecordLineIndex, 5);
        }
    }
}

TEST(DataFileTest, LineIndexesCountDoubledLineEndsAsEmptyLines)
{
    struct Case {
        std::string text;
        int namesLine;
        int firstRecordLine;
        int records;
    };
    const Case cases[] = {
        // CR CR and LF LF are two line ends; CR LF and LF CR one.
        {"\r\rx y\r\r1 2\r\r3 4", 2, 4, 2},
        {"\n\nx y\n\n1 2\n\n3 4\n\n", 2, 4, 2},
        {"\r\n\r\nx y\r\n\r\n1 2", 2, 4, 1},
        {"\n\r\n\rx y\n\r\n\r1 2", 2, 4, 1},
        // A comment right after the names line is where the records start.
        {"#a\nx y\n\n#b\n\n1 2\n", 1, 3, 1},
        // Lines of only blanks and tabs are empty lines.
        {" \t\n\t\nx y\n   \n1 2\n \t \n", 2, 4, 1},
        {"x y\n", 0, 1, 0},
        {"x y", 0, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.text));
        const Parsed p = Parse(c.text);
        ASSERT_EQ(p.result, kDataOk);
        EXPECT_EQ(p.shape.columns, 2);
        EXPECT_EQ(p.shape.namesLineIndex, c.namesLine);
        EXPECT_EQ(p.shape.firstRecordLineIndex, c.firstRecordLine);
        EXPECT_EQ(p.shape.records, c.records);
        EXPECT_EQ(p.rows.size(), static_cast<std::size_t>(c.records));
        if (c.records > 0) {
            EXPECT_EQ(p.rows[0], (std::vector<float>{1, 2}));
        }
    }
}

TEST(DataFileTest, NamesLine)
{
    struct Case {
        std::string line;
        int result;
        std::vector<std::string> names;
    };
    const std::string name99(99, 'n');
    // Only the first field decides: "a1 2 3" is a names line, while first fields that begin with a
    // digit, or with a sign or point and then a digit, are refused. Fields without digits such as
    // "+", "." and "e5" are names, and 99 bytes is the longest name accepted.
    const Case cases[] = {
        {"a1 2 3", kDataOk, {"a1", "2", "3"}},
        {"\t a \tb\t", kDataOk, {"a", "b"}},
        {"inf nan", kDataOk, {"inf", "nan"}}, // only decimal syntax counts as a number
        {"+ . -x e5", kDataOk, {"+", ".", "-x", "e5"}},
        {"\xc3\xa9t\xc3\xa9 \x80", kDataOk, {"\xc3\xa9t\xc3\xa9", "\x80"}},
        {"a " + name99, kDataOk, {"a", name99}},
        {"a " + name99 + "n", kDataBadNames, {}},
        {"1 2 3", kDataBadNames, {}},
        {"  \t7 x", kDataBadNames, {}},
        {"-5 a", kDataBadNames, {}},
        {".5a b", kDataBadNames, {}},
        {"1st 2nd", kDataBadNames, {}},
        {"0x1F a", kDataBadNames, {}},
        // A byte order mark anywhere but at the very start is part of a name.
        {"\xEF\xBB\xBF"
         "a b",
         kDataOk,
         {"\xEF\xBB\xBF"
          "a",
          "b"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // A comment line comes first, and the record has four values, so names lines of up to four
        // columns have enough fields; extra fields in a record are ignored.
        const Parsed p = Parse("#c\n" + c.line + "\n1 2 3 4\n");
        ASSERT_EQ(p.result, c.result);
        if (c.result == kDataOk) {
            EXPECT_EQ(p.names, c.names);
            EXPECT_EQ(p.shape.columns, static_cast<int>(c.names.size()));
        }
    }
}

// A UTF-8 byte order mark at the start of the file is skipped, also before a
// comment or an empty line; it never becomes part of the first name.
TEST(DataFileTest, ByteOrderMarkAtTheStartIsSkipped)
{
    for (const std::string text : {"\xEF\xBB\xBF"
                                   "a b\n1 2\n",
                                   "\xEF\xBB\xBF#c\na b\n1 2\n", "\xEF\xBB\xBF\n\na b\n1 2\n"}) {
        SCOPED_TRACE(testing::PrintToString(text));
        const Parsed p = Parse(text);
        ASSERT_EQ(p.result, kDataOk);
        EXPECT_EQ(p.names, (std::vector<std::string>{"a", "b"}));
        EXPECT_EQ(p.rows, (std::vector<std::vector<float>>{{1, 2}}));
    }
    // A mark followed by numbers is still refused as names, and a mark alone leaves no names line.
    EXPECT_EQ(Parse("\xEF\xBB\xBF"
                    "1 2\n")
                  .result,
              kDataBadNames);
    EXPECT_EQ(Parse("\xEF\xBB\xBF").result, kDataBadNames);
    // The two bytes are no full mark, so they stay in the name.
    EXPECT_EQ(Parse("\xEF\xBB"
                    "a\n1\n")
                  .names,
              std::vector<std::string>{"\xEF\xBB"
                                       "a"});
}

TEST(DataFileTest, NoNamesLine)
{
    // Empty, blank-only and comment-only texts, with or without a final line end, have no names
    // line.
    for (const std::string text : {"", "\n\n", "#a\n#b\n", " \t\n\r\n", "#only"}) {
        SCOPED_TRACE(testing::PrintToString(text));
        EXPECT_EQ(Parse(text).result, kDataBadNames);
    }
}

TEST(DataFileTest, RecordFields)
{
    struct Case {
        std::string record;
        int result;
        std::vector<float> values;
    };
    // Fields after the column count are not checked ("junk, 1-2"), but each counted field must be
    // a complete decimal number within float range. 38 nines are below FLT_MAX and round to 1e38f,
    // 40 digits are beyond it, and 1e-50 underflows to 0 and is accepted.
    const Case cases[] = {
        {"1 2 3", kDataOk, {1, 2, 3}},
        {"1\t2\t3", kDataOk, {1, 2, 3}},
        {"\t 1 \t 2\t3\t", kDataOk, {1, 2, 3}},
        {"1 2 3 4", kDataOk, {1, 2, 3}},
        {"1 2 3 junk, 1-2", kDataOk, {1, 2, 3}},
        {"+1 -2 .5", kDataOk, {1, -2, 0.5f}},
        {"2.5e-3 5. 1E2", kDataOk, {0.0025f, 5, 100}},
        {"-0 1e+2 1e-50", kDataOk, {-0.0f, 100, 0}},
        {"3.4028235e38 -3.4028235e38 0", kDataOk, {FLT_MAX, -FLT_MAX, 0}},
        {"99999999999999999999999999999999999999 0 0", kDataOk, {1e38f, 0, 0}},
        {"1 2", kDataBadRecord, {}},
        {"1 2\t", kDataBadRecord, {}},
        {"1,5 2 3", kDataBadRecord, {}},
        {"1 2 3,", kDataBadRecord, {}},
        {"1-2 3 4", kDataBadRecord, {}},
        {"1.5kg 2 3", kDataBadRecord, {}},
        {"1e 2 3", kDataBadRecord, {}},
        {"- 2 3", kDataBadRecord, {}},
        {". 2 3", kDataBadRecord, {}},
        {"inf 2 3", kDataBadRecord, {}},
        {"1 nan 3", kDataBadRecord, {}},
        {"1 2 -infinity", kDataBadRecord, {}},
        {"0x10 2 3", kDataBadRecord, {}},
        {"1e39 2 3", kDataBadRecord, {}},
        {"1 -3.5e38 3", kDataBadRecord, {}},
        {"1 2 1e400", kDataBadRecord, {}},
        {"1000000000000000000000000000000000000000 2 3", kDataBadRecord, {}},
        {" #1 2 3", kDataBadRecord, {}}, // '#' after blanks is no comment
        {"1 2 3\x01", kDataBadRecord, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.record);
        // As the last line without a line end, and followed by a good record.
        for (const std::string after : {"", "\n7 8 9\n"}) {
            const Parsed p = Parse("a b c\n" + c.record + after);
            ASSERT_EQ(p.result, c.result);
            if (c.result != kDataOk)
                continue;
            ASSERT_FALSE(p.rows.empty());
            EXPECT_EQ(p.rows[0], c.values);
            if (!after.empty()) {
                EXPECT_EQ(p.rows.back(), (std::vector<float>{7, 8, 9}));
            }
        }
    }
}

TEST(DataFileTest, NumbersDoNotDependOnTheLocale)
{
    // A locale with a decimal comma must change nothing.
    if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8") == nullptr &&
        std::setlocale(LC_NUMERIC, "fr_FR.UTF-8") == nullptr)
        GTEST_SKIP() << "no locale with a decimal comma installed";
    const Parsed dot = Parse("a b\n1.5 2\n");
    const Parsed comma = Parse("a b\n1,5 2\n");
    // The "C" locale is restored before any assertion, so a failed ASSERT cannot leave the
    // decimal-comma locale in place for later tests.
    std::setlocale(LC_NUMERIC, "C");
    ASSERT_EQ(dot.result, kDataOk);
    EXPECT_EQ(dot.rows[0][0], 1.5f);
    EXPECT_EQ(comma.result, kDataBadRecord);
}

TEST(DataFileTest, CommentsAndEmptyLinesAmongRecordsAreNotRecords)
{
    // A '#' at the start of a line is a comment, and lines of only blanks and tabs are empty,
    // whatever their line end.
    const Parsed p = Parse("a b\n1 2\n#3 4\n\n \t\n5 6\r\n#\r\n\t\r\n");
    ASSERT_EQ(p.result, kDataOk);
    EXPECT_EQ(p.rows, (Rows{{1, 2}, {5, 6}}));
}

TEST(DataFileTest, ShapeAfterABadRecordDescribesTheScannedPart)
{
    DataShape shape;
    EXPECT_EQ(ScanDataFile("#\na b\n\n1 2\n3 4\n5\n7 8\n", shape), kDataBadRecord);
    EXPECT_EQ(shape.columns, 2);
    EXPECT_EQ(shape.records, 2);
    EXPECT_EQ(shape.namesLineIndex, 1);
    EXPECT_EQ(shape.firstRecordLineIndex, 3);
}

TEST(DataFileTest, ColumnRanges)
{
    const std::string text = "a b c\n3 -1 5\n-2 4 5\n7 0 5\n";
    DataShape shape;
    ASSERT_EQ(ScanDataFile(text.c_str(), shape), kDataOk);
    DataTable table;
    AllocDataTable(table, shape);
    ASSERT_EQ(ReadDataTable(text.c_str(), table, shape.columns, shape.records, shape.namesLineIndex,
                            shape.firstRecordLineIndex),
              kDataOk);
    ComputeColumnRanges(table, shape);
    // Worked: column a holds 3, -2, 7, so it runs from -2 to 7. Column c is constant at 5.
    EXPECT_EQ(table.minimum, (std::vector<float>{-2, -1, 5}));
    EXPECT_EQ(table.maximum, (std::vector<float>{7, 4, 5}));
    EXPECT_EQ(table.low, table.minimum);
    EXPECT_EQ(table.high, table.maximum);
    // The last column gets role 1 and the others 0, as in the zero-record test.
    EXPECT_EQ(table.defaultRoles, (std::vector<int>{0, 0, 1}));
    FreeDataTable(table, shape);
    // FreeDataTable empties names and rows.
    EXPECT_TRUE(table.names.empty());
    EXPECT_TRUE(table.rows.empty());
}

TEST(DataFileTest, ZeroRecordsScanAsValidAndReadNoRecord)
{
    const std::string text = "a b\n#nothing\n\n";
    DataShape shape;
    ASSERT_EQ(ScanDataFile(text.c_str(), shape), kDataOk);
    EXPECT_EQ(shape.records, 0);
    DataTable table;
    AllocDataTable(table, shape);
    ASSERT_EQ(ReadDataTable(text.c_str(), table, shape.columns, 0, shape.namesLineIndex,
                            shape.firstRecordLineIndex),
              kDataOk);
    ComputeColumnRanges(table, shape);
    EXPECT_EQ(table.names, (std::vector<std::string>{"a", "b"}));
    // With no record, each column's minimum is 0.
    EXPECT_EQ(table.minimum, (std::vector<float>{0, 0}));
    EXPECT_EQ(table.defaultRoles, (std::vector<int>{0, 1}));
}

TEST(DataFileTest, ReadRefusesFiguresTheTextDoesNotHold)
{
    const std::string text = "a b\n1 2\n";
    DataShape shape{2, 3, 0, 1}; // one record more than the text holds
    DataTable table;
    AllocDataTable(table, shape);
    // The shape claims three records but the text holds one, so the read reports a bad record.
    EXPECT_EQ(ReadDataTable(text.c_str(), table, 2, 3, 0, 1), kDataBadRecord);
    // A table sized for other figures is not written past.
    EXPECT_EQ(ReadDataTable(text.c_str(), table, 3, 3, 0, 1), kDataBadRecord);
}

class ReadWholeFileTest : public testing::Test {
protected:
    void SetUp() override
    {
        folder_ = std::filesystem::path(LINGMINE_BINARY_DIR) / "tests-tmp" /
                  testing::UnitTest::GetInstance()->current_test_info()->name();
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
    }
    // Unlike the writer tests, nothing here removes write access, so plain removal is enough.
    void TearDown() override { std::filesystem::remove_all(folder_); }

    std::filesystem::path folder_;
};

TEST_F(ReadWholeFileTest, ReadsEveryByteWithoutTranslationAndAddsANul)
{
    // Mixed line ends and high bytes, to show that the read returns every byte untranslated.
    const std::string bytes = "a b\r\n1 2\n\r\x80\xff";
    const auto path = (folder_ / "data.dat").string();
    std::ofstream(path, std::ios::binary) << bytes;
    LargeBuffer buffer;
    ASSERT_EQ(ReadWholeFile(buffer, path), bytes.size());
    EXPECT_EQ(std::string(buffer.get(), bytes.size()), bytes);
    // The buffer has one more byte than the file, a NUL after the last byte.
    EXPECT_EQ(buffer[bytes.size()], '\0');

    const auto empty = (folder_ / "empty.dat").string();
    std::ofstream(empty, std::ios::binary).flush();
    // An empty file gives 0 and a buffer holding just the NUL.
    ASSERT_EQ(ReadWholeFile(buffer, empty), 0u);
    EXPECT_EQ(buffer[0], '\0');
}

// A large file is read in pieces: every byte lands in its place, and a NUL
// in the last piece is found as in the first.
TEST_F(ReadWholeFileTest, ALargeFileIsReadWholeAndChecked)
{
    // 9 MiB plus 12345 bytes, cycling through 90 printable characters from '!' to 'z', so no byte
    // is NUL and a misplaced piece would show.
    std::string bytes((std::size_t{9} << 20) + 12345, ' ');
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>('!' + (i * 7919) % 90);
    const auto path = (folder_ / "large.dat").string();
    std::ofstream(path, std::ios::binary) << bytes;
    LargeBuffer buffer;
    ASSERT_EQ(ReadWholeFile(buffer, path), bytes.size());
    EXPECT_EQ(std::string_view(buffer.get(), bytes.size()), bytes);
    EXPECT_EQ(buffer[bytes.size()], '\0');

    // A NUL two bytes before the end lies in the last piece read.
    bytes[bytes.size() - 2] = '\0';
    std::ofstream(path, std::ios::binary) << bytes;
    try {
        ReadWholeFile(buffer, path);
        FAIL() << "no exception";
    } catch (const EFileRead& e) {
        EXPECT_EQ(e.message, "cannot read file: holds a NUL byte");
    }
}

TEST_F(ReadWholeFileTest, FailuresRaiseEFileReadWithThePath)
{
    const auto missing = (folder_ / "missing.dat").string();
    LargeBuffer buffer;
    try {
        ReadWholeFile(buffer, missing);
        FAIL() << "no exception";
    } catch (const EFileRead& e) {
        EXPECT_EQ(e.message, "cannot read file by open");
        // An open failure has position 0, and text holds the path.
        EXPECT_EQ(e.position, 0);
        EXPECT_EQ(e.text, missing);
    }
    // A file whose positions would not fit an int is refused before any read
    // (sparse: no disk space is used).
    const auto huge = (folder_ / "huge.dat").string();
    std::ofstream(huge, std::ios::binary).flush();
    // resize_file gives the file INT_MAX bytes without writing them.
    std::filesystem::resize_file(huge, std::uintmax_t{INT_MAX});
    try {
        ReadWholeFile(buffer, huge);
        FAIL() << "no exception";
    } catch (const EFileRead& e) {
        EXPECT_EQ(e.message, "cannot read file: too large");
    }
    // A NUL would end the text early and hide the rest of the file.
    const auto nul = (folder_ / "nul.dat").string();
    // \000 takes exactly three octal digits, so the '3' after it stays a character; the explicit
    // length 13 keeps every byte after the NUL.
    std::ofstream(nul, std::ios::binary) << std::string("a b\n1 2\n\0003 4\n", 13);
    try {
        ReadWholeFile(buffer, nul);
        FAIL() << "no exception";
    } catch (const EFileRead& e) {
        EXPECT_EQ(e.message, "cannot read file: holds a NUL byte");
    }
    // A named pipe without a writer is refused at once, not waited on.
    const auto pipe = (folder_ / "pipe.dat").string();
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    EXPECT_THROW(ReadWholeFile(buffer, pipe), EFileRead);
    // A folder opens but cannot be read as a file.
    EXPECT_THROW(ReadWholeFile(buffer, folder_.string()), EFileRead);
    // After the failures, the buffer is left holding nothing.
    EXPECT_EQ(buffer, nullptr);
}

TEST_F(ReadWholeFileTest, LoadDataTableReadsScansAndFillsOrSaysWhy)
{
    const auto good = (folder_ / "good.dat").string();
    std::ofstream(good, std::ios::binary) << "# c\na b\n\n1 -2\n3 4\n";
    DataTable table;
    DataShape shape;
    ASSERT_EQ(LoadDataTable(good, table, shape), DataLoad::Ok);
    EXPECT_EQ(table.names, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(shape.records, 2);
    EXPECT_EQ(table.rows[1][1], 4.0f);
    // low and high start as the column minima and maxima: a runs from 1 to 3 and b from -2 to 4.
    EXPECT_EQ(table.low, (std::vector<float>{1, -2}));
    EXPECT_EQ(table.high, (std::vector<float>{3, 4}));
    EXPECT_EQ(table.defaultRoles, (std::vector<int>{0, 1}));

    // The caller's check sees the scanned shape before anything is allocated.
    DataLoadOptions refuse;
    refuse.acceptShape = [](const DataShape& s) { return s.columns < 2; };
    // A check that returns false gives Refused. The shape is still filled in, and the table is
    // left empty.
    EXPECT_EQ(LoadDataTable(good, table, shape, refuse), DataLoad::Refused);
    EXPECT_EQ(shape.columns, 2);
    EXPECT_TRUE(table.names.empty());
    EXPECT_TRUE(table.rows.empty());

    const auto namesOnly = (folder_ / "names.dat").string();
    std::ofstream(namesOnly, std::ios::binary) << "a b\n";
    // A names-only file is BadData unless requireRecords is false; then each low value is 0.
    EXPECT_EQ(LoadDataTable(namesOnly, table, shape), DataLoad::BadData);
    DataLoadOptions noRecordsNeeded;
    noRecordsNeeded.requireRecords = false;
    ASSERT_EQ(LoadDataTable(namesOnly, table, shape, noRecordsNeeded), DataLoad::Ok);
    EXPECT_EQ(table.names.size(), 2u);
    EXPECT_EQ(table.low, (std::vector<float>{0, 0}));

    const auto ragged = (folder_ / "ragged.dat").string();
    std::ofstream(ragged, std::ios::binary) << "a b\n1\n";
    EXPECT_EQ(LoadDataTable(ragged, table, shape), DataLoad::BadData);
    EXPECT_EQ(LoadDataTable((folder_ / "missing.dat").string(), table, shape),
              DataLoad::Unreadable);
    // A folder is Unreadable, like a missing file.
    EXPECT_EQ(LoadDataTable(folder_.string(), table, shape), DataLoad::Unreadable);
    EXPECT_TRUE(table.names.empty());
}

// A CSV name of megabytes is refused from the start of the file with the
// whole read's words; a file the whole read cannot take keeps its verdict.
TEST_F(ReadWholeFileTest, ALongCsvNameIsRefusedFromTheStart)
{
    const std::string name(3 << 20, 'n');
    struct File {
        const char* label;
        std::string text;
        DataLoad load;
        const char* error;
    };
    // long.csv: its 3 MiB name is refused with the whole read's message. nul.csv: with a NUL at
    // the end, it is Unreadable instead. fine.csv: 1 MiB of blanks before a record is not refused.
    const std::vector<File> files = {
        {"long.csv", "a," + name + "\n1,2\n", DataLoad::BadData,
         "line 1: the name of column 2 is longer than 99 bytes"},
        {"nul.csv", "a," + name + "\n1,2\n" + std::string(1, '\0'), DataLoad::Unreadable, ""},
        {"fine.csv", "a,b\n" + std::string(1 << 20, ' ') + "1,2\n", DataLoad::Ok, ""},
    };
    for (const File& f : files) {
        SCOPED_TRACE(f.label);
        const auto path = (folder_ / f.label).string();
        std::ofstream(path, std::ios::binary) << f.text;
        DataTable table;
        DataShape shape;
        CsvReport report;
        DataLoadOptions options;
        // The load fills this report, which stays empty for texts that are not refused as CSV.
        options.csvReport = &report;
        EXPECT_EQ(LoadDataTable(path, table, shape, options), f.load);
        EXPECT_EQ(CsvErrorText(report), f.error);
    }
}

// Large texts are scanned and read in pieces on several threads: whatever
// the number of threads, the table, the shape and the verdict are those of
// the scan and read on one thread, also with cuts among mixed and doubled
// line ends, comments and blank lines, and with a bad record in any piece.
TEST_F(ReadWholeFileTest, LoadDataTableIsTheSameOnAnyNumberOfThreads)
{
    // A fixed seed makes the generated text the same on every run.
    std::mt19937 rng(7);
    const char* lineEnds[] = {"\n", "\r\n", "\r", "\n\r"};
    const char* values[] = {"1", "-2.5", "+.75", "3e2", "1E-3", "0.1", "123456789012", "-0"};
    std::string text = "# comment\n\nx y z\n\n";
    while (text.size() < 600000) {
        // Kind 0 adds a comment line and kind 1 an empty or blank line. Kind 2 adds a record with
        // a fourth value, which is ignored; kind 3 adds a record with a leading tab. Every other
        // kind adds a plain record of three values.
        const unsigned kind = rng() % 16;
        if (kind == 0)
            text += "# a comment 1 2 3";
        else if (kind == 1)
            text += (rng() % 2) ? "" : " \t ";
        else
            for (int c = 0; c < 3 + (kind == 2); ++c)
                text += std::string(c == 0 && kind == 3 ? "\t"
                                    : c == 0            ? ""
                                                        : " ") +
                        values[rng() % 8];
        text += lineEnds[rng() % 4];
    }
    // A bad record in a piece near the end, and one in an early piece.
    std::string bad = text;
    // "1 2 z" goes after a line feed found at about 90% of the text, and "1 ? 3" after one found
    // at about 10%.
    bad.insert(bad.find('\n', bad.size() * 9 / 10) + 1, "1 2 z\n");
    std::string early = text;
    early.insert(early.find('\n', early.size() / 10) + 1, "1 ? 3\n");

    for (const std::string* sample : {&text, &bad, &early}) {
        const auto path = (folder_ / "big.dat").string();
        std::ofstream(path, std::ios::binary) << *sample;
        DataShape alone;
        const int scanned = ScanDataFile(sample->c_str(), alone);
        EXPECT_EQ(scanned, sample == &text ? kDataOk : kDataBadRecord);
        const Parsed expected = Parse(*sample);
        for (const char* threads : {"1", "2", "5"}) {
            ::setenv("LINGMINE_THREADS", threads, 1);
            DataTable table;
            DataShape shape;
            const DataLoad loaded = LoadDataTable(path, table, shape);
            // Any thread count must give BadData where the one-thread scan failed, with the same
            // shape.
            ASSERT_EQ(loaded, scanned == kDataOk ? DataLoad::Ok : DataLoad::BadData) << threads;
            EXPECT_EQ(shape.columns, alone.columns);
            EXPECT_EQ(shape.records, alone.records) << threads;
            EXPECT_EQ(shape.namesLineIndex, alone.namesLineIndex);
            EXPECT_EQ(shape.firstRecordLineIndex, alone.firstRecordLineIndex);
            if (loaded != DataLoad::Ok)
                continue;
            EXPECT_EQ(table.names, expected.names);
            ASSERT_EQ(table.rows.size(), static_cast<int>(expected.rows.size()));
            // Each record's three floats are compared by bytes, so the sign of zero counts.
            for (int r = 0; r < table.rows.size(); ++r)
                ASSERT_EQ(
                    std::memcmp(table.rows[r].data(), expected.rows[r].data(), sizeof(float) * 3),
                    0)
                    << "record " << r << " threads " << threads;
        }
    }
    ::unsetenv("LINGMINE_THREADS");
}

// A large text in pieces: the records, then some text.
std::string ManyRecords(std::mt19937& rng, int columns, std::size_t bytes,
                        std::initializer_list<const char*> values)
{
    std::string text;
    const std::vector<const char*> pool(values);
    // Generation stops once at least bytes bytes are written. About one line in eight is preceded
    // by a comment or a blank line, and one line end in four is a lone CR.
    while (text.size() < bytes) {
        if (rng() % 8 == 0)
            text += rng() % 2 ? "#1 2 3\n" : " \t\r\n";
        for (int c = 0; c < columns; ++c)
            text += std::string(c == 0 ? "" : " ") + pool[rng() % pool.size()];
        text += rng() % 4 == 0 ? "\r" : "\n";
    }
    return text;
}

// The ranges that come with the read of the pieces are those of one walk over
// the rows in record order: of equal values (0 and -0) the first one stands.
// Also for a wide table of few records, and for none at all.
TEST(DataFileTest, LoadedRangesAreThoseOfOneWalkOverTheRows)
{
    std::mt19937 rng(11);
    std::string wideNames;
    for (int c = 0; c < 5000; ++c)
        wideNames += "c" + std::to_string(c) + " ";
    struct Case {
        const char* name;
        std::string text;
        bool requireRecords;
    };
    // signed zeros: the first value is -0 and every later zero compares equal to it, so both the
    // minimum and the maximum must keep the sign of that first -0.
    const Case cases[] = {
        {"signed zeros",
         "z\n-0\n" + ManyRecords(rng, 1, 400000, {"0", "-0"}) + "\n" + std::string(20000, '#') +
             "\n0\n",
         true},
        {"tall", "a b c\n" + ManyRecords(rng, 3, 500000, {"1", "-2.5", "0", "-0", "3e2", ".1"}),
         true},
        {"wide", wideNames + "\n" + ManyRecords(rng, 5000, 200000, {"1", "-0", "7.5", "0"}), true},
        {"no record", "a b\n" + std::string(300000, '#') + "\n\n", false},
    };
    for (const Case& c : cases) {
        for (const char* threads : {"1", "2", "5"}) {
            SCOPED_TRACE(std::string(c.name) + ", threads " + threads);
            ::setenv("LINGMINE_THREADS", threads, 1);
            DataTable table;
            DataShape shape;
            DataLoadOptions options;
            options.requireRecords = c.requireRecords;
            ASSERT_EQ(LoadDataText(c.text.c_str(), c.text.size(), table, shape, options),
                      DataLoad::Ok);
            // The copy is recomputed in one walk, giving the reference ranges for the pieces'
            // result.
            DataTable walked = table;
            ComputeColumnRanges(walked, shape);
            EXPECT_TRUE(SameBits(table.minimum, walked.minimum));
            EXPECT_TRUE(SameBits(table.maximum, walked.maximum));
            EXPECT_TRUE(SameBits(table.low, walked.low));
            EXPECT_TRUE(SameBits(table.high, walked.high));
            EXPECT_EQ(table.defaultRoles, walked.defaultRoles);
            if (std::string(c.name) == "signed zeros") {
                EXPECT_TRUE(std::signbit(table.minimum[0]) && std::signbit(table.maximum[0]));
            }
        }
    }
    ::unsetenv("LINGMINE_THREADS");
}

// The caller's check of the shape hears only of a well-formed table, with all
// its records: a malformed one is bad data, whatever the check would answer,
// and the shape that of a scan on one thread, also when the bad record sits
// in a late piece and the early ones hold only comments.
TEST(DataFileTest, LoadAsksTheCallerOnlyAboutAWellFormedTable)
{
    std::mt19937 rng(5);
    // The 300000-byte comment line fills the early pieces with nothing but comments.
    const std::string good = "x y\n" + std::string(300000, '#') + "\n\n" +
                             ManyRecords(rng, 2, 600000, {"1", "-2", "0.5"});
    std::string bad = good;
    // "1 2x" makes one record near the end malformed.
    bad.insert(bad.find('\n', bad.size() * 9 / 10) + 1, "1 2x\n");
    for (const std::string* text : {&good, static_cast<const std::string*>(&bad)}) {
        DataShape scanned;
        const int result = ScanDataFile(text->c_str(), scanned);
        ASSERT_EQ(result, text == &good ? kDataOk : kDataBadRecord);
        for (const char* threads : {"1", "2", "5"}) {
            SCOPED_TRACE(std::string(text == &good ? "good" : "bad") + ", threads " + threads);
            ::setenv("LINGMINE_THREADS", threads, 1);
            for (const bool accept : {true, false}) {
                std::vector<DataShape> asked;
                DataLoadOptions options;
                // Each shape the check is asked about is recorded, so the test can count the
                // calls.
                options.acceptShape = [&](const DataShape& shape) {
                    asked.push_back(shape);
                    return accept;
                };
                DataTable table;
                DataShape shape;
                const DataLoad load =
                    LoadDataText(text->c_str(), text->size(), table, shape, options);
                EXPECT_EQ(shape.records, scanned.records);
                EXPECT_EQ(shape.firstRecordLineIndex, scanned.firstRecordLineIndex);
                if (result != kDataOk) {
                    EXPECT_EQ(load, DataLoad::BadData);
                    // A malformed table never reaches the check.
                    EXPECT_TRUE(asked.empty());
                } else {
                    EXPECT_EQ(load, accept ? DataLoad::Ok : DataLoad::Refused);
                    ASSERT_EQ(asked.size(), 1u);
                    EXPECT_EQ(asked[0].records, scanned.records);
                    EXPECT_EQ(asked[0].columns, 2);
                    // A refused load holds no record.
                    EXPECT_EQ(table.rows.size(), accept ? scanned.records : 0);
                }
                if (load != DataLoad::Ok) {
                    EXPECT_TRUE(table.rows.empty());
                    EXPECT_TRUE(table.names.empty());
                }
            }
        }
    }
    ::unsetenv("LINGMINE_THREADS");
}

} // namespace

namespace {

// The short-number path and the general conversion must give the correctly
// rounded double narrowed to float, as the C library does.
TEST(DataFileTest, ValuesMatchCorrectlyRoundedConversion)
{
    std::uint64_t state = 12345;
    // A 64-bit linear congruential step whose top 31 bits serve as the random value.
    auto next = [&state] {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return state >> 33;
    };
    char text[64];
    for (int i = 0; i < 200000; ++i) {
        const int digits = 1 + static_cast<int>(next() % 22);
        std::string number = next() % 2 ? "-" : "";
        for (int d = 0; d < digits; ++d)
            number += static_cast<char>('0' + next() % 10);
        // The point can go anywhere: a point of 0 puts it after the last digit, and one of digits
        // puts it before the first.
        const auto point = next() % (digits + 1);
        number.insert(number.size() - point, ".");
        // One number in three gets an exponent from -30 to 29.
        if (next() % 3 == 0)
            number += "e" + std::to_string(static_cast<int>(next() % 60) - 30);
        std::snprintf(text, sizeof text, "%s", number.c_str());
        const double expected = std::strtod(text, nullptr);
        // Doubles at or above 0x1.ffffffp127, halfway between FLT_MAX and 2^128, become infinity
        // when narrowed to float, so ParseDataValue must refuse them.
        const bool fits = std::fabs(expected) < 0x1.ffffffp127;
        float value = 0;
        ASSERT_EQ(ParseDataValue(text, text + number.size(), value), fits) << text;
        if (fits) {
            // An accepted value must equal strtod's double narrowed to float.
            ASSERT_EQ(value, static_cast<float>(expected)) << text;
        }
    }
}

} // namespace
