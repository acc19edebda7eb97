// Times the two ways kanjiscan can read a regular file, in this process:
// one stream, and chunks on every hardware thread. For each size given in
// KiB, a prefix of the text file is scanned both ways in turn; the medians
// show where the chunks start to pay, which sets parallel_threshold.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "bench_text.h"
#include "chunks.h"
#include "file_io.h"
#include "scan.h"

int main(int argc, char** argv)
{
    if (argc < 4) {
        std::fputs("usage: scan_paths TEXT RUNS KIB...\n", stderr);
        return 2;
    }
    const std::string path = argv[1];
    const int runs = std::atoi(argv[2]);
    kanjiio::input_file in;
    if (!kanjibench::open_text(path, in))
        return 1;
    const int chunks = kanjiscan::useful_chunks();
    std::printf("%10s %12s %12s %8s   (%d chunks)\n", "KiB", "stream ms", "chunks ms", "ratio", chunks);
    for (int a = 3; a < argc; ++a) {
        const std::uint64_t size =
            std::min<std::uint64_t>(std::strtoull(argv[a], nullptr, 10) << 10, in.size());
        const auto read = [&in, size](std::uint64_t offset, unsigned char* data, std::size_t want,
                                      std::size_t& got) {
            return in.read_at(
                offset, data,
                static_cast<std::size_t>(std::min<std::uint64_t>(want, size - std::min(offset, size))), got);
        };
        std::vector<double> stream;
        std::vector<double> parallel;
        for (int r = 0; r < runs; ++r) {
            for (const bool threads : {false, true}) {
                const auto start = std::chrono::steady_clock::now();
                auto sc = std::make_unique<kanjiscan::scanner>();
                // One chunk is the one-stream scan over the same reads.
                kanjiscan::scan_chunks(
                    *sc, kanjiscan::chunk_cuts(size, threads ? kanjiscan::chunk_count(size, chunks) : 1),
                    read, threads ? chunks : 1);
                const double ms =
                    std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                        .count();
                (threads ? parallel : stream).push_back(ms);
            }
        }
        const double s = kanjibench::median(stream);
        const double p = kanjibench::median(parallel);
        std::printf("%10llu %12.3f %12.3f %8.2f\n", static_cast<unsigned long long>(size >> 10), s, p, p / s);
    }
    return 0;
}
