#pragma once

// The one way a file the user keeps is written (rule bases, associations,
// info files, variable files). A regular file is never left half-written:
// the bytes go to a temporary file beside the target, which is synced and
// then renamed over it, and the folder is synced. A symbolic link (also a
// dangling one) is followed and its target written; the link stays. A link in
// a sticky world-writable folder (/tmp) that belongs neither to this user nor
// to the folder's owner was planted by someone else: it is not followed (the
// kernel's rule for protected links, kept also where the kernel does not). A
// target that exists and is no regular file (a device, a named pipe, a
// socket) is written into directly: it is the user's choice of destination,
// not a file to replace (a named pipe needs its reader already there). A
// replaced file keeps its permission bits, and its owner and group where the
// writer may give them (root); a new one gets the usual ones (0666 less the
// umask). No file is ever created in /dev.
//
// Every temporary file is named ".NAME.lingmine-XXXXXX" beside its target.

#include <cstdio>
#include <functional>
#include <memory>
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
    // An existing target that is no regular file (a device, a named pipe, a
    // folder) is refused with SafeWriteError::NotRegular instead of being
    // written into: for files a run writes of its own accord.
    bool regularOnly = false;
};

// Reasons of the writer's own, beside the errno values.
enum class SafeWriteError {
    PlantedLink = 1, // a link of another user in a shared sticky folder
    NotRegular,      // regularOnly, and the target is no regular file
    DeviceFolder,    // a new file in /dev
};
std::error_code make_error_code(SafeWriteError error);
template <> struct std::is_error_code_enum<SafeWriteError> : std::true_type {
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

// A write made ready but not yet in place: its bytes are complete and synced
// under a temporary name beside the target. Commit renames them over it;
// destroying an uncommitted one removes them, the target untouched. Several
// files can so be replaced together, or none of them.
class PreparedFile {
public:
    PreparedFile();
    ~PreparedFile();
    PreparedFile(PreparedFile&&) noexcept;
    PreparedFile& operator=(PreparedFile&&) noexcept;

    // Whether a prepared write is held.
    bool Ready() const;
    // The file that holds the prepared bytes now: the temporary one, or the
    // target itself when it already held them (keepIdentical).
    std::string ContentPath() const;
    // Puts the bytes in place; nothing to do for an unchanged target.
    std::error_code Commit();

private:
    friend std::error_code PrepareFileSafely(const std::string&, const StreamWriter&,
                                             const SafeWriteOptions&, PreparedFile&);
    struct State;
    std::unique_ptr<State> state_;
};

// The first half of WriteFileSafely: everything but the rename. A target
// that is no regular file is written into at once (there is nothing to
// replace); Commit has nothing left to do then.
std::error_code PrepareFileSafely(const std::string& path, const StreamWriter& write,
                                  const SafeWriteOptions& options, PreparedFile& prepared);

// Removes the temporary files of writes in progress. Safe to call from a
// signal handler (it only unlinks); for a handler that ends the program.
void RemoveTemporaryFiles() noexcept;

// Whether `name` (a file name without folder) has the pattern of a temporary
// file of this writer.
bool IsTemporaryFileName(std::string_view name);
