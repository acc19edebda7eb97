// Times the ways kanjiscan could read a regular file, in this process: one
// stream (one thread reads a block and scans it), chunks on every hardware
// thread, read-ahead (one thread reads blocks into a ring while the
// caller's thread scans them), and the probe (chunks on one thread or all,
// as the first chunks' times say). For each size given in KiB, a prefix of the
// text file is scanned each way in turn; the medians show which pays, and
// where the chunks start to, which sets parallel_threshold. Beside the time,
// the processor time of all the process's threads (user and system): on a
// machine that others share, a way with two threads gets more of it, and the
// processor time tells whether a way costs more work (two threads' copies
// of the same pages out of the cache cost more on some machines).
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <sys/resource.h>
#include <thread>
#include <vector>

#include "bench_text.h"
#include "fileio/input_file.h"
#include "scan/chunks.h"
#include "scan/scan.h"

namespace {

// The processor time of every thread of the process so far.
double process_ms()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return (double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 +
            double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3);
}

// One thread reads the blocks into a ring of four, the caller scans them in
// order as they are filled.
void scan_read_ahead(const kanji::scan::range_reader& read, std::uint64_t size)
{
    constexpr std::size_t slots = 4;
    constexpr std::size_t block = kanji::scan::chunk_block;
    const std::unique_ptr<unsigned char[]> ring(new unsigned char[slots * block]);
    std::size_t got[slots] = {};
    std::mutex m;
    std::condition_variable changed;
    std::uint64_t filled = 0; // blocks read
    std::uint64_t scanned = 0;
    std::thread reader([&] {
        for (std::uint64_t at = 0, k = 0; at < size; at += block, ++k) {
            {
                std::unique_lock lock(m);
                changed.wait(lock, [&] { return k - scanned < slots; });
            }
            std::size_t n = 0;
            read(at, ring.get() + (k % slots) * block,
                 static_cast<std::size_t>(std::min<std::uint64_t>(block, size - at)), n);
            {
                std::lock_guard lock(m);
                got[k % slots] = n;
                ++filled;
            }
            changed.notify_all();
        }
    });
    auto sc = std::make_unique<kanji::scan::scanner>();
    kanji::scan::scan_start(*sc);
    const std::uint64_t blocks = (size + block - 1) / block;
    for (std::uint64_t k = 0; k < blocks; ++k) {
        std::size_t n = 0;
        {
            std::unique_lock lock(m);
            changed.wait(lock, [&] { return filled > k; });
            n = got[k % slots];
        }
        kanji::scan::scan_block(*sc, ring.get() + (k % slots) * block, n);
        {
            std::lock_guard lock(m);
            ++scanned;
        }
        changed.notify_all();
    }
    reader.join();
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 4) {
        std::fputs("usage: scan_paths TEXT RUNS KIB...\n", stderr);
        return 2;
    }
    const std::string path = argv[1];
    const int runs = std::atoi(argv[2]);
    kanji::fileio::input_file in;
    if (!kanjibench::open_text(path, in))
        return 1;
    const int chunks = kanji::scan::useful_chunks();
    std::printf("%10s %12s %12s %12s %12s %8s %8s %8s   %s  (%d chunks; ratios to the stream)\n", "KiB",
                "stream ms", "chunks ms", "ahead ms", "probe ms", "chunks", "ahead", "probe",
                "processor ms: stream chunks ahead probe", chunks);
    for (int a = 3; a < argc; ++a) {
        const std::uint64_t size =
            std::min<std::uint64_t>(std::strtoull(argv[a], nullptr, 10) << 10, in.size());
        const kanji::scan::range_reader read = [&in, size](std::uint64_t offset, unsigned char* data,
                                                           std::size_t want, std::size_t& got) {
            return in.read_at(
                offset, data,
                static_cast<std::size_t>(std::min<std::uint64_t>(want, size - std::min(offset, size))), got);
        };
        std::vector<double> times[4];
        std::vector<double> work[4];
        for (int r = 0; r < runs; ++r) {
            for (int way = 0; way < 4; ++way) {
                const auto start = std::chrono::steady_clock::now();
                const double start_work = process_ms();
                if (way == 2) {
                    scan_read_ahead(read, size);
                } else if (way == 3) {
                    auto sc = std::make_unique<kanji::scan::scanner>();
                    kanji::scan::scan_chunks_probed(
                        *sc, kanji::scan::chunk_cuts(size, kanji::scan::chunk_count(size, chunks)), read,
                        chunks);
                } else {
                    const bool threads = way == 1;
                    auto sc = std::make_unique<kanji::scan::scanner>();
                    // One chunk is the one-stream scan over the same reads.
                    kanji::scan::scan_chunks(
                        *sc,
                        kanji::scan::chunk_cuts(size, threads ? kanji::scan::chunk_count(size, chunks) : 1),
                        read, threads ? chunks : 1);
                }
                work[way].push_back(process_ms() - start_work);
                times[way].push_back(
                    std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                        .count());
            }
        }
        const double s = kanjibench::median(times[0]);
        const double p = kanjibench::median(times[1]);
        const double h = kanjibench::median(times[2]);
        const double q = kanjibench::median(times[3]);
        std::printf("%10llu %12.3f %12.3f %12.3f %12.3f %8.2f %8.2f %8.2f   %8.1f %8.1f %8.1f %8.1f\n",
                    static_cast<unsigned long long>(size >> 10), s, p, h, q, p / s, h / s, q / s,
                    kanjibench::median(work[0]), kanjibench::median(work[1]), kanjibench::median(work[2]),
                    kanjibench::median(work[3]));
    }
    return 0;
}
