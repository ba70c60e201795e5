#include "mining/saving.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "fuzzy/rule_base.h"
#include "fuzzy/universe.h"
#include "table/file_paths.h"

namespace {

std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::filesystem::path TempDir(const std::string& name)
{
    auto dir = std::filesystem::path(LINGMINE_BINARY_DIR) / "test-output" / name;
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

} // namespace

TEST(ChangeFileExt, ReplacesTheExtensionOfTheFileNameOnly)
{
    EXPECT_EQ(ChangeFileExt("wine.dat", ".rb"), "wine.rb");
    EXPECT_EQ(ChangeFileExt("/data/wine.dat", "2.rb"), "/data/wine2.rb");
    EXPECT_EQ(ChangeFileExt("/data/wine.dat", "-assoc.rb"), "/data/wine-assoc.rb");
    EXPECT_EQ(ChangeFileExt("dir.v1/wine", ".var"), "dir.v1/wine.var");
    EXPECT_EQ(ChangeFileExt("a.b.dat", ".var"), "a.b.var");
}

TEST(SaveInfo, WritesCrLfLinesAndReportsAFolderThatCannotBeWritten)
{
    const auto dir = TempDir("save-info");
    const std::string path = (dir / "run.inf").string();
    std::string error;
    ASSERT_TRUE(SaveInfo({"Initializing ...", "", "Found 0 associations."}, path, error));
    EXPECT_EQ(ReadAll(path), "Initializing ...\r\n\r\nFound 0 associations.\r\n");
    EXPECT_TRUE(SaveInfo({}, path, error));
    EXPECT_EQ(ReadAll(path), "");

    EXPECT_FALSE(SaveInfo({"x"}, (dir / "missing" / "run.inf").string(), error));
    EXPECT_FALSE(error.empty());
    // No temporary file is left behind.
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        (void)entry;
        ++files;
    }
    EXPECT_EQ(files, 1);
}

TEST(SaveAssociations, AddsTheFileLinesToTheCommentOnce)
{
    const auto dir = TempDir("save-assoc");
    const std::string names[] = {"x", "y"};
    const int roles[] = {0, 1};
    CRuleBase base(1, 1, names, roles, CUniverse({{0.0, 10.0}, {0.0, 1.0}}), 301);
    base.GetVariable(0)->valueIndices.Add(base.AddValue("ve sm", 0));
    base.GetVariable(-1)->valueIndices.Add(base.AddValue("bi", -1));
    base.ResetRuleState();
    base.comment = "method: linguistic, quantifier: symmetrical, r=0.0050";

    const std::string path = (dir / "wine-assoc.rb").string();
    std::string error;
    ASSERT_TRUE(SaveAssociations(base, path, "/d/wine.dat", "/d/wine.var", error));
    ASSERT_TRUE(SaveAssociations(base, path, "/d/other.dat", "/d/other.var", error));
    EXPECT_EQ(*base.comment, "method: linguistic, quantifier: symmetrical, r=0.0050\n"
                             "DataFile: /d/wine.dat\nVarfile: /d/wine.var");
    const std::string text = ReadAll(path);
    EXPECT_EQ(text.rfind("!COMMENT!\nmethod: linguistic, quantifier: symmetrical, r=0.0050\n"
                         "DataFile: /d/wine.dat\nVarfile: /d/wine.var\n!END_COMMENT!\n\n",
                         0),
              0u);
    EXPECT_NE(text.find("RULES\n \"ve sm\" | \"bi\"\nEND_RULES\n"), std::string::npos);

    EXPECT_FALSE(SaveAssociations(base, (dir / "no" / "x.rb").string(), "", "", error));
}
