#include "file_io.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <climits>
#include <cstdlib>
#include <memory>

#ifdef _WIN32
#include <io.h>
#include <process.h>
#include <sys/stat.h>
#include <windows.h>
#define kio_open _open
#define kio_fstat _fstat64
using kio_stat = struct _stat64;
#define kio_read _read
#define kio_write _write
#define kio_close _close
#define kio_sync _commit
#define kio_unlink _unlink
#define kio_getpid _getpid
#define kio_stat_path _stat64
constexpr int kio_binary = _O_BINARY;
constexpr int kio_mode = _S_IREAD | _S_IWRITE;
using kio_size = unsigned int;
#else
#include <sys/stat.h>
#include <unistd.h>
#define kio_open ::open
#define kio_fstat ::fstat
using kio_stat = struct stat;
#define kio_read ::read
#define kio_write ::write
#define kio_close ::close
#define kio_sync ::fsync
#define kio_unlink ::unlink
#define kio_getpid ::getpid
#define kio_stat_path ::stat
constexpr int kio_binary = 0;
constexpr int kio_mode = 0666;
using kio_size = std::size_t;
#endif

namespace kanjiio {

namespace {

// As large as the read buffers of cat and wc: few system calls, still in L2.
constexpr std::size_t block_size = 128 * 1024;
// The first read is smaller: a short input, or one whose first bytes are all
// that is needed, then touches few pages of the buffer.
constexpr std::size_t first_block_size = 16 * 1024;
constexpr std::size_t write_size = 64 * 1024;

std::string error_text(int err)
{
    return std::strerror(err);
}

bool is_regular(const kio_stat& st)
{
    return (st.st_mode & S_IFMT) == S_IFREG;
}

bool is_regular(int fd)
{
    kio_stat st{};
    return kio_fstat(fd, &st) == 0 && is_regular(st);
}

} // namespace

std::string read_blocks(const std::string& path, const block_sink& sink, after_stop rest)
{
    const int fd = kio_open(path.c_str(), O_RDONLY | kio_binary);
    if (fd < 0)
        return error_text(errno);
    // Left uninitialised: read() fills what is used, and a short input
    // should not pay for clearing 128 KiB it never needs.
    const std::unique_ptr<unsigned char[]> buffer(new unsigned char[block_size]);
    std::string reason;
    bool wanted = true;
    std::size_t ask = first_block_size;
    for (;;) {
        const auto got = kio_read(fd, buffer.get(), static_cast<kio_size>(ask));
        if (got < 0) {
            if (errno == EINTR)
                continue;
            reason = error_text(errno);
            break;
        }
        if (got == 0)
            break;
        ask = block_size;
        if (wanted && !sink(buffer.get(), static_cast<std::size_t>(got))) {
            wanted = false;
            if (rest == after_stop::close || is_regular(fd))
                break;
        }
    }
    // A failed close of a file only read loses nothing; the read result stands.
    kio_close(fd);
    return reason;
}

namespace {

// Where an output's bytes go: the path itself, or the file a symlink names,
// so that replacing it keeps the link a link.
std::string target_of(const std::string& path)
{
#ifdef _WIN32
    return path;
#else
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
        return path;
    char resolved[PATH_MAX];
    if (::realpath(path.c_str(), resolved) == nullptr)
        return path; // a dangling link: writing in place creates its target
    return resolved;
#endif
}

// The mode of a new file, as open(2) would give it: 0666 less the umask.
int new_file_mode()
{
#ifdef _WIN32
    return kio_mode;
#else
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return static_cast<int>(0666 & ~mask);
#endif
}

int set_mode(int fd, int mode)
{
#ifdef _WIN32
    (void)fd;
    (void)mode;
    return 0;
#else
    return ::fchmod(fd, static_cast<mode_t>(mode));
#endif
}

// Moves the finished temporary file over the target in one step.
int replace_file(const std::string& from, const std::string& to)
{
#ifdef _WIN32
    if (MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return 0;
    return GetLastError() == ERROR_ACCESS_DENIED ? EACCES : EIO;
#else
    return std::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
#endif
}

// Devices and the process's own descriptors are written where they are,
// even when a link leads to a regular file (/dev/stdout into a redirect).
bool is_special_path(const std::string& target)
{
    return target.rfind("/dev/", 0) == 0 || target.rfind("/proc/", 0) == 0;
}

} // namespace

bool is_regular_file(const std::string& path, std::uint64_t& size)
{
    kio_stat st{};
    if (kio_stat_path(path.c_str(), &st) != 0 || !is_regular(st))
        return false;
    size = static_cast<std::uint64_t>(st.st_size);
    return true;
}

input_file::~input_file()
{
    if (fd_ >= 0)
        kio_close(fd_);
}

std::string input_file::open(const std::string& path)
{
    fd_ = kio_open(path.c_str(), O_RDONLY | kio_binary);
    if (fd_ < 0)
        return error_text(errno);
    kio_stat st{};
    if (kio_fstat(fd_, &st) == 0 && is_regular(st)) {
        regular_ = true;
        size_ = static_cast<std::uint64_t>(st.st_size);
    }
    return {};
}

std::string input_file::read_at(std::uint64_t offset, unsigned char* data, std::size_t size,
                                std::size_t& got) const
{
    got = 0;
    while (got < size) {
#ifdef _WIN32
        // One thread only (reads_in_parallel): a seek and a read.
        if (_lseeki64(fd_, static_cast<__int64>(offset + got), SEEK_SET) < 0)
            return error_text(errno);
        const auto n = kio_read(fd_, data + got, static_cast<kio_size>(size - got));
#else
        const auto n = ::pread(fd_, data + got, size - got, static_cast<off_t>(offset + got));
#endif
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return error_text(errno);
        }
        if (n == 0)
            break;
        got += static_cast<std::size_t>(n);
    }
    return {};
}

output_file::~output_file()
{
    if (fd_ >= 0)
        kio_close(fd_);
    if (!temp_.empty())
        kio_unlink(temp_.c_str());
}

std::string output_file::open_in_place(const std::string& path)
{
    fd_ = kio_open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | kio_binary, kio_mode);
    if (fd_ < 0)
        return error_text(errno);
    return {};
}

std::string output_file::open(const std::string& path)
{
    buffer_.reserve(write_size);
    target_ = target_of(path);
    if (is_special_path(target_))
        return open_in_place(path);
    kio_stat st{};
    int mode = 0;
    if (kio_stat_path(target_.c_str(), &st) != 0)
        mode = new_file_mode();
    else if (is_regular(st))
        mode = static_cast<int>(st.st_mode & 07777);
    else
        return open_in_place(path);

    // A new file beside the target, in the same folder, so that the rename
    // cannot cross file systems.
    const std::size_t slash = target_.find_last_of(
#ifdef _WIN32
        "/\\"
#else
        "/"
#endif
    );
    const std::string folder = slash == std::string::npos ? std::string() : target_.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? target_ : target_.substr(slash + 1);
    int err = 0;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string temp =
            folder + "." + name + "." + std::to_string(kio_getpid()) + "." + std::to_string(attempt) + ".tmp";
        fd_ = kio_open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | kio_binary, kio_mode);
        if (fd_ >= 0) {
            temp_ = temp;
            break;
        }
        err = errno;
        if (err != EEXIST)
            break;
    }
    if (fd_ < 0) {
        // A folder that takes no new file while the file itself may be
        // writable: write in place, as without a temporary file.
        if (err == EACCES || err == EPERM)
            return open_in_place(path);
        return error_text(err);
    }
    if (set_mode(fd_, mode) != 0)
        return error_text(errno);
    return {};
}

std::string output_file::write(std::string_view bytes)
{
    if (buffer_.size() + bytes.size() > write_size) {
        if (auto reason = flush(); !reason.empty())
            return reason;
    }
    if (bytes.size() >= write_size) {
        buffer_.assign(bytes);
        return flush();
    }
    buffer_.append(bytes);
    return {};
}

std::string output_file::flush()
{
    std::size_t done = 0;
    while (done < buffer_.size()) {
        const auto put = kio_write(fd_, buffer_.data() + done, static_cast<kio_size>(buffer_.size() - done));
        if (put < 0) {
            if (errno == EINTR)
                continue;
            return error_text(errno);
        }
        done += static_cast<std::size_t>(put);
    }
    buffer_.clear();
    return {};
}

std::string output_file::close()
{
    if (fd_ < 0)
        return {};
    std::string reason = flush();
    // A replacement is on disk before it takes the old file's name, so that
    // a crash leaves the old file or the new one, never a torn one.
    if (reason.empty() && !temp_.empty() && kio_sync(fd_) != 0)
        reason = error_text(errno);
    const int fd = fd_;
    fd_ = -1;
    if (kio_close(fd) != 0 && reason.empty())
        reason = error_text(errno);
    if (reason.empty() && !temp_.empty()) {
        if (const int err = replace_file(temp_, target_); err != 0)
            reason = error_text(err);
        else
            temp_.clear();
    }
    return reason;
}

std::string write_file(const std::string& path, std::string_view bytes)
{
    output_file out;
    if (auto reason = out.open(path); !reason.empty())
        return reason;
    if (auto reason = out.write(bytes); !reason.empty())
        return reason;
    return out.close();
}

void binary_stdio()
{
#ifdef _WIN32
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
#endif
}

void print_stdout(std::string_view bytes)
{
    std::fwrite(bytes.data(), 1, bytes.size(), stdout);
    std::fflush(stdout);
}

void report(std::string_view program, std::string_view path, std::string_view reason)
{
    std::string line;
    line.append(program).append(": ").append(path).append(": ").append(reason).append("\n");
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
}

} // namespace kanjiio
