// Times one read loop over a file, 128 KiB blocks into one reused buffer,
// with the buffer at each offset from a 64-byte boundary given (0 and 16 by
// default), the offsets in turn in each round and their order alternating,
// so that a machine's drift hits them alike. Prints one line a loop:
// "OFFSET NANOSECONDS", for run_bench.py's medians. Where the system copies a
// page more slowly into a buffer off the boundary, every reader's buffer
// must lie on it.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

#include "fileio/aligned_block.h"

namespace {

constexpr std::size_t block = 128 * 1024;

// Reads the whole file into buffer, block by block; the bytes read, or -1.
long long read_loop(const char* path, unsigned char* buffer)
{
    const int fd = open(path, O_RDONLY);
    if (fd < 0)
        return -1;
    long long total = 0;
    for (;;) {
        const ssize_t got = read(fd, buffer, block);
        if (got < 0) {
            total = -1;
            break;
        }
        if (got == 0)
            break;
        total += got;
    }
    close(fd);
    return total;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: kanji_read_alignment FILE ROUNDS [OFFSET ...]\n");
        return 2;
    }
    const int rounds = std::atoi(argv[2]);
    std::vector<std::size_t> offsets;
    for (int i = 3; i < argc; ++i)
        offsets.push_back(static_cast<std::size_t>(std::atoi(argv[i])) % kanji::fileio::aligned_block::line);
    if (offsets.empty())
        offsets = {0, 16};
    kanji::fileio::aligned_block buffer(block + kanji::fileio::aligned_block::line);
    if (read_loop(argv[1], buffer.data()) < 0) { // into the page cache
        std::perror(argv[1]);
        return 1;
    }
    for (int r = 0; r < rounds; ++r) {
        for (std::size_t k = 0; k < offsets.size(); ++k) {
            const std::size_t offset = offsets[r % 2 == 0 ? k : offsets.size() - 1 - k];
            const auto start = std::chrono::steady_clock::now();
            const long long got = read_loop(argv[1], buffer.data() + offset);
            const auto took = std::chrono::steady_clock::now() - start;
            if (got < 0) {
                std::perror(argv[1]);
                return 1;
            }
            std::printf(
                "%zu %lld\n", offset,
                static_cast<long long>(std::chrono::duration_cast<std::chrono::nanoseconds>(took).count()));
        }
    }
    return std::fflush(stdout) == 0 ? 0 : 1;
}
