// Reading a whole input in blocks, as every program's one pass does.

#include "fileio/read_blocks.h"

#include <cerrno>

#include "fileio/aligned_block.h"
#include "fileio/platform.h"

namespace kanji::fileio {

namespace {

// As large as the read buffers of cat and wc: few system calls, still in L2.
constexpr std::size_t block_size = 128 * 1024;
// The first read is smaller: a short input, or one whose first bytes are all
// that is needed, then touches few pages of the buffer.
constexpr std::size_t first_block_size = 16 * 1024;

} // namespace

std::string read_blocks(const std::string& path, const block_sink& sink, after_stop rest)
{
    const int fd = platform::open_path(path, O_RDONLY | kio_binary);
    if (fd < 0)
        return platform::error_text(errno);
    // Left uninitialised: read() fills what is used, and a short input
    // should not pay for clearing 128 KiB it never needs.
    aligned_block buffer(block_size);
    std::string reason;
    bool wanted = true;
    std::size_t ask = first_block_size;
    for (;;) {
        const auto got = kio_read(fd, buffer.data(), static_cast<kio_size>(ask));
        if (got < 0) {
            if (errno == EINTR)
                continue;
            reason = platform::error_text(errno);
            break;
        }
        if (got == 0)
            break;
        ask = block_size;
        if (wanted && !sink(buffer.data(), static_cast<std::size_t>(got))) {
            wanted = false;
            if (rest == after_stop::close || platform::is_regular(fd))
                break;
        }
    }
    // A failed close of a file only read loses nothing; the read result stands.
    kio_close(fd);
    return reason;
}

bool is_regular_file(const std::string& path, std::uint64_t& size)
{
    kio_stat st{};
    if (platform::stat_path(path, st) != 0 || !platform::is_regular(st))
        return false;
    size = static_cast<std::uint64_t>(st.st_size);
    return true;
}

file_stamp stamp_of(const std::string& path)
{
    file_stamp stamp;
    stamp.exists = platform::stamp_path(path, stamp.size, stamp.changed);
    return stamp;
}

bool path_exists(const std::string& path)
{
    kio_stat st{};
    return platform::stat_path(path, st) == 0;
}

bool same_regular_file(const std::string& a, const std::string& b)
{
    return platform::same_regular_file(a, b);
}

std::string read_whole(const std::string& path, std::string& bytes)
{
    bytes.clear();
    return read_blocks(path, [&bytes](const unsigned char* data, std::size_t size) {
        bytes.append(reinterpret_cast<const char*>(data), size);
        return true;
    });
}

} // namespace kanji::fileio
