#include "table/file_paths.h"

#include <climits>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

std::string ChangeFileExt(const std::string& path, const std::string& ext)
{
    const std::size_t slash = path.find_last_of('/');
    const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    const std::size_t dot = path.find_last_of('.');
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
    for (int hops = 0; hops < 40; ++hops) {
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
        if (length < 0 || static_cast<std::size_t>(length) >= link.size())
            return false;
        const std::string next(link.data(), static_cast<std::size_t>(length));
        const std::size_t slash = current.find_last_of('/');
        current = next.starts_with('/') || slash == std::string::npos
                      ? next
                      : current.substr(0, slash + 1) + next;
    }
    return false;
}
