#pragma once

#include <string>

// The path with the extension of its file name replaced by ext (which carries
// its own dot or suffix): "wine.dat" with ".rb" gives "wine.rb", with "2.rb"
// gives "wine2.rb". A name without an extension gets ext appended.
std::string ChangeFileExt(const std::string& path, const std::string& ext);

bool FileExists(const std::string& path);

// Whether `path` is a regular file of its own, reached by ordinary links: not
// standard input or another descriptor (/dev/stdin, /proc/self/fd/0), which
// may lead to a regular file but has no folder of its own to write beside.
bool IsOwnRegularFile(const std::string& path);
