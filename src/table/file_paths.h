#pragma once

#include <string>
#include <vector>

// The path with the extension of its file name replaced by ext (which carries
// its own dot or suffix): "wine.dat" with ".rb" gives "wine.rb", with "2.rb"
// gives "wine2.rb". A name without an extension gets ext appended.
std::string ChangeFileExt(const std::string& path, const std::string& ext);

bool FileExists(const std::string& path);

// Whether `path` is a regular file of its own, reached by ordinary links: not
// standard input or another descriptor (/dev/stdin, /proc/self/fd/0), which
// may lead to a regular file but has no folder of its own to write beside.
bool IsOwnRegularFile(const std::string& path);

// A file a command names, with what it is to the user: "-o", "--info" for
// an output; "the data file", "the rule base" for an input.
struct NamedPath {
    std::string what;
    std::string path;
};

// The check every command makes of its outputs before it runs: each must be
// named ("-o needs a file name") and must not replace an input, a file the
// run writes of its own accord (the rule bases beside the data), or another
// output. Files are compared by device and inode where they exist (so also
// through links, "../", /proc/self/fd/N and /dev/stdin), otherwise by
// normalised path; a device or pipe is written into, not replaced, so
// /dev/null may take every output. Returns the usage error, or an empty text.
std::string CheckOutputPaths(const std::vector<NamedPath>& inputs,
                             const std::vector<NamedPath>& runOutputs,
                             const std::vector<NamedPath>& outputs);
