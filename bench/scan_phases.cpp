// Where a scan of a large file spends its time, phase by phase, in this
// process (medians of RUNS): a scanner's set-up, a thread's start, the short
// first read, reading alone on every thread, reading and scanning,
// the scan of a block resident in the cache, the whole chunked scan, the
// merge of the chunks' records, and writing the list (sync and rename).
// The process's own start is timed by run_bench.py.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bench_text.h"
#include "fileio/input_file.h"
#include "fileio/output_file.h"
#include "list/list_writer.h"
#include "scan/chunks.h"
#include "scan/scan.h"

namespace {

using clock_type = std::chrono::steady_clock;

double ms_since(clock_type::time_point start)
{
    return std::chrono::duration<double, std::milli>(clock_type::now() - start).count();
}

// The median of runs calls of f, in milliseconds.
double timed(int runs, const std::function<void()>& f)
{
    std::vector<double> t;
    for (int r = 0; r < runs; ++r) {
        const auto start = clock_type::now();
        f();
        t.push_back(ms_since(start));
    }
    return kanjibench::median(t);
}

constexpr std::size_t block = kanji::scan::chunk_block;

// Each piece read on a thread of its own in blocks, and scanned from a
// fresh state if scan is set.
void read_chunks(const kanji::fileio::input_file& in, const std::vector<std::uint64_t>& cuts, bool scan)
{
    std::vector<std::thread> threads;
    for (std::size_t k = 0; k + 1 < cuts.size(); ++k) {
        threads.emplace_back([&in, &cuts, k, scan] {
            const std::unique_ptr<unsigned char[]> buffer(new unsigned char[block]);
            auto sc = std::make_unique<kanji::scan::scanner>();
            kanji::scan::scan_start(*sc, cuts[k]);
            for (std::uint64_t at = cuts[k]; at < cuts[k + 1];) {
                std::size_t got = 0;
                in.read_at(at, buffer.get(),
                           static_cast<std::size_t>(std::min<std::uint64_t>(block, cuts[k + 1] - at)), got);
                if (got == 0)
                    break;
                if (scan)
                    kanji::scan::scan_block(*sc, buffer.get(), got);
                at += got;
            }
        });
    }
    for (std::thread& t : threads)
        t.join();
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fputs("usage: scan_phases TEXT RUNS\n", stderr);
        return 2;
    }
    const std::string path = argv[1];
    const int runs = std::max(1, std::atoi(argv[2]));
    kanji::fileio::input_file in;
    if (!kanjibench::open_text(path, in))
        return 1;
    const auto read = [&in](std::uint64_t offset, unsigned char* data, std::size_t size, std::size_t& got) {
        return in.read_at(offset, data, size, got);
    };
    // One piece a thread for the reading phases; the chunks of scan_file for
    // the whole scan and its merge.
    const int workers = kanji::scan::useful_chunks();
    const auto halves = kanji::scan::chunk_cuts(in.size(), workers);
    const auto cuts = kanji::scan::chunk_cuts(in.size(), kanji::scan::chunk_count(in.size(), workers));
    const std::uint64_t piece = halves[1] - halves[0];
    auto print = [](const char* what, double ms) { std::printf("  %-52s %9.3f ms\n", what, ms); };
    std::printf("%s: %llu MiB, %d threads, %zu chunks, medians of %d runs\n", path.c_str(),
                static_cast<unsigned long long>(in.size() >> 20), workers, cuts.size() - 1, runs);

    {
        const auto start = clock_type::now();
        auto sc = std::make_unique<kanji::scan::scanner>();
        kanji::scan::scan_start(*sc);
        print("a scanner's set-up, the process's first", ms_since(start));
    }
    print("a scanner's set-up", timed(runs, [] {
              auto sc = std::make_unique<kanji::scan::scanner>();
              kanji::scan::scan_start(*sc);
          }));
    print("a thread started and joined", timed(runs, [] { std::thread([] {}).join(); }));
    print("the first 16 KiB read and scanned", timed(runs, [&] {
              std::vector<unsigned char> first(16 * 1024);
              std::size_t got = 0;
              auto sc = std::make_unique<kanji::scan::scanner>();
              kanji::scan::scan_start(*sc);
              in.read_at(0, first.data(), first.size(), got);
              kanji::scan::scan_block(*sc, first.data(), got);
          }));
    // In turn, so that a busy moment of the machine hits both alike.
    std::vector<double> reading;
    std::vector<double> scanning;
    for (int r = 0; r < runs; ++r) {
        auto start = clock_type::now();
        read_chunks(in, halves, false);
        reading.push_back(ms_since(start));
        start = clock_type::now();
        read_chunks(in, halves, true);
        scanning.push_back(ms_since(start));
    }
    print("reading alone, a piece on each thread", kanjibench::median(reading));
    print("reading and scanning, a piece on each thread", kanjibench::median(scanning));
    print("  so the scan's own share", kanjibench::median(scanning) - kanjibench::median(reading));

    // One block resident in the cache, scanned over and over by a scanner
    // that has met the first 16 MiB of text: the kernel alone, scaled to a
    // thread's piece.
    {
        auto sc = std::make_unique<kanji::scan::scanner>();
        kanji::scan::scan_start(*sc);
        const std::unique_ptr<unsigned char[]> buffer(new unsigned char[block]);
        std::uint64_t at = 0;
        std::size_t got = 0;
        for (; at + block <= std::min<std::uint64_t>(in.size(), 16u << 20); at += block) {
            in.read_at(at, buffer.get(), block, got);
            kanji::scan::scan_block(*sc, buffer.get(), got);
        }
        in.read_at(at, buffer.get(), block, got);
        const double one = timed(runs * 20, [&] {
            sc->offset = at;
            kanji::scan::scan_block(*sc, buffer.get(), got);
        });
        print("a block in the cache, scanned, scaled to a piece",
              got == 0 ? 0.0 : one * double(piece) / double(got));
    }

    print("the whole chunked scan (scan_chunks)", timed(runs, [&] {
              auto sc = std::make_unique<kanji::scan::scanner>();
              kanji::scan::scan_chunks(*sc, cuts, read, workers);
          }));

    // The merge: the later chunks' records replayed into the first chunk's
    // state, each chunk scanned from a fresh state: at most what the merge
    // of scan_chunks replays, whose chunks pass over what earlier ones
    // recorded.
    {
        std::vector<std::unique_ptr<kanji::scan::scanner>> parts;
        for (std::size_t k = 0; k + 1 < cuts.size(); ++k) {
            parts.push_back(std::make_unique<kanji::scan::scanner>());
            kanji::scan::scan_chunks(*parts.back(), {cuts[k], cuts[k + 1]}, read, 1);
        }
        auto first = std::make_unique<kanji::scan::scanner>();
        std::vector<double> t;
        for (int r = 0; r < runs; ++r) {
            // The first chunk's state, made again from its records.
            kanji::scan::scan_start(*first);
            for (std::size_t i = 0; i < parts[0]->recorded.size(); ++i)
                kanji::scan::replay(*first, parts[0]->recorded[i], parts[0]->record_offsets[i]);
            const auto begin = clock_type::now();
            for (std::size_t k = 1; k < parts.size(); ++k) {
                for (std::size_t i = 0; i < parts[k]->recorded.size() && !first->complete(); ++i)
                    kanji::scan::replay(*first, parts[k]->recorded[i], parts[k]->record_offsets[i]);
            }
            t.push_back(ms_since(begin));
        }
        print("the merge (the later chunks' records replayed), at most", kanjibench::median(t));
        const std::string list = path + ".phases.lst";
        print("the list written (synced, renamed)",
              timed(runs, [&] { kanji::fileio::write_file(list, kanji::list::list_text(first->recorded)); }));
        std::remove(list.c_str());
    }
    return 0;
}
