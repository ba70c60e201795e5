#include "table/whole_file.h"

#include <climits>
#include <cstdio>
#include <cstring>
#include <new>
#include <utility>

#include <fcntl.h>
#include <unistd.h>

EFileRead::EFileRead(std::string message_, std::string path)
    : message(std::move(message_)), text(std::move(path))
{
}

std::size_t ReadWholeFile(std::unique_ptr<char[]>& buffer, const std::string& path)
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
    auto bytes = std::make_unique_for_overwrite<char[]>(size + 1);
    const std::size_t got = std::fread(bytes.get(), 1, size, file.get());
    if (got != size && std::ferror(file.get()))
        throw EFileRead("cannot read file by read", path);
    // A file that shrank since the seek gives what it still holds.
    bytes[got] = '\0';
    // The readers stop at the first NUL: a file holding one would be read
    // only in part, silently. No text file holds one.
    if (std::memchr(bytes.get(), '\0', got) != nullptr)
        throw EFileRead("cannot read file: holds a NUL byte", path);
    buffer = std::move(bytes);
    return got;
}

WholeFileRead ReadWholeFileQuietly(std::unique_ptr<char[]>& buffer, const std::string& path,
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
