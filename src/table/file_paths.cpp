/*
 * Works on file paths for the commands: replacing a file name's extension, testing for an existing
 * regular file, and following symbolic links to see whether a path ends in a regular file outside
 * /dev and /proc. It also checks a command's outputs against its inputs, against the files the run
 * writes itself, and against each other. Each path becomes a FileIdentity, and Collide compares
 * them pair by pair; the first conflict comes back as the user's message.
 */
#include "table/file_paths.h"

#include <climits>
#include <filesystem>
#include <system_error>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

std::string ChangeFileExt(const std::string& path, const std::string& ext)
{
    const std::size_t slash = path.find_last_of('/');
    const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    const std::size_t dot = path.find_last_of('.');
    // A dot before the name belongs to a folder: "dir.v1/wine" with ".rb" gives "dir.v1/wine.rb".
    // A leading dot counts as the extension, so ".bashrc" gives ".rb".
    if (dot == std::string::npos || dot < nameStart)
        return path + ext;
    return path.substr(0, dot) + ext;
}

bool FileExists(const std::string& path)
{
    struct stat st;
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool IsOwnRegularFile(const std::string& path)
{
    std::string current = path;
    // At most 40 links are followed; a longer chain or a loop gives false.
    for (int hops = 0; hops < 40; ++hops) {
        // Tested on each path of the chain, so a link that leads into /dev/ or /proc/ also fails.
        if (current.starts_with("/dev/") || current.starts_with("/proc/"))
            return false;
        struct stat info;
        if (::lstat(current.c_str(), &info) != 0)
            return false;
        if (S_ISREG(info.st_mode))
            return true;
        if (!S_ISLNK(info.st_mode))
            return false;
        std::vector<char> link(PATH_MAX + 1);
        const ssize_t length = ::readlink(current.c_str(), link.data(), link.size());
        // readlink does not terminate the text, and a result that fills the whole buffer may be
        // cut short, so it is refused.
        if (length < 0 || static_cast<std::size_t>(length) >= link.size())
            return false;
        const std::string next(link.data(), static_cast<std::size_t>(length));
        const std::size_t slash = current.find_last_of('/');
        // A relative link target is taken from the link's own folder: "/data/x" pointing to
        // "y.dat" gives "/data/y.dat".
        current = next.starts_with('/') || slash == std::string::npos
                      ? next
                      : current.substr(0, slash + 1) + next;
    }
    return false;
}

namespace {

std::string NormalPath(const std::string& path)
{
    std::error_code ec;
    const std::filesystem::path absolute = std::filesystem::absolute(path, ec);
    // When no absolute path can be made, the path as given is compared.
    return ec ? path : absolute.lexically_normal().string();
}

// A file as the checks of the outputs compare it: by device and inode when it
// exists, else by its normalised path (two outputs that are still to be made).
struct FileIdentity {
    bool exists = false;
    bool replaceable = true; // a regular file, or none yet: a write replaces it
    dev_t device = 0;
    ino_t inode = 0;
    std::string path;
};

FileIdentity Identify(const std::string& path)
{
    FileIdentity identity;
    identity.path = NormalPath(path);
    struct stat info {};
    // stat follows links, so a link and its target get the same device and inode.
    if (::stat(path.c_str(), &info) == 0) {
        identity.exists = true;
        identity.replaceable = S_ISREG(info.st_mode);
        identity.device = info.st_dev;
        identity.inode = info.st_ino;
    }
    return identity;
}

// Whether writing `output` would destroy `other`, or `other` it.
bool Collide(const FileIdentity& output, const FileIdentity& other)
{
    // A device or pipe is written into, never replaced, so it collides with nothing.
    if (!output.replaceable || !other.replaceable)
        return false;
    if (output.exists && other.exists)
        return output.device == other.device && output.inode == other.inode;
    // A file that exists and one that does not cannot be the same file.
    return !output.exists && !other.exists && output.path == other.path;
}

} // namespace

std::string CheckOutputPaths(const std::vector<NamedPath>& inputs,
                             const std::vector<NamedPath>& runOutputs,
                             const std::vector<NamedPath>& outputs)
{
    // Every output is checked for a name before any comparison, so this message comes first.
    for (const NamedPath& output : outputs)
        if (output.path.empty())
            return output.what + " needs a file name";
    for (std::size_t i = 0; i < outputs.size(); ++i) {
        const FileIdentity output = Identify(outputs[i].path);
        const std::string named = outputs[i].what + " " + outputs[i].path;
        for (const NamedPath& input : inputs) {
            // An input is read, whatever it is: even a pipe must not be
            // written into (it is standard input, read by this run).
            FileIdentity read = Identify(input.path);
            // Forced so that an input that is a pipe or device still collides with an output
            // naming it.
            read.replaceable = true;
            if (Collide(output, read))
                return named + " is " + input.what + "; it would be overwritten";
        }
        for (const NamedPath& written : runOutputs)
            if (Collide(output, Identify(written.path)))
                return named + " is " + written.what +
                       " the run writes beside the data; one would overwrite the other";
        // Only earlier outputs are compared, so each pair is checked once and the earlier one is
        // named first.
        for (std::size_t j = 0; j < i; ++j)
            if (Collide(output, Identify(outputs[j].path)))
                return outputs[j].what + " and " + outputs[i].what + " name the same file " +
                       outputs[i].path;
    }
    return {};
}
