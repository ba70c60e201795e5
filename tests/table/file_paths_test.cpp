#include "table/file_paths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "table/file_lock.h"

namespace {

namespace fs = std::filesystem;

fs::path Folder(const std::string& name)
{
    const auto folder = fs::path(LINGMINE_BINARY_DIR) / "tests-tmp" / name;
    fs::remove_all(folder);
    fs::create_directories(folder);
    return folder;
}

TEST(ChangeFileExt, ReplacesTheExtensionOfTheFileNameOnly)
{
    EXPECT_EQ(ChangeFileExt("wine.dat", ".rb"), "wine.rb");
    EXPECT_EQ(ChangeFileExt("/data/wine.dat", "2.rb"), "/data/wine2.rb");
    EXPECT_EQ(ChangeFileExt("/data/wine.dat", "-assoc.rb"), "/data/wine-assoc.rb");
    EXPECT_EQ(ChangeFileExt("dir.v1/wine", ".var"), "dir.v1/wine.var");
    EXPECT_EQ(ChangeFileExt("a.b.dat", ".var"), "a.b.var");
}

// Rule bases go beside data that is a file of its own; standard input and
// other descriptors lead into /dev or /proc, where nothing is written.
TEST(IsOwnRegularFile, OrdinaryFilesAndLinksToThemOnly)
{
    const auto folder = Folder("own-regular-file");
    const std::string data = (folder / "d.dat").string();
    std::ofstream(data) << "x\n1\n";
    fs::create_directory(folder / "sub");
    fs::create_symlink("../d.dat", folder / "sub" / "relative.dat");
    fs::create_symlink(data, folder / "absolute.dat");
    fs::create_symlink("/dev/stdin", folder / "stdin.dat");
    fs::create_symlink("missing.dat", folder / "dangling.dat");
    ASSERT_EQ(::mkfifo((folder / "pipe.dat").c_str(), 0600), 0);

    EXPECT_TRUE(IsOwnRegularFile(data));
    EXPECT_TRUE(IsOwnRegularFile((folder / "sub" / "relative.dat").string()));
    EXPECT_TRUE(IsOwnRegularFile((folder / "absolute.dat").string()));
    EXPECT_FALSE(IsOwnRegularFile((folder / "stdin.dat").string()));
    EXPECT_FALSE(IsOwnRegularFile((folder / "dangling.dat").string()));
    EXPECT_FALSE(IsOwnRegularFile((folder / "pipe.dat").string()));
    EXPECT_FALSE(IsOwnRegularFile(folder.string()));
    EXPECT_FALSE(IsOwnRegularFile("/dev/stdin"));
    EXPECT_FALSE(IsOwnRegularFile("/proc/self/fd/0"));
    EXPECT_FALSE(IsOwnRegularFile(""));
    fs::remove_all(folder);
}

TEST(FileLock, HeldWhileItLivesAndNotWithoutAFile)
{
    const auto folder = Folder("file-lock");
    const std::string data = (folder / "d.dat").string();
    std::ofstream(data) << "x\n1\n";
    // Another open file description stands for another run.
    const int other = ::open(data.c_str(), O_RDONLY);
    ASSERT_GE(other, 0);
    {
        FileLock lock(data);
        EXPECT_TRUE(lock.Locked());
        EXPECT_NE(::flock(other, LOCK_EX | LOCK_NB), 0);
        lock.Release();
        EXPECT_FALSE(lock.Locked());
        ASSERT_EQ(::flock(other, LOCK_EX | LOCK_NB), 0);
        ASSERT_EQ(::flock(other, LOCK_UN), 0);
    }
    {
        const FileLock lock(data);
        EXPECT_NE(::flock(other, LOCK_EX | LOCK_NB), 0);
    }
    EXPECT_EQ(::flock(other, LOCK_EX | LOCK_NB), 0);
    ::close(other);
    EXPECT_FALSE(FileLock((folder / "missing.dat").string()).Locked());
    fs::remove_all(folder);
}

} // namespace
