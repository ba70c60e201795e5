/*
 * Tests WriteFileSafely, PrepareFileSafely and their helpers, which write new content into a
 * temporary beside the target and then rename it into place. Each test gets its own empty folder
 * from the fixture. Entries lists that folder, so a test can check that no temporary is left after
 * a success, a failure or a dropped prepared write. The cases cover the modes and owners of
 * replaced files, failures reported as std::errc or SafeWriteError values, links followed to their
 * targets, files that are not regular being written into in place, the regularOnly and
 * keepIdentical options, and a process killed before the rename. The write functions return an
 * error code, so ASSERT_FALSE and EXPECT_FALSE mean success.
 */
#include "platform/safe_file_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

class SafeFileWriterTest : public testing::Test {
protected:
    // The folder is named after the running test and cleared first, so files left by an earlier
    // killed run cannot show up in Entries.
    void SetUp() override
    {
        folder_ = fs::path(LINGMINE_BINARY_DIR) / "tests-tmp" /
                  testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::remove_all(folder_);
        fs::create_directories(folder_);
    }
    // Write access is restored before removal because some tests make the folder read-only, and a
    // failed assertion can return before they undo it.
    void TearDown() override
    {
        ::chmod(folder_.c_str(), 0755);
        fs::remove_all(folder_);
    }

    std::string Path(const std::string& name) const { return (folder_ / name).string(); }

    // Reads in binary so CR and NUL bytes come back exactly as stored; a missing file yields an
    // empty string.
    static std::string Read(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // The unnamed stream is flushed and closed at the end of the statement, so the file is
    // complete before the next line runs.
    static void Put(const std::string& path, const std::string& text)
    {
        std::ofstream(path, std::ios::binary) << text;
    }

    // Names are sorted because directory_iterator gives no fixed order, which lets tests compare
    // against a literal list; any temporary left behind appears as an extra name.
    std::vector<std::string> Entries() const
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder_))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    fs::path folder_;
};

TEST_F(SafeFileWriterTest, WritesBytesOrAStreamAndKeepsTheModeOfAReplacedFile)
{
    const std::string path = Path("out.txt");
    // The explicit length of 6 keeps the embedded NUL and everything after it, and the read below
    // shows that CR LF is stored untranslated.
    ASSERT_FALSE(WriteFileSafely(path, std::string_view("a\r\nb\0c", 6)));
    EXPECT_EQ(Read(path), std::string("a\r\nb\0c", 6));

    // A new file gets 0666 less the umask.
    const mode_t mask = ::umask(022);
    const std::string fresh = Path("fresh.txt");
    // With the umask at 022, a new file gets 0666 & ~022 = 0644; the caller's mask is restored
    // right after the write.
    ASSERT_FALSE(WriteFileSafely(fresh, "x"));
    ::umask(mask);
    struct stat info {};
    ASSERT_EQ(::stat(fresh.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0644u);

    // The uncommon mode 0604 cannot match a default by chance, so the check below proves the
    // replacement copied it from the old file.
    ASSERT_EQ(::chmod(path.c_str(), 0604), 0);
    const std::string big(1 << 20, 'z'); // more than one buffer of the stream
    // The stream callback returns whether every write succeeded, and true marks the content as
    // complete.
    ASSERT_FALSE(WriteFileSafely(path, [&big](std::FILE* stream) {
        std::fputs("head\n", stream);
        return std::fwrite(big.data(), 1, big.size(), stream) == big.size();
    }));
    EXPECT_EQ(Read(path), "head\n" + big);
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0604u);
    // Only the two targets remain, so neither write left a temporary.
    EXPECT_EQ(Entries(), (std::vector<std::string>{"fresh.txt", "out.txt"}));
}

TEST_F(SafeFileWriterTest, FailuresSayWhyAndLeaveTheOldFile)
{
    const std::string path = Path("keep.txt");
    Put(path, "old\n");
    // A stream writer that gives up: nothing replaced, no temporary left.
    EXPECT_EQ(WriteFileSafely(path,
                              [](std::FILE* stream) {
                                  std::fputs("half", stream);
                                  return false;
                              }),
              std::errc::invalid_argument);
    // A callback that returns false maps to invalid_argument, and its partial bytes never reach
    // the target.
    EXPECT_EQ(Read(path), "old\n");
    EXPECT_EQ(WriteFileSafely(Path("missing/x.txt"), "x"), std::errc::no_such_file_or_directory);
    fs::create_directory(Path("folder"));
    EXPECT_EQ(WriteFileSafely(Path("folder"), "x"), std::errc::is_a_directory);
    // An empty path is reported the same way as a missing folder.
    EXPECT_EQ(WriteFileSafely("", "x"), std::errc::no_such_file_or_directory);
    // Root ignores the folder's write bit, so the read-only case only means something for other
    // users.
    if (::geteuid() != 0) {
        ASSERT_EQ(::chmod(folder_.c_str(), 0555), 0);
        // The file itself is still writable, but without write access to the folder no temporary
        // can be made beside it, so the write is refused.
        EXPECT_EQ(WriteFileSafely(path, "new\n"), std::errc::permission_denied);
        ASSERT_EQ(::chmod(folder_.c_str(), 0755), 0);
        EXPECT_EQ(Read(path), "old\n");
    }
    // No failed write above left a temporary in the folder.
    EXPECT_EQ(Entries(), (std::vector<std::string>{"folder", "keep.txt"}));
}

TEST_F(SafeFileWriterTest, FollowsLinksAlsoDanglingOnesAndRefusesLoops)
{
    fs::create_directory(Path("real"));
    Put(Path("real/a.txt"), "old");
    // Relative link targets resolve from the link's own folder, so link2 leads to link, which
    // leads to real/a.txt.
    fs::create_symlink("real/a.txt", Path("link"));
    fs::create_symlink("link", Path("link2"));
    // The new bytes land in the final target and both links stay links, so the rename replaced
    // real/a.txt rather than link2.
    ASSERT_FALSE(WriteFileSafely(Path("link2"), "new"));
    EXPECT_EQ(Read(Path("real/a.txt")), "new");
    EXPECT_TRUE(fs::is_symlink(Path("link")));
    EXPECT_TRUE(fs::is_symlink(Path("link2")));

    // A dangling link: its target is created, the link kept.
    fs::create_symlink("real/b.txt", Path("dangling"));
    // real/b.txt does not exist yet; writing through the dangling link creates it and leaves the
    // link in place.
    ASSERT_FALSE(WriteFileSafely(Path("dangling"), "b"));
    EXPECT_TRUE(fs::is_symlink(Path("dangling")));
    EXPECT_EQ(Read(Path("real/b.txt")), "b");
    // An absolute link target is resolved the same way as a relative one.
    fs::create_symlink(fs::absolute(Path("real/c.txt")), Path("absolute"));
    ASSERT_FALSE(WriteFileSafely(Path("absolute"), "c"));
    EXPECT_EQ(Read(Path("real/c.txt")), "c");

    fs::create_symlink("loop2", Path("loop1"));
    fs::create_symlink("loop1", Path("loop2"));
    // loop1 and loop2 point at each other, so resolving never reaches a file; the write reports
    // the error for too many link levels and leaves loop1 untouched.
    EXPECT_EQ(WriteFileSafely(Path("loop1"), "x"), std::errc::too_many_symbolic_link_levels);
    EXPECT_TRUE(fs::is_symlink(Path("loop1")));
}

TEST_F(SafeFileWriterTest, AFileThatIsNoRegularFileIsWrittenIntoNotReplaced)
{
    const std::string fifo = Path("fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Without a reader nothing waits for one.
    EXPECT_EQ(WriteFileSafely(fifo, "data"), std::errc::no_such_device_or_address);
    // The test opens its reader non-blocking so that it does not itself wait for a writer.
    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    EXPECT_FALSE(WriteFileSafely(fifo, "data"));
    char got[16] = {};
    // got was zero-filled, so the four bytes read form a NUL-terminated string for EXPECT_STREQ.
    EXPECT_EQ(::read(reader, got, sizeof got), 4);
    EXPECT_STREQ(got, "data");
    ::close(reader);
    struct stat info {};
    // lstat checks the path itself, which is still a FIFO: it was written into and not replaced by
    // a regular file.
    ASSERT_EQ(::lstat(fifo.c_str(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode));
    EXPECT_EQ(Entries(), std::vector<std::string>{"fifo"});

    // /dev/null takes the bytes and stays a character device, so a device is also written into in
    // place.
    EXPECT_FALSE(WriteFileSafely("/dev/null", "gone"));
    ASSERT_EQ(::stat("/dev/null", &info), 0);
    EXPECT_TRUE(S_ISCHR(info.st_mode));
    // /dev/full fails every write with ENOSPC, and that error reaches the caller.
    EXPECT_EQ(WriteFileSafely("/dev/full", "x"), std::errc::no_space_on_device);
}

// Files a run writes of its own accord are never written into a device, a
// named pipe or a folder; and nothing is ever created in /dev.
TEST_F(SafeFileWriterTest, RegularOnlyRefusesWhatIsNoRegularFile)
{
    SafeWriteOptions regular;
    regular.regularOnly = true;
    const std::string fifo = Path("fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    fs::create_symlink("/dev/null", Path("null-link"));
    fs::create_directory(Path("folder"));
    // Each case returns NotRegular: a FIFO, a link that leads to a character device, and a folder.
    // The path is streamed to show which case failed.
    for (const std::string& path : {fifo, Path("null-link"), Path("folder")})
        EXPECT_EQ(WriteFileSafely(path, "x", regular), SafeWriteError::NotRegular) << path;
    // A path that does not exist yet is accepted under regularOnly and created as a regular file.
    EXPECT_FALSE(WriteFileSafely(Path("new"), "x", regular));
    EXPECT_EQ(Read(Path("new")), "x");

    fs::create_symlink("/dev/lingmine-test-never-made", Path("into-dev"));
    // No regularOnly option is given here, yet a link whose target would be created in /dev is
    // still refused with DeviceFolder.
    EXPECT_EQ(WriteFileSafely(Path("into-dev"), "x"), SafeWriteError::DeviceFolder);
    EXPECT_FALSE(fs::exists("/dev/lingmine-test-never-made"));
    // The comparison works with its operands in either order.
    EXPECT_EQ(SafeWriteError::NotRegular, WriteFileSafely(Path("folder"), "x", regular));
    // SafeWriteError converts to a std::error_code that carries its own message text.
    EXPECT_EQ(std::error_code(SafeWriteError::DeviceFolder).message(),
              "no file is created in /dev");
}

// Prepared writes are put in place together, or not at all: dropping one
// leaves the old file and no temporary behind.
TEST_F(SafeFileWriterTest, PreparedFilesReplaceTogetherOrNotAtAll)
{
    Put(Path("a.rb"), "old a");
    Put(Path("b.rb"), "same");
    // text builds a stream callback that writes one C string; fputs returns a non-negative value
    // on success.
    const auto text = [](const char* bytes) {
        return [bytes](std::FILE* stream) { return std::fputs(bytes, stream) >= 0; };
    };
    SafeWriteOptions keep;
    // With keepIdentical, a file whose new content equals its old content needs no temporary at
    // all, as b shows.
    keep.keepIdentical = true;
    {
        PreparedFile a;
        PreparedFile b;
        ASSERT_FALSE(PrepareFileSafely(Path("a.rb"), text("new a"), keep, a));
        ASSERT_FALSE(PrepareFileSafely(Path("b.rb"), text("same"), keep, b));
        // a's content waits in a temporary in the same folder, while a.rb keeps its old bytes
        // until Commit.
        EXPECT_TRUE(IsTemporaryFileName(fs::path(a.ContentPath()).filename().string()));
        EXPECT_EQ(Read(a.ContentPath()), "new a");
        EXPECT_EQ(b.ContentPath(), Path("b.rb")); // unchanged: nothing to rename
        EXPECT_EQ(Read(Path("a.rb")), "old a");
    } // dropped
    // Leaving the scope destroyed a and b without Commit: a.rb keeps its old bytes and a's
    // temporary is gone.
    EXPECT_EQ(Read(Path("a.rb")), "old a");
    EXPECT_EQ(Entries(), (std::vector<std::string>{"a.rb", "b.rb"}));

    PreparedFile a;
    ASSERT_FALSE(PrepareFileSafely(Path("a.rb"), text("new a"), keep, a));
    // Commit returns an empty error on success, and its rename consumes the temporary, so only the
    // two targets remain.
    EXPECT_FALSE(a.Commit());
    EXPECT_EQ(Read(Path("a.rb")), "new a");
    EXPECT_EQ(Entries(), (std::vector<std::string>{"a.rb", "b.rb"}));
}

// In a sticky world-writable folder, a link of another user is not
// followed (root would otherwise write where it leads); root replacing
// another user's file leaves it theirs.
TEST_F(SafeFileWriterTest, PlantedLinksAreNotFollowedAndOwnersStay)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "planting a link of another user needs root";
    // A uid other than root's 0, used as the foreign owner of links and files.
    const uid_t other = 65534;
    fs::create_directory(Path("shared"));
    // Mode 01777 gives the folder world write access and the sticky bit, which is the case in
    // which links owned by another user are not followed.
    ASSERT_EQ(::chmod(Path("shared").c_str(), 01777), 0);
    Put(Path("victim"), "victim");
    fs::create_symlink("../victim", Path("shared/planted"));
    fs::create_symlink("../made", Path("shared/dangling"));
    fs::create_symlink("../victim", Path("shared/own"));
    // lchown changes the owner of the link itself, not of victim, which it points to.
    ASSERT_EQ(::lchown(Path("shared/planted").c_str(), other, other), 0);
    ASSERT_EQ(::lchown(Path("shared/dangling").c_str(), other, other), 0);
    // via is owned by root, but its chain leads through the foreign link, so following it is
    // refused as well.
    fs::create_symlink("shared/planted", Path("via"));
    for (const char* name : {"shared/planted", "shared/dangling", "via"})
        EXPECT_EQ(WriteFileSafely(Path(name), "x"), SafeWriteError::PlantedLink) << name;
    EXPECT_EQ(Read(Path("victim")), "victim");
    EXPECT_FALSE(fs::exists(Path("made")));
    // A link in the same folder that belongs to the writing user is followed as usual.
    EXPECT_FALSE(WriteFileSafely(Path("shared/own"), "mine"));
    EXPECT_EQ(Read(Path("victim")), "mine");

    Put(Path("theirs"), "old");
    ASSERT_EQ(::chown(Path("theirs").c_str(), other, other), 0);
    ASSERT_EQ(::chmod(Path("theirs").c_str(), 0640), 0);
    // Root replaces a file owned by other; the checks below show that the uid, gid and full mode
    // 0640 are carried over.
    ASSERT_FALSE(WriteFileSafely(Path("theirs"), "new"));
    struct stat info {};
    ASSERT_EQ(::stat(Path("theirs").c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, other);
    EXPECT_EQ(info.st_gid, other);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    EXPECT_EQ(Read(Path("theirs")), "new");
}

// The process dies between the complete temporary file and the rename: the
// old file is intact, and what is left beside it is recognisably temporary.
TEST_F(SafeFileWriterTest, KilledBeforeTheRenameTheOldFileIsIntact)
{
    const std::string path = Path("keep.rb");
    Put(path, "old content\n");
    // The child does the write so that its SIGKILL ends only the child, while the parent inspects
    // what is left on disk.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        SafeWriteOptions options;
        // beforeRename runs once the temporary is fully written and before the rename, so killing
        // the process there leaves a complete temporary and an untouched target.
        options.beforeRename = [] { ::kill(::getpid(), SIGKILL); };
        WriteFileSafely(path, std::string(100000, 'n'), options);
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // The child must have died from the signal, not returned from the write and exited.
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    EXPECT_EQ(Read(path), "old content\n");
    const std::vector<std::string> entries = Entries();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[1], "keep.rb");
    // The temporary is named with a leading '.', the target's name and a fixed marker. Because '.'
    // sorts before 'k', it comes first in Entries.
    EXPECT_TRUE(entries[0].starts_with(".keep.rb.lingmine-")) << entries[0];
    EXPECT_TRUE(IsTemporaryFileName(entries[0]));
    EXPECT_FALSE(IsTemporaryFileName("keep.rb"));
    // All 100000 bytes are in the temporary, so the kill came after the write had finished.
    EXPECT_EQ(Read(Path(entries[0])).size(), 100000u);
}

// A handler that ends the program removes the temporaries of writes under way.
TEST_F(SafeFileWriterTest, RemoveTemporaryFilesClearsWritesInProgress)
{
    const std::string path = Path("out.inf");
    SafeWriteOptions options;
    std::vector<std::string> during;
    // The hook records the folder while the temporary exists, then clears it the way a handler
    // that ends the program would.
    options.beforeRename = [&] {
        during = Entries();
        RemoveTemporaryFiles();
    };
    // The rename then finds no temporary, so the write reports no_such_file_or_directory.
    EXPECT_EQ(WriteFileSafely(path, "x", options), std::errc::no_such_file_or_directory);
    ASSERT_EQ(during.size(), 1u);
    EXPECT_TRUE(IsTemporaryFileName(during[0]));
    // Neither the temporary nor out.inf exists afterwards.
    EXPECT_TRUE(Entries().empty());
}

} // namespace

// An old file that holds the very bytes stays as it is; any other is replaced
// with exactly the new bytes, also where they differ beyond the first compared
// piece (the agreeing part is copied from the old file).
TEST_F(SafeFileWriterTest, KeepIdenticalLeavesOnlyAnEqualFileAsItIs)
{
    // 600000 bytes, so the old and new content are compared past a first piece.
    const std::string big(600000, 'b');
    struct Case {
        const char* name;
        std::string old;
        std::string now;
    };
    const Case cases[] = {
        {"same", "a\nb\n", "a\nb\n"},           {"both empty", "", ""},
        {"same and large", big, big},           {"differs early", "a\nb\n", "a\nc\n"},
        {"differs late", big + "x", big + "y"}, {"longer", big, big + "tail"},
        {"shorter", big + "tail", big},         {"now empty", "old", ""},
    };
    SafeWriteOptions keep;
    keep.keepIdentical = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = Path("derived.rb");
        Put(path, c.old);
        // Mode 0640 is set on every old file, so the check below covers both the kept file and the
        // replaced one.
        ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
        struct stat before {};
        ASSERT_EQ(::stat(path.c_str(), &before), 0);
        // Written as a stream in several pieces, as the rule bases are.
        ASSERT_FALSE(WriteFileSafely(
            path,
            [&c](std::FILE* stream) {
                // Half the bytes go through fwrite and the rest through fputs, which is enough
                // here because none of the strings hold a NUL.
                const std::size_t half = c.now.size() / 2;
                return std::fwrite(c.now.data(), 1, half, stream) == half &&
                       std::fputs(c.now.c_str() + half, stream) >= 0;
            },
            keep));
        EXPECT_EQ(Read(path), c.now);
        struct stat after {};
        ASSERT_EQ(::stat(path.c_str(), &after), 0);
        // The inode stays the same exactly when old and new are equal. An identical file is left
        // in place, and any other file becomes a new one through the rename.
        EXPECT_EQ(after.st_ino == before.st_ino, c.old == c.now);
        EXPECT_EQ(after.st_mode & 0777, 0640u);
        EXPECT_EQ(Entries(), std::vector<std::string>{"derived.rb"});
    }

    // Nothing to write needs no writable folder; a change still does.
    const std::string path = Path("derived.rb");
    Put(path, "same\n");
    ASSERT_EQ(::chmod(folder_.c_str(), 0555), 0);
    // access with W_OK is consulted because root can still write into a 0555 folder.
    if (::access(folder_.c_str(), W_OK) != 0) { // not when running as root
        // Identical content makes no temporary, so the write succeeds without folder write access;
        // different content needs a temporary and is refused, leaving the old bytes.
        EXPECT_FALSE(WriteFileSafely(path, "same\n", keep));
        EXPECT_EQ(WriteFileSafely(path, "other\n", keep), std::errc::permission_denied);
        EXPECT_EQ(Read(path), "same\n");
    }
}
