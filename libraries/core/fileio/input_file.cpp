// An input read at offsets, for the chunks of a large regular file.

#include "fileio/input_file.h"

#include <cerrno>
#include <cstdio>

#include "fileio/platform.h"

namespace kanji::fileio {

// Wraps one descriptor: open stores it with what fstat tells of it, read_at fills a caller's
// buffer through it, and the destructor closes it if an open succeeded.
input_file::~input_file()
{
    if (fd_ >= 0)
        kio_close(fd_);
}

std::string input_file::open(const std::string& path)
{
    fd_ = platform::open_path(path, O_RDONLY | kio_binary);
    if (fd_ < 0)
        return platform::error_text(errno);
    kio_stat st{};
    // A pipe, or a failed fstat, still counts as opened, with regular() false and size() 0, so a
    // caller asks regular() before relying on the size.
    if (kio_fstat(fd_, &st) == 0 && platform::is_regular(st)) {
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
            return platform::error_text(errno);
        const auto n = kio_read(fd_, data + got, static_cast<kio_size>(size - got));
#else
        // pread leaves the descriptor's own position alone, so threads can share it. A short read
        // goes round again: 60 bytes of 100 make the next one ask for 40 at offset + 60.
        const auto n = ::pread(fd_, data + got, size - got, static_cast<off_t>(offset + got));
#endif
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return platform::error_text(errno);
        }
        if (n == 0)
            break;
        got += static_cast<std::size_t>(n);
    }
    return {};
}

} // namespace kanji::fileio
