#pragma once

// The one way a file the user keeps is written (rule bases, associations,
// info files, variable files). A regular file is never left half-written:
// the bytes go to a temporary file beside the target, which is synced and
// then renamed over it, and the folder is synced. A symbolic link (also a
// dangling one) is followed and its target written; the link stays. A target
// that exists and is no regular file (a device, a named pipe, a socket) is
// written into directly: it is the user's choice of destination, not a file
// to replace (a named pipe needs its reader already there). A replaced file keeps its permission
// bits; a new one gets the usual ones (0666 less the umask).
//
// Every temporary file is named ".NAME.lingmine-XXXXXX" beside its target.

#include <cstdio>
#include <functional>
#include <string>
#include <string_view>
#include <system_error>

// Writes the content to an open stream; false when it failed for a reason of
// its own (a stream error is found by the writer itself).
using StreamWriter = std::function<bool(std::FILE*)>;

struct SafeWriteOptions {
    // Called after the temporary file is complete and synced, just before the
    // rename (tests stop the process there).
    std::function<void()> beforeRename;
    // A regular file that already holds exactly these bytes is left as it is
    // (its times and its inode too): the bytes are compared with it while
    // they come, and a temporary file is begun only at the first difference.
    // For files a run derives again and again from the same input.
    bool keepIdentical = false;
};

// Writes `bytes` to the file at `path`. Returns no error on success, otherwise
// why it failed (errno values; std::errc::too_many_symbolic_link_levels for a
// link loop, std::errc::is_a_directory for a folder, std::errc::invalid_argument
// when the stream writer gave up without a stream error). On failure a
// replaced file is left as it was.
std::error_code WriteFileSafely(const std::string& path, std::string_view bytes,
                                const SafeWriteOptions& options = {});
std::error_code WriteFileSafely(const std::string& path, const StreamWriter& write,
                                const SafeWriteOptions& options = {});

// Removes the temporary files of writes in progress. Safe to call from a
// signal handler (it only unlinks); for a handler that ends the program.
void RemoveTemporaryFiles() noexcept;

// Whether `name` (a file name without folder) has the pattern of a temporary
// file of this writer.
bool IsTemporaryFileName(std::string_view name);
