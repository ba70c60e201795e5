#include "platform/whole_file.h"

#include "platform/parallel.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <new>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

EFileRead::EFileRead(std::string message_, std::string path)
    : message(std::move(message_)), text(std::move(path))
{
}

namespace {

// Files from this size on are read in pieces on several threads: copying
// them and touching the fresh buffer take most of a read.
constexpr std::size_t kPieceBytes = std::size_t{4} << 20;

// Reads `size` bytes of fd from its start into `bytes` and looks for a NUL
// among them. False when the file gave fewer bytes (`got` is then of no use);
// true with got == size otherwise. Read errors answer false as well, and the
// caller's own read finds them.
bool ReadInPieces(int fd, char* bytes, std::size_t size, std::size_t& got, bool& holdsNul)
{
    const std::size_t pieces = std::max<std::size_t>(1, size / kPieceBytes);
    const std::size_t per = size / pieces;
    std::vector<char> complete(pieces, 0);
    std::vector<char> nul(pieces, 0);
    ParallelFor(static_cast<int>(pieces), [&](int i, const HaltCheck&) {
        const std::size_t first = per * static_cast<std::size_t>(i);
        const std::size_t last = static_cast<std::size_t>(i) + 1 == pieces ? size : first + per;
        std::size_t done = first;
        while (done < last) {
            const ssize_t read = ::pread(fd, bytes + done, last - done, static_cast<off_t>(done));
            if (read < 0 && errno == EINTR)
                continue;
            if (read <= 0)
                return;
            done += static_cast<std::size_t>(read);
        }
        complete[static_cast<std::size_t>(i)] = 1;
        nul[static_cast<std::size_t>(i)] =
            std::memchr(bytes + first, '\0', last - first) != nullptr;
    });
    if (std::find(complete.begin(), complete.end(), 0) != complete.end())
        return false;
    got = size;
    holdsNul = std::find(nul.begin(), nul.end(), 1) != nul.end();
    return true;
}

} // namespace

std::size_t ReadWholeFile(LargeBuffer& buffer, const std::string& path)
{
    struct Closer {
        void operator()(std::FILE* file) const { std::fclose(file); }
    };
    // Without blocking: opening a named pipe would otherwise wait for a writer;
    // it fails at the seek instead.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        throw EFileRead("cannot read file by open", path);
    std::unique_ptr<std::FILE, Closer> file(::fdopen(fd, "rb"));
    if (!file) {
        ::close(fd);
        throw EFileRead("cannot read file by open", path);
    }
    if (fseeko(file.get(), 0, SEEK_END) != 0)
        throw EFileRead("cannot read file by seek 1", path);
    const off_t length = ftello(file.get());
    if (length < 0)
        throw EFileRead("cannot read file by seek 1", path);
    // Positions and counts in a text are ints: refuse what they cannot address
    // instead of misreading it.
    if (length >= INT_MAX)
        throw EFileRead("cannot read file: too large", path);
    if (fseeko(file.get(), 0, SEEK_SET) != 0)
        throw EFileRead("cannot read file by seek 2", path);

    const auto size = static_cast<std::size_t>(length);
    LargeBuffer bytes = AllocateLargeBuffer(size + 1);
    bool holdsNul = false;
    std::size_t got = 0;
    if (!ReadInPieces(fd, bytes.get(), size, got, holdsNul)) {
        // Pieces came short: the file shrank while it was read. Read again
        // in one go, which gives what it still holds.
        got = std::fread(bytes.get(), 1, size, file.get());
        if (got != size && std::ferror(file.get()))
            throw EFileRead("cannot read file by read", path);
        // The readers stop at the first NUL: a file holding one would be
        // read only in part, silently. No text file holds one.
        holdsNul = std::memchr(bytes.get(), '\0', got) != nullptr;
    }
    bytes[got] = '\0';
    if (holdsNul)
        throw EFileRead("cannot read file: holds a NUL byte", path);
    buffer = std::move(bytes);
    return got;
}

WholeFileRead ReadWholeFileQuietly(LargeBuffer& buffer, const std::string& path,
                                   std::size_t* length)
{
    try {
        const std::size_t bytes = ReadWholeFile(buffer, path);
        if (length != nullptr)
            *length = bytes;
    } catch (const EFileRead&) {
        return WholeFileRead::Unreadable;
    } catch (const std::bad_alloc&) {
        return WholeFileRead::NoMemory;
    }
    return WholeFileRead::Ok;
}

namespace {

// The encoding of a text in UTF-16 or UTF-32, told by its byte order mark or,
// without one, by the NUL bytes that the wide encodings give ASCII text.
const char* WideEncoding(const unsigned char* bytes, std::size_t size)
{
    const auto starts = [&](std::initializer_list<unsigned char> mark) {
        return size >= mark.size() && std::equal(mark.begin(), mark.end(), bytes);
    };
    if (starts({0x00, 0x00, 0xfe, 0xff}) || starts({0xff, 0xfe, 0x00, 0x00}))
        return "UTF-32";
    if (starts({0xfe, 0xff}) || starts({0xff, 0xfe}))
        return "UTF-16";
    if (size >= 8 && bytes[1] == 0 && bytes[2] == 0 && bytes[3] == 0 && bytes[0] != 0)
        return "UTF-32";
    if (size >= 8 && bytes[0] == 0 && bytes[1] == 0 && bytes[2] == 0 && bytes[3] != 0)
        return "UTF-32";
    if (size >= 4 && ((bytes[0] != 0 && bytes[1] == 0 && bytes[2] != 0 && bytes[3] == 0) ||
                      (bytes[0] == 0 && bytes[1] != 0 && bytes[2] == 0 && bytes[3] != 0)))
        return "UTF-16";
    return nullptr;
}

} // namespace

std::string DescribeUnreadableFile(const std::string& path)
{
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0)
        return std::strerror(errno);
    if (S_ISDIR(info.st_mode))
        return "it is a folder";
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return std::strerror(errno);
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    // A disk (a loop device) reads like a file; a pipe or a character device
    // gives no text of a known length.
    if (!S_ISREG(info.st_mode) && !S_ISBLK(info.st_mode))
        return "it is no regular file (a named pipe or a device)";
    const off_t length = ::lseek(fd, 0, SEEK_END);
    if (length < 0)
        return std::strerror(errno);
    if (length >= INT_MAX)
        return "it is 2 GiB or larger";
    // Look for the first NUL as the bytes come, a piece at a time.
    std::vector<unsigned char> piece(std::size_t{1} << 20);
    int line = 1;
    for (off_t offset = 0;;) {
        const ssize_t got = ::pread(fd, piece.data(), piece.size(), offset);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return std::strerror(errno);
        if (got == 0)
            return {};
        const auto size = static_cast<std::size_t>(got);
        if (offset == 0)
            if (const char* wide = WideEncoding(piece.data(), size))
                return std::string("it is ") + wide + " text; save it as UTF-8";
        const unsigned char* first = piece.data();
        const auto* nul = static_cast<const unsigned char*>(std::memchr(first, 0, size));
        line += static_cast<int>(std::count(first, nul != nullptr ? nul : first + size, '\n'));
        if (nul != nullptr)
            return "it holds a NUL byte on line " + std::to_string(line) +
                   " (no text file holds one)";
        offset += got;
    }
}
