#include "table/file_paths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/file_lock.h"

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

// A lock another process holds is waited for while nothing asks to stop,
// and said after a second; a stop ends the wait without a lock.
TEST(FileLock, AWaitSaysWhatItWaitsForAndEndsAtAStop)
{
    const auto folder = Folder("file-lock-wait");
    const std::string data = (folder / "d.dat").string();
    std::ofstream(data) << "x\n1\n";
    const int other = ::open(data.c_str(), O_RDONLY);
    ASSERT_GE(other, 0);
    ASSERT_EQ(::flock(other, LOCK_SH), 0);
    int polls = 0;
    bool told = false;
    const FileLock stopped(
        data, [&] { return ++polls > 60 && told; }, [&] { told = true; });
    EXPECT_FALSE(stopped.Locked());
    EXPECT_TRUE(told);
    ::close(other); // the holder goes: the lock comes at once
    EXPECT_TRUE(FileLock(data, [] { return true; }).Locked());
    fs::remove_all(folder);
}

// Every command checks its outputs the same way: an output never replaces an
// input, a rule base the run writes, or another output, however it is
// spelled; a device takes any number of them.
TEST(CheckOutputPaths, RefusesEveryCollisionOnly)
{
    const auto folder = Folder("check-outputs");
    const std::string data = (folder / "d.dat").string();
    const std::string rules = (folder / "d.rb").string();
    std::ofstream(data) << "x\n1\n";
    std::ofstream(rules) << "rules\n";
    fs::create_symlink("d.rb", folder / "link.rb");
    fs::create_directory(folder / "sub");
    const std::vector<NamedPath> inputs{{"the data file", data}, {"the rule base", rules}};
    const std::vector<NamedPath> beside{{"the rule base", (folder / "d2.rb").string()}};
    const std::string in = folder.string() + "/";
    struct Case {
        const char* name;
        std::vector<NamedPath> outputs;
        std::string problem; // empty: accepted
    };
    const Case cases[] = {
        {"new files", {{"-o", in + "a.rb"}, {"--info", in + "a.inf"}}, ""},
        {"devices take all", {{"-o", "/dev/null"}, {"--info", "/dev/null"}}, ""},
        {"empty", {{"-o", ""}}, "-o needs a file name"},
        {"the data", {{"-o", data}}, "-o " + data + " is the data file; it would be overwritten"},
        {"through dot-dot",
         {{"-o", in + "sub/../d.rb"}},
         "-o " + in + "sub/../d.rb is the rule base; it would be overwritten"},
        {"through a link",
         {{"-o", in + "link.rb"}},
         "-o " + in + "link.rb is the rule base; it would be overwritten"},
        {"a file the run writes",
         {{"--info", in + "./d2.rb"}},
         "--info " + in +
             "./d2.rb is the rule base the run writes beside the data; one would "
             "overwrite the other"},
        {"two outputs",
         {{"-o", in + "a.rb"}, {"--info", in + "x/../a.rb"}},
         "-o and --info name the same file " + in + "x/../a.rb"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CheckOutputPaths(inputs, beside, c.outputs), c.problem);
    }
    // Standard input and its descriptor lead to the file it reads.
    const int saved = ::dup(0);
    const int fd = ::open(rules.c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::dup2(fd, 0), 0);
    for (const std::string out : {"/dev/stdin", "/proc/self/fd/0"})
        EXPECT_EQ(CheckOutputPaths(inputs, {}, {{"-o", out}}),
                  "-o " + out + " is the rule base; it would be overwritten");
    ::dup2(saved, 0);
    ::close(saved);
    ::close(fd);
    fs::remove_all(folder);
}

} // namespace
