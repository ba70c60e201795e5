#include "platform/safe_file_writer.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr std::string_view kTemporaryMark = ".lingmine-";
constexpr int kRandomLength = 6;
// As the kernel follows links: a longer chain counts as a loop.
constexpr int kMaxLinkHops = 40;

std::error_code Errno(int code)
{
    return {code, std::generic_category()};
}

std::string FolderOf(const std::string& path)
{
    const auto slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string NameOf(const std::string& path)
{
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

class SafeWriteCategory : public std::error_category {
public:
    const char* name() const noexcept override { return "safe write"; }
    std::string message(int code) const override
    {
        switch (static_cast<SafeWriteError>(code)) {
        case SafeWriteError::PlantedLink:
            return "the path leads through a link of another user in a shared folder, which is "
                   "not followed";
        case SafeWriteError::NotRegular:
            return "it exists and is no regular file";
        case SafeWriteError::DeviceFolder:
            return "no file is created in /dev";
        }
        return "unknown error";
    }
};

bool IsPlantedLink(const struct stat& link, const std::string& folder)
{
    struct stat info {};
    if (::stat(folder.c_str(), &info) != 0)
        return false;
    const bool shared = (info.st_mode & S_ISVTX) != 0 && (info.st_mode & S_IWOTH) != 0;
    return shared && link.st_uid != ::geteuid() && link.st_uid != info.st_uid;
}

// Walks the path as the kernel resolves it, component by component, and
// refuses a link planted by another user in a sticky world-writable folder:
// a root run must not write where such a link leads. Other failures are left
// to the write itself, which reports them.
std::error_code CheckLinksOnTheWay(const std::string& path)
{
    std::vector<std::string> pending; // components still to walk, the next last
    const auto push = [&pending](const std::string& text) {
        std::vector<std::string> parts;
        std::size_t start = 0;
        while (start <= text.size()) {
            const std::size_t slash = std::min(text.find('/', start), text.size());
            if (slash > start)
                parts.push_back(text.substr(start, slash - start));
            start = slash + 1;
        }
        pending.insert(pending.end(), parts.rbegin(), parts.rend());
    };
    std::string resolved;
    if (path.starts_with('/')) {
        resolved = "";
    } else {
        std::unique_ptr<char, decltype(&std::free)> cwd(::getcwd(nullptr, 0), &std::free);
        if (!cwd)
            return {};
        resolved = std::strcmp(cwd.get(), "/") == 0 ? "" : cwd.get();
    }
    push(path);
    for (int hops = 0; !pending.empty();) {
        const std::string part = std::move(pending.back());
        pending.pop_back();
        if (part == ".")
            continue;
        if (part == "..") {
            resolved.resize(std::min(resolved.size(), resolved.rfind('/')));
            continue;
        }
        const std::string next = resolved + "/" + part;
        struct stat info {};
        if (::lstat(next.c_str(), &info) != 0)
            return {};
        if (!S_ISLNK(info.st_mode)) {
            resolved = next;
            continue;
        }
        if (IsPlantedLink(info, resolved.empty() ? "/" : resolved))
            return SafeWriteError::PlantedLink;
        if (++hops > kMaxLinkHops)
            return {};
        std::vector<char> link(PATH_MAX + 1);
        const ssize_t length = ::readlink(next.c_str(), link.data(), link.size());
        if (length < 0 || static_cast<std::size_t>(length) >= link.size())
            return {};
        const std::string target(link.data(), static_cast<std::size_t>(length));
        if (target.starts_with('/'))
            resolved.clear();
        push(target);
    }
    return {};
}

// Whether a new file in `folder` would be created in /dev (shared memory
// aside, which is made for files).
bool InDeviceFolder(const std::string& folder)
{
    std::unique_ptr<char, decltype(&std::free)> real(::realpath(folder.c_str(), nullptr),
                                                     &std::free);
    const std::string_view path = real ? std::string_view(real.get()) : std::string_view(folder);
    return (path == "/dev" || path.starts_with("/dev/")) && path != "/dev/shm" &&
           !path.starts_with("/dev/shm/");
}

// Where a write to `path` goes.
struct Target {
    std::string path;      // the file to write or to replace
    bool direct = false;   // exists and is no regular file: written into
    bool replaces = false; // a regular file is replaced
    mode_t mode = 0;       // its permission bits
    uid_t owner = 0;       // and its owner and group
    gid_t group = 0;
};

// Follows a chain of links that ends nowhere to the name to create.
std::error_code FollowDanglingLinks(const std::string& path, Target& target)
{
    std::string current = path;
    for (int hops = 0;; ++hops) {
        struct stat info {};
        if (::lstat(current.c_str(), &info) != 0) {
            if (errno != ENOENT)
                return Errno(errno);
            target.path = current;
            return {};
        }
        if (!S_ISLNK(info.st_mode)) {
            // Appeared since: the rename replaces it like any file.
            target.path = current;
            return {};
        }
        if (hops == kMaxLinkHops)
            return Errno(ELOOP);
        std::vector<char> link(PATH_MAX + 1);
        const ssize_t length = ::readlink(current.c_str(), link.data(), link.size());
        if (length < 0)
            return Errno(errno);
        if (static_cast<std::size_t>(length) >= link.size())
            return Errno(ENAMETOOLONG);
        const std::string next(link.data(), static_cast<std::size_t>(length));
        current = next.starts_with('/') ? next : FolderOf(current) + "/" + next;
    }
}

std::error_code ResolveTarget(const std::string& path, bool regularOnly, Target& target)
{
    if (path.empty())
        return Errno(ENOENT);
    if (std::error_code error = CheckLinksOnTheWay(path))
        return error;
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        // A loop, a folder that cannot be searched, ...: say so.
        if (errno != ENOENT)
            return Errno(errno);
        if (std::error_code error = FollowDanglingLinks(path, target))
            return error;
        if (InDeviceFolder(FolderOf(target.path)))
            return SafeWriteError::DeviceFolder;
        return {};
    }
    if (S_ISDIR(info.st_mode))
        return regularOnly ? std::error_code(SafeWriteError::NotRegular) : Errno(EISDIR);
    if (!S_ISREG(info.st_mode)) {
        if (regularOnly)
            return SafeWriteError::NotRegular;
        target.path = path;
        target.direct = true;
        return {};
    }
    target.replaces = true;
    target.mode = info.st_mode & 07777;
    target.owner = info.st_uid;
    target.group = info.st_gid;
    target.path = path;
    struct stat link {};
    if (::lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
        // Replace the file the link leads to and keep the link.
        std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(path.c_str(), nullptr),
                                                             &std::free);
        if (!resolved)
            return Errno(errno);
        target.path = resolved.get();
    }
    return {};
}

std::error_code WriteAll(int fd, const char* bytes, std::size_t size)
{
    while (size > 0) {
        const ssize_t written = ::write(fd, bytes, size);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return Errno(errno);
        }
        bytes += written;
        size -= static_cast<std::size_t>(written);
    }
    return {};
}

// Where the bytes of a write go.
class Output {
public:
    virtual ~Output() = default;
    virtual std::error_code Write(const char* bytes, std::size_t size) = 0;
};

class DescriptorOutput : public Output {
public:
    explicit DescriptorOutput(int fd) : fd_(fd) {}
    std::error_code Write(const char* bytes, std::size_t size) override
    {
        return WriteAll(fd_, bytes, size);
    }

private:
    int fd_;
};

// A stream over an output that keeps the reason of its first failure.
struct Sink {
    Output& output;
    std::error_code error;
};

ssize_t SinkWrite(void* cookie, const char* bytes, std::size_t size)
{
    auto* sink = static_cast<Sink*>(cookie);
    if (!sink->error)
        sink->error = sink->output.Write(bytes, size);
    return sink->error ? 0 : static_cast<ssize_t>(size);
}

std::error_code WriteStream(Output& output, const StreamWriter& write)
{
    Sink sink{output, {}};
    cookie_io_functions_t functions{};
    functions.write = SinkWrite;
    std::FILE* stream = ::fopencookie(&sink, "w", functions);
    if (stream == nullptr)
        return Errno(errno != 0 ? errno : ENOMEM);
    std::setvbuf(stream, nullptr, _IOFBF, 1 << 16);
    bool ok = false;
    try {
        ok = write(stream);
    } catch (...) {
        std::fclose(stream);
        throw;
    }
    const bool flushed = std::fflush(stream) == 0;
    std::fclose(stream);
    if (sink.error)
        return sink.error;
    if (!flushed)
        return Errno(EIO);
    if (!ok)
        return std::make_error_code(std::errc::invalid_argument);
    return {};
}

// The temporary files of writes in progress, for a signal handler to remove.
// Fixed slots and lock-free flags: nothing here allocates or locks.
struct TemporarySlot {
    std::atomic<int> state{0}; // 0 free, 1 being filled, 2 names a file
    char path[PATH_MAX];
};
static_assert(std::atomic<int>::is_always_lock_free);
TemporarySlot temporarySlots[16];

class TemporaryFile {
public:
    TemporaryFile() = default;
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;
    ~TemporaryFile()
    {
        if (fd_ >= 0)
            ::close(fd_);
        if (!path_.empty())
            ::unlink(path_.c_str());
        Forget();
    }

    std::error_code Create(const std::string& target)
    {
        const std::string folder = FolderOf(target);
        // Room for the mark in a name of at most NAME_MAX bytes.
        const std::string name = NameOf(target).substr(0, 200);
        static constexpr char kAlphabet[] =
            "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
        for (int attempt = 0; attempt < 100; ++attempt) {
            unsigned char random[kRandomLength];
            if (::getrandom(random, sizeof random, 0) != static_cast<ssize_t>(sizeof random))
                for (auto& r : random)
                    r = static_cast<unsigned char>(std::rand());
            std::string path = folder + "/." + name + std::string(kTemporaryMark);
            for (unsigned char r : random)
                path += kAlphabet[r % (sizeof kAlphabet - 1)];
            // 0666: the umask gives a new file its usual permissions.
            const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (fd >= 0) {
                fd_ = fd;
                path_ = std::move(path);
                Remember();
                return {};
            }
            if (errno != EEXIST)
                return Errno(errno);
        }
        return Errno(EEXIST);
    }

    int fd() const { return fd_; }
    const std::string& path() const { return path_; }

    std::error_code Close()
    {
        const int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0 ? std::error_code() : Errno(errno);
    }

    // The file has its final name now: nothing to remove.
    void Release()
    {
        Forget();
        path_.clear();
    }

private:
    void Remember()
    {
        if (path_.size() >= sizeof temporarySlots[0].path)
            return;
        for (int i = 0; i < static_cast<int>(std::size(temporarySlots)); ++i) {
            int expected = 0;
            if (temporarySlots[i].state.compare_exchange_strong(expected, 1)) {
                std::memcpy(temporarySlots[i].path, path_.c_str(), path_.size() + 1);
                temporarySlots[i].state.store(2);
                slot_ = i;
                return;
            }
        }
    }
    void Forget()
    {
        if (slot_ >= 0)
            temporarySlots[slot_].state.store(0);
        slot_ = -1;
    }

    int fd_ = -1;
    int slot_ = -1;
    std::string path_;
};

// Writes into an existing device, pipe or socket as it is. A named pipe
// without a reader is refused (ENXIO) instead of waited on.
template <typename Write> std::error_code WriteDirectly(const std::string& path, Write&& write)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return Errno(errno);
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags == -1 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == -1) {
        const int code = errno;
        ::close(fd);
        return Errno(code);
    }
    DescriptorOutput output(fd);
    std::error_code error = write(output);
    if (::close(fd) != 0 && !error && errno != EINTR)
        error = Errno(errno);
    return error;
}

// Reads up to `size` bytes at `offset`; fewer only at the end of the file.
std::error_code ReadAt(int fd, char* bytes, std::size_t size, off_t offset, std::size_t& got)
{
    got = 0;
    while (got < size) {
        const ssize_t read = ::pread(fd, bytes + got, size - got, offset + static_cast<off_t>(got));
        if (read < 0) {
            if (errno == EINTR)
                continue;
            return Errno(errno);
        }
        if (read == 0)
            break;
        got += static_cast<std::size_t>(read);
    }
    return {};
}

// The temporary file that replaces the target. With an old file to keep
// when nothing changes, the bytes are first compared with it; the temporary
// file is begun at the first difference, with the agreeing part copied from
// the old file.
class ReplacingOutput : public Output {
public:
    ReplacingOutput(const Target& target, TemporaryFile& temporary, bool keepIdentical)
        : target_(target), temporary_(temporary)
    {
        if (keepIdentical && target.replaces)
            old_ = ::open(target.path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    }
    ReplacingOutput(const ReplacingOutput&) = delete;
    ReplacingOutput& operator=(const ReplacingOutput&) = delete;
    ~ReplacingOutput() override
    {
        if (old_ >= 0)
            ::close(old_);
    }

    std::error_code Begin() { return old_ >= 0 ? std::error_code() : StartTemporary(); }

    std::error_code Write(const char* bytes, std::size_t size) override
    {
        while (old_ >= 0 && size > 0) {
            const std::size_t part = std::min(size, kComparedBytes);
            std::size_t got = 0;
            if (ReadAt(old_, compared_.get(), part, same_, got) ||
                std::memcmp(compared_.get(), bytes, got) != 0 || got < part) {
                if (std::error_code error = StartTemporary())
                    return error;
                break;
            }
            same_ += static_cast<off_t>(part);
            bytes += part;
            size -= part;
        }
        return size > 0 ? WriteAll(temporary_.fd(), bytes, size) : std::error_code();
    }

    // After the last byte: whether the old file holds exactly what was
    // written, so that nothing is to be replaced.
    std::error_code Finish(bool& unchanged)
    {
        unchanged = false;
        if (old_ < 0)
            return {};
        char more = 0;
        std::size_t got = 0;
        if (!ReadAt(old_, &more, 1, same_, got) && got == 0) {
            unchanged = true;
            return {};
        }
        return StartTemporary();
    }

private:
    static constexpr std::size_t kComparedBytes = std::size_t{256} << 10;

    std::error_code StartTemporary()
    {
        if (std::error_code error = temporary_.Create(target_.path))
            return error;
        // A replaced file keeps its owner (where this user may give it: root
        // replacing another user's file) and then its permissions, which a
        // change of owner may clear.
        if (target_.replaces && (target_.owner != ::geteuid() || target_.group != ::getegid()) &&
            ::fchown(temporary_.fd(), target_.owner, target_.group) != 0 && ::geteuid() == 0)
            return Errno(errno);
        if (target_.replaces && ::fchmod(temporary_.fd(), target_.mode) != 0)
            return Errno(errno);
        const int old = old_;
        old_ = -1;
        std::error_code error;
        for (off_t copied = 0; copied < same_ && !error;) {
            const std::size_t part =
                std::min(kComparedBytes, static_cast<std::size_t>(same_ - copied));
            std::size_t got = 0;
            error = ReadAt(old, compared_.get(), part, copied, got);
            if (!error && got < part)
                error = Errno(EIO); // the old file shrank while it was compared
            if (!error)
                error = WriteAll(temporary_.fd(), compared_.get(), part);
            copied += static_cast<off_t>(part);
        }
        if (old >= 0)
            ::close(old);
        return error;
    }

    const Target& target_;
    TemporaryFile& temporary_;
    int old_ = -1;
    off_t same_ = 0; // bytes so far that agree with the old file
    std::unique_ptr<char[]> compared_ = std::make_unique_for_overwrite<char[]>(kComparedBytes);
};

// A write under way: where it goes and its temporary file.
struct PreparedState {
    Target target;
    TemporaryFile temporary;
    bool pending = false; // a complete temporary file waits for its rename
    std::function<void()> beforeRename;
};

template <typename Write>
std::error_code Prepare(const std::string& path, Write&& write, const SafeWriteOptions& options,
                        PreparedState& state)
{
    Target& target = state.target;
    if (std::error_code error = ResolveTarget(path, options.regularOnly, target))
        return error;
    if (target.direct)
        return WriteDirectly(target.path, write);

    ReplacingOutput output(target, state.temporary, options.keepIdentical);
    if (std::error_code error = output.Begin())
        return error;
    if (std::error_code error = write(output))
        return error;
    bool unchanged = false;
    if (std::error_code error = output.Finish(unchanged))
        return error;
    if (unchanged)
        return {};
    if (::fsync(state.temporary.fd()) != 0)
        return Errno(errno);
    if (std::error_code error = state.temporary.Close())
        return error;
    state.pending = true;
    state.beforeRename = options.beforeRename;
    return {};
}

std::error_code Commit(PreparedState& state)
{
    if (!state.pending)
        return {};
    state.pending = false;
    if (state.beforeRename)
        state.beforeRename();
    if (::rename(state.temporary.path().c_str(), state.target.path.c_str()) != 0)
        return Errno(errno);
    state.temporary.Release();
    // The rename itself lasts only once the folder is on disk too.
    const int folder =
        ::open(FolderOf(state.target.path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
    return {};
}

template <typename Write>
std::error_code WriteReplacing(const std::string& path, Write&& write,
                               const SafeWriteOptions& options)
{
    PreparedState state;
    if (std::error_code error = Prepare(path, write, options, state))
        return error;
    return Commit(state);
}

} // namespace

std::error_code WriteFileSafely(const std::string& path, std::string_view bytes,
                                const SafeWriteOptions& options)
{
    return WriteReplacing(
        path, [bytes](Output& output) { return output.Write(bytes.data(), bytes.size()); },
        options);
}

std::error_code WriteFileSafely(const std::string& path, const StreamWriter& write,
                                const SafeWriteOptions& options)
{
    return WriteReplacing(
        path, [&write](Output& output) { return WriteStream(output, write); }, options);
}

std::error_code make_error_code(SafeWriteError error)
{
    static const SafeWriteCategory category;
    return {static_cast<int>(error), category};
}

struct PreparedFile::State : PreparedState {};

PreparedFile::PreparedFile() = default;
PreparedFile::~PreparedFile() = default;
PreparedFile::PreparedFile(PreparedFile&&) noexcept = default;
PreparedFile& PreparedFile::operator=(PreparedFile&&) noexcept = default;

bool PreparedFile::Ready() const
{
    return state_ != nullptr;
}

std::string PreparedFile::ContentPath() const
{
    if (!state_)
        return {};
    return state_->pending ? state_->temporary.path() : state_->target.path;
}

std::error_code PreparedFile::Commit()
{
    return state_ ? ::Commit(*state_) : std::error_code();
}

std::error_code PrepareFileSafely(const std::string& path, const StreamWriter& write,
                                  const SafeWriteOptions& options, PreparedFile& prepared)
{
    auto state = std::make_unique<PreparedFile::State>();
    if (std::error_code error = Prepare(
            path, [&write](Output& output) { return WriteStream(output, write); }, options, *state))
        return error;
    prepared.state_ = std::move(state);
    return {};
}

void RemoveTemporaryFiles() noexcept
{
    for (TemporarySlot& slot : temporarySlots)
        if (slot.state.load() == 2)
            ::unlink(slot.path);
}

bool IsTemporaryFileName(std::string_view name)
{
    const auto mark = name.rfind(kTemporaryMark);
    return name.starts_with('.') && mark != std::string_view::npos && mark > 0 &&
           name.size() == mark + kTemporaryMark.size() + kRandomLength;
}
