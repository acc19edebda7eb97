// Times each scanner kernel this processor runs side by side in one process,
// on the same bytes in memory: the text's first MIB MiB, read once, then
// scanned RUNS times by each kernel in turn in blocks of the chunks' size,
// each copied into a buffer first as a read would (kanjiscan's own reads and
// the copies excluded), timed by the thread's processor time, so
// that the other programs of a shared machine weigh less. Prints the median
// per kernel in ms and
// GB/s, and its ratio to the plain kernel, so that a kernel is measured
// apart from the reading; the kernel the processor is given is marked.
#include <algorithm>
#include <ctime>
#include <cstring>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "bench_text.h"
#include "cpu/kernel_level.h"
#include "fileio/input_file.h"
#include "scan/chunks.h"
#include "scan/scan.h"

namespace {

double thread_ms()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 4) {
        std::fputs("usage: scan_kernels TEXT RUNS MIB [KERNEL...]\n", stderr);
        return 2;
    }
    const int runs = std::max(1, std::atoi(argv[2]));
    kanji::fileio::input_file in;
    if (!kanjibench::open_text(argv[1], in))
        return 1;
    const std::uint64_t want = std::min<std::uint64_t>(std::strtoull(argv[3], nullptr, 10) << 20, in.size());
    std::vector<unsigned char> text(static_cast<std::size_t>(want));
    for (std::size_t at = 0; at < text.size();) {
        std::size_t got = 0;
        if (!in.read_at(at, text.data() + at, text.size() - at, got).empty() || got == 0)
            return 1;
        at += got;
    }
    struct entry {
        const char* name;
        kanji::scan::block_kernel run;
        std::vector<double> ms;
    };
    // The kernels named after MIB, or all of them.
    std::vector<entry> kernels;
    auto wanted = [&](const char* name) {
        return argc == 4 || std::find_if(argv + 4, argv + argc, [name](const char* a) {
                                return std::strcmp(a, name) == 0;
                            }) != argv + argc;
    };
    for (const auto& k : kanji::scan::runnable_kernels()) {
        const char* name = k.run == kanji::scan::scan_block_scalar ? "scalar" : kanji::cpu::name(k.level);
        if (wanted(name))
            kernels.push_back({name, k.run, {}});
    }
    // Each block is first copied into one buffer, untimed, as a read leaves
    // it in the cache: scanned straight from the text, every kernel would
    // wait on the memory, which no run of kanjiscan does.
    std::vector<unsigned char> block(kanji::scan::chunk_block);
    auto sc = std::make_unique<kanji::scan::scanner>();
    for (int r = 0; r < runs; ++r) {
        for (entry& k : kernels) {
            double ms = 0;
            kanji::scan::scan_start(*sc);
            for (std::size_t at = 0; at < text.size() && !sc->complete(); at += kanji::scan::chunk_block) {
                const std::size_t n = std::min(kanji::scan::chunk_block, text.size() - at);
                std::memcpy(block.data(), text.data() + at, n);
                const double start = thread_ms();
                k.run(*sc, block.data(), n);
                ms += thread_ms() - start;
            }
            k.ms.push_back(ms);
        }
    }
    const kanji::scan::block_kernel given = kanji::scan::kernel_for(kanji::cpu::chosen());
    double plain = 0;
    for (const entry& k : kernels) {
        if (k.run == kanji::scan::scan_block_plain)
            plain = kanjibench::median(k.ms);
    }
    std::printf("%s: kernels on %llu MiB in memory, medians of %d runs in turn\n", argv[1],
                static_cast<unsigned long long>(want >> 20), runs);
    for (const entry& k : kernels) {
        const double m = kanjibench::median(k.ms);
        std::printf("  %-8s %9.2f ms  %6.2f GB/s  ratio to plain %5.2f%s\n", k.name, m,
                    double(want) / m / 1e6, plain > 0 ? m / plain : 0.0, k.run == given ? "  (chosen)" : "");
    }
    return 0;
}
