#pragma once

// Reading a file into memory in one piece, for the readers that parse a text
// in place (data files, variable files).

#include <cstddef>
#include <exception>
#include <memory>
#include <string>

#include "platform/large_allocation.h"

// A file that cannot be read: an input/output failure, not a fault of the
// text. The message says which step failed; `text` is the path. `position` is
// always 0 (the error lies in no text).
class EFileRead : public std::exception {
public:
    EFileRead(std::string message, std::string path);

    const char* what() const noexcept override { return message.c_str(); }

    std::string message;
    int position = 0;
    std::string text;
};

// Reads the whole file at `path` into a new buffer of its length plus one with
// a NUL behind the bytes; the buffer belongs to the caller. Returns the number
// of bytes read. Raises EFileRead with the message "cannot read file by open",
// "cannot read file by seek 1" or "cannot read file by seek 2"; also "cannot
// read file by read" when reading fails, "cannot read file: too large" for a
// file of 2 GiB or more (every position and count in a text must fit an int)
// and "cannot read file: holds a NUL byte" (the text would end there and the
// rest be lost unseen). std::bad_alloc passes through.
std::size_t ReadWholeFile(LargeBuffer& buffer, const std::string& path);

// How a quiet read of a whole file ended.
enum class WholeFileRead { Ok, Unreadable, NoMemory };

// ReadWholeFile for the loaders that answer with codes rather than
// exceptions: Unreadable for EFileRead, NoMemory for std::bad_alloc. `length`,
// when given, receives the number of bytes read.
WholeFileRead ReadWholeFileQuietly(LargeBuffer& buffer, const std::string& path,
                                   std::size_t* length = nullptr);

// Why ReadWholeFile refuses the file at `path`, in the user's words ("No
// such file or directory", "it is a folder", "it is UTF-16 text; save it as
// UTF-8", "it holds a NUL byte on line 3"); empty when it reads well.
std::string DescribeUnreadableFile(const std::string& path);
