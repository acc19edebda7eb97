#include "file_io.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <memory>

#ifdef _WIN32
#include <io.h>
#include <sys/stat.h>
#define kio_open _open
#define kio_fstat _fstat64
using kio_stat = struct _stat64;
#define kio_read _read
#define kio_write _write
#define kio_close _close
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
constexpr int kio_binary = 0;
constexpr int kio_mode = 0666;
using kio_size = std::size_t;
#endif

namespace kanjiio {

namespace {

// As large as the read buffers of cat and wc: few system calls, still in L2.
constexpr std::size_t block_size = 128 * 1024;
constexpr std::size_t write_size = 64 * 1024;

std::string error_text(int err)
{
    return std::strerror(err);
}

bool is_regular(int fd)
{
    kio_stat st{};
    return kio_fstat(fd, &st) == 0 && (st.st_mode & S_IFMT) == S_IFREG;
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
    for (;;) {
        const auto got = kio_read(fd, buffer.get(), static_cast<kio_size>(block_size));
        if (got < 0) {
            if (errno == EINTR)
                continue;
            reason = error_text(errno);
            break;
        }
        if (got == 0)
            break;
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

output_file::~output_file()
{
    if (fd_ >= 0)
        kio_close(fd_);
}

std::string output_file::open(const std::string& path)
{
    fd_ = kio_open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | kio_binary, kio_mode);
    if (fd_ < 0)
        return error_text(errno);
    buffer_.reserve(write_size);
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
    const int fd = fd_;
    fd_ = -1;
    if (kio_close(fd) != 0 && reason.empty())
        reason = error_text(errno);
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
