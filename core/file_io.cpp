#include "core/file_io.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <system_error>
#endif

namespace vistrel {
namespace {

constexpr const char* kNotRegular = "not a regular file";
// Reads and writes go in pieces of at most this much, well inside every
// system's limit for one call.
constexpr std::size_t kMaxChunk = std::size_t{1} << 30;
// Tries for a temporary name before giving up; a clash is already unlikely.
constexpr int kNameTries = 100;
// The temporary name keeps at most this much of the file's name, so that
// ".NAME.XXXXXX" stays within the 255 bytes a name may have.
constexpr std::size_t kMaxNameKept = 200;

bool Fail(std::string* error, const std::string& reason) {
    if (error) *error = reason;
    return false;
}

std::string LargerThan(std::size_t maxBytes) {
    return "larger than " + std::to_string(maxBytes) + " bytes";
}

// Six characters for a temporary name, different from call to call and from
// process to process (uniqueness is enforced by creating the file exclusively).
std::string RandomSuffix(std::uint64_t processId) {
    static std::atomic<std::uint64_t> counter{0};
    std::uint64_t x =
        static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
        (processId << 40) ^ (counter.fetch_add(1) * 0x9E3779B97F4A7C15ull);
    // splitmix64 finaliser: spreads every input bit over the whole value.
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    x ^= x >> 31;
    static constexpr char kChars[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::string suffix(6, '0');
    for (char& c : suffix) {
        c = kChars[x % 62];
        x /= 62;
    }
    return suffix;
}

// "FOLDER/.NAME." for "FOLDER/NAME"; the caller appends the random part.
std::string TempPrefix(const std::string& target, const char* separators) {
    const std::size_t cut = target.find_last_of(separators);
    const std::size_t nameStart = cut == std::string::npos ? 0 : cut + 1;
    const std::string name = target.substr(nameStart, kMaxNameKept);
    return target.substr(0, nameStart) + "." + name + ".";
}

}  // namespace

#ifndef _WIN32

namespace {

std::string SystemText(int code) {
    return std::generic_category().message(code);
}

bool FailErrno(std::string* error, int code) {
    return Fail(error, SystemText(code));
}

// Where a chain of symbolic links that starts at `path` ends: the first path of
// it that is no link (it may be missing). Empty, with errno set, when a link
// cannot be read or the chain is too long.
std::string EndOfLinks(std::string path) {
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st;
        if (::lstat(path.c_str(), &st) != 0) return errno == ENOENT ? path : std::string();
        if (!S_ISLNK(st.st_mode)) return path;
        std::string target(4096, '\0');
        const ssize_t n = ::readlink(path.c_str(), target.data(), target.size());
        if (n < 0) return {};
        if (static_cast<std::size_t>(n) == target.size()) {
            errno = ENAMETOOLONG;
            return {};
        }
        target.resize(static_cast<std::size_t>(n));
        // A relative target is relative to the folder that holds the link.
        const std::size_t slash = path.rfind('/');
        if (target.front() != '/' && slash != std::string::npos)
            target = path.substr(0, slash + 1) + target;
        path = std::move(target);
    }
    errno = ELOOP;
    return {};
}

class FdCloser {
  public:
    explicit FdCloser(int fd) : fd_(fd) {}
    ~FdCloser() {
        if (fd_ >= 0) ::close(fd_);
    }
    FdCloser(const FdCloser&) = delete;
    FdCloser& operator=(const FdCloser&) = delete;

  private:
    int fd_;
};

// The temporary file of one write: removed unless Keep() was called.
class TempFile {
  public:
    ~TempFile() {
        if (fd_ >= 0) ::close(fd_);
        if (!path_.empty()) ::unlink(path_.c_str());
    }
    // Creates ".NAME.XXXXXX" beside target with the given permission bits (less
    // the umask); errno tells why on failure.
    bool Create(const std::string& target, mode_t mode) {
        const std::string prefix = TempPrefix(target, "/");
        for (int attempt = 0; attempt < kNameTries; ++attempt) {
            std::string candidate = prefix + RandomSuffix(static_cast<std::uint64_t>(::getpid()));
            const int fd = ::open(candidate.c_str(),
                                  O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode);
            if (fd >= 0) {
                fd_ = fd;
                path_ = std::move(candidate);
                return true;
            }
            if (errno != EEXIST) return false;
        }
        errno = EEXIST;
        return false;
    }
    int Fd() const { return fd_; }
    const std::string& Path() const { return path_; }
    // Closes the file, reporting what close reports (some file systems report
    // a failed write only here).
    bool Close() {
        const int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0 || errno == EINTR;  // after EINTR the descriptor is gone too
    }
    void Keep() { path_.clear(); }

  private:
    int fd_ = -1;
    std::string path_;
};

bool WriteAll(int fd, std::string_view data) {
    const char* at = data.data();
    std::size_t left = data.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, at, std::min(left, kMaxChunk));
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (n == 0) {  // no progress and no reason: do not spin
            errno = EIO;
            return false;
        }
        at += n;
        left -= static_cast<std::size_t>(n);
    }
    return true;
}

bool SyncFd(int fd) {
    while (::fsync(fd) != 0)
        if (errno != EINTR) return false;
    return true;
}

}  // namespace

bool ReadRegularFile(const std::string& path, std::size_t maxBytes, std::string& contents,
                     std::string* error) {
    // Look before opening: opening a FIFO waits for a writer, and opening a
    // device can have effects of its own.
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) return FailErrno(error, errno);
    if (!S_ISREG(st.st_mode)) return Fail(error, kNotRegular);

    // O_NONBLOCK: should the path have been swapped for a FIFO since, the open
    // still returns at once, and fstat below refuses it.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return FailErrno(error, errno);
    FdCloser closer(fd);
    if (::fstat(fd, &st) != 0) return FailErrno(error, errno);
    if (!S_ISREG(st.st_mode)) return Fail(error, kNotRegular);
    if (st.st_size > 0 && static_cast<std::uintmax_t>(st.st_size) > maxBytes)
        return Fail(error, LargerThan(maxBytes));

    std::string data;
    data.reserve(static_cast<std::size_t>(std::max<off_t>(st.st_size, 0)));
    char buffer[64 * 1024];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            return FailErrno(error, errno);
        }
        if (n == 0) break;
        // The file may have grown since fstat, or report no size at all.
        if (static_cast<std::size_t>(n) > maxBytes - data.size())
            return Fail(error, LargerThan(maxBytes));
        data.append(buffer, static_cast<std::size_t>(n));
    }
    contents.swap(data);
    return true;
}

bool WriteFileAtomically(const std::string& path, std::string_view data, std::string* error) {
    if (path.empty()) return FailErrno(error, ENOENT);

    std::string target = path;
    bool exists = false;
    mode_t oldMode = 0;
    struct stat st;
    if (::lstat(path.c_str(), &st) == 0) {
        const bool link = S_ISLNK(st.st_mode);
        if (link && ::stat(path.c_str(), &st) != 0) {
            if (errno != ENOENT) return FailErrno(error, errno);
            // A link to a file still to be made (a dotfile manager's link): the
            // file is made where the link points, and the link stays.
            target = EndOfLinks(path);
            if (target.empty()) return FailErrno(error, errno);
        } else {
            if (!S_ISREG(st.st_mode)) return Fail(error, kNotRegular);
            if (link) {  // the target is replaced, in its own folder
                char* real = ::realpath(path.c_str(), nullptr);
                if (!real) return FailErrno(error, errno);
                target = real;
                std::free(real);
            }
            exists = true;
            oldMode = st.st_mode & 07777;
            // Writing in place would need write permission on the file; replacing
            // it needs only the folder's. Keep the file's word.
            if (::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0)
                return FailErrno(error, errno);
        }
    } else if (errno != ENOENT) {
        return FailErrno(error, errno);
    }

    // An existing file's data is never readable to more people than the old
    // file allowed, not even while the new file is being written.
    TempFile temp;
    if (!temp.Create(target, exists ? 0600 : 0644)) return FailErrno(error, errno);
    if (!WriteAll(temp.Fd(), data)) return FailErrno(error, errno);
    if (exists && ::fchmod(temp.Fd(), oldMode) != 0) return FailErrno(error, errno);
    if (!SyncFd(temp.Fd())) return FailErrno(error, errno);
    if (!temp.Close()) return FailErrno(error, errno);
    if (::rename(temp.Path().c_str(), target.c_str()) != 0) return FailErrno(error, errno);
    temp.Keep();

    // Make the rename itself durable. The new contents are in place whatever
    // happens here, so a failure (some file systems cannot flush a folder) is
    // not reported.
    const std::size_t slash = target.rfind('/');
    const std::string folder =
        slash == std::string::npos ? "." : (slash == 0 ? "/" : target.substr(0, slash));
    const int dirFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        SyncFd(dirFd);
        ::close(dirFd);
    }
    return true;
}

#else  // _WIN32

namespace {

std::string SystemText(DWORD code) {
    char* text = nullptr;
    const DWORD length = ::FormatMessageA(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, 0, reinterpret_cast<LPSTR>(&text), 0, nullptr);
    std::string message =
        length && text ? std::string(text, length) : "system error " + std::to_string(code);
    if (text) ::LocalFree(text);
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r' ||
                                message.back() == ' ' || message.back() == '.'))
        message.pop_back();
    return message;
}

bool FailLast(std::string* error) {
    return Fail(error, SystemText(::GetLastError()));
}

// UTF-8 to the system's UTF-16; empty for an empty or invalid name.
std::wstring Wide(const std::string& text) {
    if (text.empty() || text.size() > 32767) return {};
    const int size = static_cast<int>(text.size());
    const int length =
        ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), size, nullptr, 0);
    if (length <= 0) return {};
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), size, wide.data(), length);
    return wide;
}

class HandleCloser {
  public:
    explicit HandleCloser(HANDLE handle) : handle_(handle) {}
    ~HandleCloser() {
        if (handle_ != INVALID_HANDLE_VALUE) ::CloseHandle(handle_);
    }
    HandleCloser(const HandleCloser&) = delete;
    HandleCloser& operator=(const HandleCloser&) = delete;

  private:
    HANDLE handle_;
};

// True when an existing path is a regular file; false with *error otherwise.
bool IsRegular(const std::wstring& path, DWORD attributes, std::string* error) {
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) return Fail(error, kNotRegular);
    // No access rights asked: this only looks at what the name is.
    const HANDLE handle =
        ::CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return FailLast(error);
    HandleCloser closer(handle);
    if (::GetFileType(handle) != FILE_TYPE_DISK) return Fail(error, kNotRegular);
    return true;
}

}  // namespace

bool ReadRegularFile(const std::string& path, std::size_t maxBytes, std::string& contents,
                     std::string* error) {
    const std::wstring wide = Wide(path);
    if (wide.empty()) return Fail(error, SystemText(ERROR_INVALID_NAME));
    const DWORD attributes = ::GetFileAttributesW(wide.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return FailLast(error);
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) return Fail(error, kNotRegular);

    const HANDLE handle = ::CreateFileW(wide.c_str(), GENERIC_READ,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                        nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return FailLast(error);
    HandleCloser closer(handle);
    if (::GetFileType(handle) != FILE_TYPE_DISK) return Fail(error, kNotRegular);
    LARGE_INTEGER size;
    if (!::GetFileSizeEx(handle, &size)) return FailLast(error);
    if (size.QuadPart > 0 && static_cast<unsigned long long>(size.QuadPart) > maxBytes)
        return Fail(error, LargerThan(maxBytes));

    std::string data;
    data.reserve(static_cast<std::size_t>(std::max<LONGLONG>(size.QuadPart, 0)));
    char buffer[64 * 1024];
    for (;;) {
        DWORD got = 0;
        if (!::ReadFile(handle, buffer, sizeof buffer, &got, nullptr)) return FailLast(error);
        if (got == 0) break;
        if (got > maxBytes - data.size()) return Fail(error, LargerThan(maxBytes));
        data.append(buffer, got);
    }
    contents.swap(data);
    return true;
}

bool WriteFileAtomically(const std::string& path, std::string_view data, std::string* error) {
    const std::wstring wide = Wide(path);
    if (wide.empty()) return Fail(error, SystemText(ERROR_INVALID_NAME));
    const DWORD attributes = ::GetFileAttributesW(wide.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES) {
        if (!IsRegular(wide, attributes, error)) return false;
    } else if (::GetLastError() != ERROR_FILE_NOT_FOUND) {
        return FailLast(error);
    }

    const std::string prefix = TempPrefix(path, "/\\");
    std::wstring temp;
    HANDLE handle = INVALID_HANDLE_VALUE;
    for (int attempt = 0; attempt < kNameTries && handle == INVALID_HANDLE_VALUE; ++attempt) {
        temp = Wide(prefix + RandomSuffix(::GetCurrentProcessId()));
        handle = ::CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle == INVALID_HANDLE_VALUE && ::GetLastError() != ERROR_FILE_EXISTS)
            return FailLast(error);
    }
    if (handle == INVALID_HANDLE_VALUE) return FailLast(error);

    const auto abandon = [&](DWORD code) {
        if (handle != INVALID_HANDLE_VALUE) ::CloseHandle(handle);
        ::DeleteFileW(temp.c_str());
        return Fail(error, SystemText(code));
    };
    const char* at = data.data();
    std::size_t left = data.size();
    while (left > 0) {
        DWORD written = 0;
        const DWORD chunk = static_cast<DWORD>(std::min(left, kMaxChunk));
        if (!::WriteFile(handle, at, chunk, &written, nullptr)) return abandon(::GetLastError());
        if (written == 0) return abandon(ERROR_WRITE_FAULT);
        at += written;
        left -= written;
    }
    if (!::FlushFileBuffers(handle)) return abandon(::GetLastError());
    const HANDLE closing = handle;
    handle = INVALID_HANDLE_VALUE;
    if (!::CloseHandle(closing)) return abandon(::GetLastError());
    if (!::MoveFileExW(temp.c_str(), wide.c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return abandon(::GetLastError());
    return true;
}

#endif  // _WIN32

}  // namespace vistrel
