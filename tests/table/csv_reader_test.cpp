/*
 * Tests ReadCsvTable, which turns CSV text into a DataTable of float columns and fills a CsvReport
 * with the delimiter it used, its notes, or the first fault. ReadText runs one read and copies the
 * names and rows into plain vectors. ExpectRows compares them and treats the NaN constant M in
 * expected rows as a place where a missing value must be. Table-driven cases cover line ends,
 * detection of the delimiter, decimal commas, quoting, missing values, dropped text and empty
 * columns, and faults whose message names the line. Further tests check that CsvHeadRefused on a
 * condensed start of a text agrees with the whole read, that every dialect gives the same values
 * as the whitespace data format, and the checks on file extensions.
 */
#include "table/csv_reader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "table/dat_format.h"

namespace {

// NaN never compares equal, so ExpectRows tests expected values with isnan and checks the read
// value with IsMissingValue instead of EXPECT_EQ.
constexpr float M = NAN; // a missing value in the expected rows

// The outcome of one read: ok is what ReadCsvTable returned, and report holds its notes or its
// fault.
struct Read {
    bool ok = false;
    CsvReport report;
    std::vector<std::string> names;
    std::vector<std::vector<float>> rows;
};

// A delimiter of 0 leaves the choice to the reader. The two checks after the read hold for every
// table, also after a failed read: one column and one low entry per name.
Read ReadText(const std::string& text, char delimiter = 0)
{
    Read read;
    DataTable table;
    read.ok = ReadCsvTable(text, CsvOptions{delimiter}, table, read.report);
    read.names = table.names;
    for (int r = 0; r < table.rows.size(); ++r)
        read.rows.emplace_back(table.rows[r].begin(), table.rows[r].end());
    EXPECT_EQ(table.rows.columns(), static_cast<int>(table.names.size()));
    EXPECT_EQ(table.low.size(), table.names.size());
    return read;
}

// Equal values, and a missing value exactly where one is expected.
void ExpectRows(const std::vector<std::vector<float>>& got,
                const std::vector<std::vector<float>>& want)
{
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t r = 0; r < want.size(); ++r) {
        ASSERT_EQ(got[r].size(), want[r].size()) << "record " << r;
        for (std::size_t c = 0; c < want[r].size(); ++c) {
            // Where M is expected, IsMissingValue decides whether the stored value is the missing
            // marker.
            if (std::isnan(want[r][c]))
                EXPECT_TRUE(IsMissingValue(got[r][c])) << "record " << r << " column " << c;
            else
                EXPECT_EQ(got[r][c], want[r][c]) << "record " << r << " column " << c;
        }
    }
}

struct Case {
    const char* label;
    std::string text;
    // usedDelimiter is what the report must say, whether the delimiter was given or detected.
    char delimiter; // given, or 0
    char usedDelimiter;
    std::vector<std::string> names;
    std::vector<std::vector<float>> rows;
};

TEST(CsvReaderTest, TablesThatRead)
{
    // Worked cases: with ',' given, "a;b" becomes one name whose value "1;2" is no number, so it
    // is dropped as text and only c remains. Blanks and a line break inside quoted names become
    // '_'. An empty name becomes "column" followed by its 1-based position. Column b of "missing
    // values" holds only missing values and is dropped. kind is dropped because of "a", even
    // though a later value is a number.
    const std::vector<Case> cases = {
        {"comma, LF",
         "a,b,c\n1,2,3\n4.5,-6,7e1\n",
         0,
         ',',
         {"a", "b", "c"},
         {{1, 2, 3}, {4.5f, -6, 70}}},
        {"CR LF, no final line end", "a,b\r\n1,2\r\n3,4", 0, ',', {"a", "b"}, {{1, 2}, {3, 4}}},
        {"CR alone", "a,b\r1,2\r3,4\r", 0, ',', {"a", "b"}, {{1, 2}, {3, 4}}},
        {"byte order mark", "\xEF\xBB\xBFx,y\n1,2\n", 0, ',', {"x", "y"}, {{1, 2}}},
        {"note lines before the names",
         "# source: somewhere\r\n#,;\na;b\n1;2\n",
         0,
         ';',
         {"a", "b"},
         {{1, 2}}},
        {"blank lines skipped",
         "\n  \na,b\n\n1,2\n\r\n3,4\n\n",
         0,
         ',',
         {"a", "b"},
         {{1, 2}, {3, 4}}},
        {"semicolon, decimal comma",
         "a;b;c\n1,5;2;-0,25\n3;4,0;.5\n",
         0,
         ';',
         {"a", "b", "c"},
         {{1.5f, 2, -0.25f}, {3, 4, 0.5f}}},
        {"tab", "a\tb\n1\t2\n", 0, '\t', {"a", "b"}, {{1, 2}}},
        {"given delimiter wins", "a;b,c\n1;2,5\n", ',', ',', {"c"}, {{5}}},
        {"quoted names and numbers",
         "\"x, mm\",\"y \"\"in\"\"\"\n\"1\",\" 2 \"\n",
         0,
         ',',
         {"x,_mm", "y_\"in\""},
         {{1, 2}}},
        {"line break inside quotes",
         "\"fuel\neconomy\",w\n1,2\n",
         0,
         ',',
         {"fuel_economy", "w"},
         {{1, 2}}},
        {"blanks around fields", "a , b\n 1 , 2 \n", 0, ',', {"a", "b"}, {{1, 2}}},
        {"empty name", ",b\n1,2\n", 0, ',', {"column1", "b"}, {{1, 2}}},
        {"missing values",
         "a,b,c\n1,,NA\nnan,null,?\n2,\"\",3\n4,N/A,5\n",
         0,
         ',',
         {"a", "c"},
         {{1, M}, {M, M}, {2, 3}, {4, 5}}},
        {"text columns left out",
         "name,x,kind,y\nfoo,1,a,2\nbar,3,4,4\n",
         0,
         ',',
         {"x", "y"},
         {{1, 2}, {3, 4}}},
        {"column without values left out", "a,b\n1,\n2,NA\n", 0, ',', {"a"}, {{1}, {2}}},
        {"names line only", "a,b\n", 0, ',', {"a", "b"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const Read read = ReadText(c.text, c.delimiter);
        // The fault text is printed only when the read fails.
        ASSERT_TRUE(read.ok) << CsvErrorText(read.report);
        EXPECT_EQ(read.report.delimiter, c.usedDelimiter);
        EXPECT_EQ(read.names, c.names);
        ExpectRows(read.rows, c.rows);
    }
}

TEST(CsvReaderTest, NotesSayWhatWasLeftOutAndWhatIsMissing)
{
    const Read read = ReadText("id,x,kind,y,z\nfoo,1,a,2,\nbar,3,\"b\nc\",4,\n2,5,7,,\n");
    ASSERT_TRUE(read.ok) << CsvErrorText(read.report);
    ASSERT_EQ(read.report.textColumns.size(), 2u);
    EXPECT_EQ(read.report.textColumns[0].name, "id");
    EXPECT_EQ(read.report.textColumns[0].line, 2);
    EXPECT_EQ(read.report.textColumns[0].value, "foo");
    EXPECT_EQ(read.report.textColumns[1].name, "kind");
    ASSERT_EQ(read.report.emptyColumns.size(), 1u);
    EXPECT_EQ(read.report.emptyColumns[0].name, "z");
    EXPECT_EQ(read.report.missingValues, 1); // y on line 6 (the quoted field spans two lines)
    EXPECT_EQ(read.names, (std::vector<std::string>{"x", "y"}));
    ExpectRows(read.rows, {{1, 2}, {3, 4}, {5, M}});

    // Under ';', "1,5" reads as 1.5 and the report notes the decimal comma.
    const Read comma = ReadText("a;b\n1,5;2\n");
    EXPECT_TRUE(comma.report.decimalComma);
    // A decimal comma is no number under a comma or a tab.
    EXPECT_EQ(ReadText("a\tb\n1,5\t2\n").names, (std::vector<std::string>{"b"}));
}

TEST(CsvReaderTest, FaultsNameTheirLine)
{
    struct Fault {
        std::string text;
        char delimiter;
        const char* message;
    };
    // Worked faults: 1e39 is beyond float range. "2,5e50" under ';' reads as 2.5e50, also beyond
    // float range. A first line of numbers is refused as names. A name of 100 bytes goes over the
    // limit of 99.
    const std::vector<Fault> faults = {
        {"", 0, "no line of column names"},
        {"\n \n", 0, "no line of column names"},
        {"a,b\n1,2\n3\n", 0, "line 3: 1 field where the names line has 2"},
        {"a,b\n1,2,3\n", 0, "line 2: 3 fields where the names line has 2"},
        {"a,b\n1,2\n\"3,4\n5,6\n", 0, "line 3: a quoted field is not closed"},
        {"a,b\n\"x\ny\"z,2\n", 0, "line 3: text after the closing quote of a field"},
        {"a,b\n1,2\n1e39,2\n", 0, "line 3: the number in column a is out of range"},
        {"a;b\n1;-9e99999\n", 0, "line 2: the number in column b is out of range"},
        {"a;b\n1;2,5e50\n", 0, "line 2: the number in column b is out of range"},
        {"1,2\n3,4\n", 0, "line 1: the first line holds numbers, not column names"},
        {"a,b\nx,y\n", 0, "no column holds numbers"},
        {std::string(100, 'n') + ",b\n1,2\n", 0,
         "line 1: the name of column 1 is longer than 99 bytes"},
    };
    for (const Fault& f : faults) {
        SCOPED_TRACE(f.text);
        DataTable table;
        CsvReport report;
        // Every failed read leaves the table empty, so a caller has nothing to release.
        EXPECT_FALSE(ReadCsvTable(f.text, CsvOptions{f.delimiter}, table, report));
        EXPECT_EQ(CsvErrorText(report), f.message);
        EXPECT_TRUE(table.names.empty());
        EXPECT_EQ(table.rows.size(), 0);
    }
}

// The start of a table refuses a name too long exactly where the whole read
// would refuse it for that reason, and leaves every other verdict to it.
TEST(CsvReaderTest, AStartRefusesALongNameAsTheWholeReadDoes)
{
    // A 500-byte name, long enough to be cut when the start is condensed.
    const std::string x(500, 'x');
    std::string rows;
    for (int i = 0; i < 30; ++i)
        rows += "1,2\n";
    struct Early {
        std::string text;
        char delimiter;
        // cut gives how many bytes of the text form the start; 0 means the whole text.
        std::size_t cut; // bytes of the start given; 0 for all
        bool refused;
    };
    const std::vector<Early> cases = {
        {"a," + x + ",c\n1,2,3\n", 0, 0, true},
        {"# note\n\na;" + x + ";c\n1;2;3\n", 0, 0, true},
        {"a,\"" + x + "\"\"q\"\n1,2\n", 0, 0, true},
        {"a\t" + x + "\n1\t2\n", '\t', 300, true}, // cut inside the name
        {"a," + x + "\n" + rows, 0, 300, false},   // the delimiter is not known yet
        {"a,b\n" + rows + x + "\n", 0, 0, false},  // the names are fine
        {"\"a," + x + "\n1\n", 0, 0, false},       // an unclosed quote comes first
        {"\"" + x + "\"z,b\n1,2\n", 0, 0, false},  // text after the quote comes first
        {"a,\"" + x + "\"", ',', 503, false},      // the quote may go on
    };
    for (const Early& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 60));
        const std::string_view start =
            std::string_view(c.text).substr(0, c.cut == 0 ? c.text.size() : c.cut);
        std::size_t run = 0;
        // CondensedText shortens long runs, keeping the start under 400 bytes; this test does not
        // check run.
        const std::string condensed = CondensedText(start, run);
        EXPECT_LT(condensed.size(), 400u); // runs of 500 bytes cut
        CsvReport early;
        // The second argument tells whether the start is the whole text. The early refusal must
        // match the expected one, and only refused cases go on to the whole read.
        ASSERT_EQ(CsvHeadRefused(condensed, c.cut == 0, CsvOptions{c.delimiter}, early), c.refused);
        if (!c.refused)
            continue;
        DataTable table;
        CsvReport whole;
        EXPECT_FALSE(ReadCsvTable(c.text, CsvOptions{c.delimiter}, table, whole));
        // An early refusal gives the same message as the whole read.
        EXPECT_EQ(CsvErrorText(early), CsvErrorText(whole));
    }
}

// The same table in every dialect reads to the same values as the data format.
TEST(CsvReaderTest, DialectsAgreeWithTheDataFormat)
{
    const std::string dat = "x y target\n0.5 12 1.25\n0.7 10 1.40\n3.1 2 -0.2\n";
    DataShape shape;
    // The expected table comes from the whitespace data format through its scan, allocation and
    // read.
    ASSERT_EQ(ScanDataFile(dat.c_str(), shape), kDataOk);
    DataTable expected;
    AllocDataTable(expected, shape);
    ReadDataTable(dat.c_str(), expected, shape.columns, shape.records, shape.namesLineIndex,
                  shape.firstRecordLineIndex);
    std::vector<std::vector<float>> want;
    for (int r = 0; r < expected.rows.size(); ++r)
        want.emplace_back(expected.rows[r].begin(), expected.rows[r].end());

    // The same table as comma-separated, as ';' with quoted names, CR LF and decimal commas, and
    // as tab-separated without a final line end.
    for (const char* text : {
             "x,y,target\n0.5,12,1.25\n0.7,10,1.40\n3.1,2,-0.2\n",
             "\"x\";\"y\";\"target\"\r\n0,5;12;1,25\r\n0,7;10;1,40\r\n3,1;2;-0,2\r\n",
             "x\ty\ttarget\n0.5\t12\t1.25\n0.7\t10\t1.40\n3.1\t2\t-0.2",
         }) {
        const Read read = ReadText(text);
        ASSERT_TRUE(read.ok) << CsvErrorText(read.report);
        EXPECT_EQ(read.names, expected.names);
        ExpectRows(read.rows, want);
    }
}

TEST(CsvReaderTest, ExtensionsChooseTheReader)
{
    // The extension checks ignore case, and IsCsvPath accepts .tsv too; a name that is only "csv"
    // has no extension.
    EXPECT_TRUE(IsCsvPath("/data/cars.csv"));
    EXPECT_TRUE(IsCsvPath("CARS.CSV"));
    EXPECT_TRUE(IsCsvPath("x.tsv"));
    EXPECT_TRUE(IsTsvPath("x.TSV"));
    EXPECT_FALSE(IsTsvPath("x.csv"));
    EXPECT_FALSE(IsCsvPath("cars.dat"));
    EXPECT_FALSE(IsCsvPath("csv"));
}

} // namespace
