// Arbitrary bytes, fed to the scanner in blocks whose sizes the fuzzer also
// chooses, and scanned in as many chunks as it chooses, must scan exactly as
// the naive model scans the whole input: the same list and the same first
// odd pair.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <algorithm>
#include <memory>
#include <vector>

#include "model/naive_scan.h"
#include "scan/chunks.h"
#include "scan/scan.h"

namespace {

using kernel = kanji::scan::block_kernel;

// The kernels to compare, as functions.
std::vector<kernel> runnable_kernels()
{
    std::vector<kernel> all;
    for (const auto& k : kanji::scan::runnable_kernels())
        all.push_back(k.run);
    return all;
}

// The first byte says how many block sizes follow; the rest is the text,
// cut into blocks of those sizes in turn.
kanjitest::naive_result scan_in_blocks(const std::uint8_t* sizes, std::size_t count, const std::uint8_t* text,
                                       std::size_t size, kernel block)
{
    auto sc = std::make_unique<kanji::scan::scanner>();
    kanji::scan::scan_start(*sc);
    std::size_t at = 0;
    for (std::size_t turn = 0; at < size; ++turn) {
        // Sizes up to 508 bytes a step of 4, so that the eight-pair steps run
        // too, and up to 8 KiB a step of 64, so that the vector kernels'
        // stretches do.
        const unsigned b = count == 0 ? 0 : sizes[turn % count];
        const std::size_t n =
            count == 0 ? size
                       : std::min<std::size_t>(size - at, (b < 128 ? b * 4u : (b - 128) * 64u) + turn % 4);
        block(*sc, text + at, n);
        at += n;
    }
    return {sc->recorded, sc->odd_byte};
}

bool same(const kanjitest::naive_result& a, const kanjitest::naive_result& b)
{
    return a.positions == b.positions && a.odd_byte == b.odd_byte;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const std::size_t count = std::min<std::size_t>(data[0] % 16, size - 1);
    const std::uint8_t* text = data + 1 + count;
    const std::size_t text_size = size - 1 - count;
    static const std::vector<kernel> kernels = runnable_kernels();
    const auto expected = kanjitest::naive_scan_all(text, text_size);
    for (const kernel each : kernels) {
        if (!same(scan_in_blocks(data + 1, count, text, text_size, each), expected))
            std::abort();
    }

    // The first byte's high bits choose up to eight chunks, cut where the
    // block sizes say; chunks are read in blocks of a few bytes, so that
    // a chunk learns part-way that the list is complete, and each passes
    // over what the chunks before it recorded.
    const int chunks = 1 + (data[0] >> 4) % 8;
    std::vector<std::uint64_t> cuts{0};
    for (int k = 1; k < chunks; ++k) {
        const std::uint64_t cut =
            count == 0 ? 0 : data[1 + static_cast<std::size_t>(k) % count] * 64u % (text_size + 1);
        cuts.push_back(std::max(cuts.back(), cut & ~std::uint64_t{1}));
    }
    cuts.push_back(text_size);
    // The block sizes' first byte chooses the kernel the chunks' blocks go
    // through.
    const kernel block = kernels[count == 0 ? 0 : data[1] % kernels.size()];
    auto sc = std::make_unique<kanji::scan::scanner>();
    kanji::scan::scan_chunks_in_memory(*sc, text, text_size, cuts, 1, 2 + data[0] % 64, block);
    if (!same({sc->recorded, sc->odd_byte}, expected))
        std::abort();
    return 0;
}
