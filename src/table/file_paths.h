#pragma once

#include <string>

// The path with the extension of its file name replaced by ext (which carries
// its own dot or suffix): "wine.dat" with ".rb" gives "wine.rb", with "2.rb"
// gives "wine2.rb". A name without an extension gets ext appended.
std::string ChangeFileExt(const std::string& path, const std::string& ext);

bool FileExists(const std::string& path);
