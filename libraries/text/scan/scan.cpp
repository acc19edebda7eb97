#include "scan/scan.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "fileio/input_file.h"
#include "fileio/read_blocks.h"
#include "messages/messages.h"
#include "scan/chunks.h"
#include "scan/passes.h"

namespace kanji::scan {

namespace {

// The plain kernel's lookup is indexed by a pair's two bytes as a native
// 16-bit load reads them, so that its hot loop needs no byte shuffling.
constexpr std::size_t index_of(unsigned char lead, unsigned char trail)
{
    if constexpr (std::endian::native == std::endian::little)
        return std::size_t{trail} << 8 | lead;
    else
        return std::size_t{lead} << 8 | trail;
}

// What the plain kernel's lookup holds for a pair.
constexpr std::uint8_t plain_kanji = 1; // a table kanji's code
constexpr std::uint8_t plain_odd = 2;   // neither a double-byte character nor CR LF

// The plain kernel's lookup for a scan that has recorded nothing, built
// once and copied into each scanner that runs the plain kernel.
const plain_lookup& plain_start()
{
    static const auto table = [] {
        plain_lookup t{};
        for (unsigned b1 = 0; b1 < 256; ++b1) {
            for (unsigned b2 = 0; b2 < 256; ++b2) {
                const auto lead = static_cast<unsigned char>(b1);
                const auto trail = static_cast<unsigned char>(b2);
                if (is_odd_pair(lead, trail))
                    t[index_of(lead, trail)] = plain_odd;
            }
        }
        for (int p = 1; p <= kanji::table::kanji_count; ++p)
            t[index_of(kanji::table::lead_byte(p), kanji::table::trail_byte(p))] = plain_kanji;
        return t;
    }();
    return table;
}

// Once an odd pair has been named, or the list is complete, odd pairs have
// nothing more to say: the plain kernel passes them by.
void drop_marks(scanner& sc)
{
    if (!sc.plain)
        return;
    // No entry is both: a table kanji's code is a double-byte character. A
    // mask, not a test, so that the loop runs a vector at a time.
    for (auto& e : *sc.plain)
        e &= static_cast<std::uint8_t>(~plain_odd);
}

// The plain kernel's lookup for the state the scanner is in: a code whose
// live flag is clear (recorded to its last position, or passed over as a
// chunk after one that recorded it) has nothing left.
void make_plain(scanner& sc)
{
    sc.plain = std::make_unique<plain_lookup>(plain_start());
    for (int p = 1; p <= kanji::table::kanji_count; ++p) {
        const unsigned char lead = kanji::table::lead_byte(p);
        const unsigned char trail = kanji::table::trail_byte(p);
        if ((sc.live[live_byte(lead, trail)] & live_bit(trail)) == 0)
            (*sc.plain)[index_of(lead, trail)] = 0;
    }
    if (!sc.marks())
        drop_marks(sc);
}

// Records position p, met as the pair lead trail at pair_offset.
void record(scanner& sc, int p, unsigned char lead, unsigned char trail, std::uint64_t pair_offset)
{
    sc.seen[static_cast<std::size_t>(p - 1)] = true;
    sc.recorded.push_back(static_cast<std::uint16_t>(p));
    sc.record_offsets.push_back(pair_offset);
    // Positions of one code are recorded lowest first, so the code keeps an
    // unseen position exactly when one follows p.
    if (kanji::table::same_code_after(p) == 0) {
        sc.live[live_byte(lead, trail)] &= static_cast<std::uint8_t>(~live_bit(trail));
        if (sc.plain)
            (*sc.plain)[index_of(lead, trail)] = 0;
    }
    if (sc.complete())
        drop_marks(sc);
}

// One pair: records the first unseen position of its code, if it has one,
// or notes the first odd pair while that is news. A CR LF pair needs no
// test of its own: it is neither in the kanji region nor odd.
inline void take_pair(scanner& sc, unsigned char lead, unsigned char trail, std::uint64_t pair_offset)
{
    if (in_kanji_region(lead, trail)) {
        // The live flag first: nearly every kanji met has been recorded.
        if ((sc.live[live_byte(lead, trail)] & live_bit(trail)) != 0) {
            int p = first_position(lookup(), lead, trail);
            while (sc.seen[static_cast<std::size_t>(p - 1)])
                p = kanji::table::same_code_after(p);
            record(sc, p, lead, trail, pair_offset);
            return;
        }
    }
    if (sc.odd_byte == 0 && is_odd_pair(lead, trail) && !sc.complete()) {
        sc.odd_byte = pair_offset + 1;
        drop_marks(sc);
    }
}

// Completes a pair whose first byte ended the previous block; returns the
// offset in this block where the next pair starts.
std::size_t take_carry(scanner& sc, const unsigned char* data, std::size_t size)
{
    if (sc.carry < 0 || size == 0)
        return 0;
    take_pair(sc, static_cast<unsigned char>(sc.carry), data[0], sc.offset - 1);
    sc.carry = -1;
    return 1;
}

// Takes the pairs from offset i on one at a time; an odd last byte is carried.
void take_pairs(scanner& sc, const unsigned char* data, std::size_t i, std::size_t size)
{
    for (; i + 2 <= size; i += 2)
        take_pair(sc, data[i], data[i + 1], sc.offset + i);
    if (i < size)
        sc.carry = data[i];
}

// The plain kernel's steps from offset i up to end, a multiple of 16 bytes
// on: eight pairs a step, two 8-byte loads giving eight 16-bit indexes, one
// branch testing all eight. Nearly every pair misses (kana, punctuation,
// kanji already seen), so the loop runs at the speed of the lookup's loads.
void plain_steps(scanner& sc, const unsigned char* data, std::size_t i, std::size_t end)
{
    const std::uint8_t* plain = sc.plain->data();
    for (; i < end; i += 16) {
        std::uint64_t w0;
        std::uint64_t w1;
        std::memcpy(&w0, data + i, 8);
        std::memcpy(&w1, data + i + 8, 8);
        const unsigned hits = plain[w0 & 0xFFFF] | plain[w0 >> 16 & 0xFFFF] | plain[w0 >> 32 & 0xFFFF] |
                              plain[w0 >> 48] | plain[w1 & 0xFFFF] | plain[w1 >> 16 & 0xFFFF] |
                              plain[w1 >> 32 & 0xFFFF] | plain[w1 >> 48];
        if (hits != 0) {
            // In order, since recording one pair changes what the next finds.
            for (std::size_t k = i; k < i + 16; k += 2)
                take_pair(sc, data[k], data[k + 1], sc.offset + k);
        }
    }
}

// The AVX-512 kernel's driver. The coarse pass passes over the stretches
// where nothing can happen. In a stretch that may matter, and in what
// follows the last whole stretch, the fine pass runs the same test a vector
// at a time; each vector that may matter, holding a live code or an odd
// pair, is taken pair by pair, which may change what the next one finds.
template <pass_function coarse, pass_function fine>
[[maybe_unused]] void scan_by_passes(scanner& sc, const unsigned char* data, std::size_t size)
{
    std::size_t i = take_carry(sc, data, size);
    auto by_vectors = [&](std::size_t end) {
        while (i < end) {
            i += fine(sc.live.data(), data + i, end - i, sc.marks());
            if (i == end)
                break;
            take_pairs(sc, data, i, i + vector_step);
            i += vector_step;
        }
    };
    while (size - i >= vector_stretch) {
        i += coarse(sc.live.data(), data + i, size - i, sc.marks());
        if (size - i < vector_stretch)
            break;
        by_vectors(i + vector_stretch);
    }
    by_vectors(i + (size - i) / vector_step * vector_step);
    take_pairs(sc, data, i, size);
    sc.offset += size;
}

// The SSE2 and AVX2 kernels' driver: the pass passes over stretches where
// nothing can happen, the plain kernel's steps take the rest. Where nearly
// every stretch fails the pass (SSE2 on a text of kanji, either while a
// text's kanji are new), testing each first would add a third to the plain
// steps' time: after each stretch that fails the test, twice as many as
// before (up to 64) are stepped untested.
template <pass_function coarse>
[[maybe_unused]] void scan_by_steps(scanner& sc, const unsigned char* data, std::size_t size)
{
    if (!sc.plain)
        make_plain(sc);
    constexpr std::size_t most_untested = 64;
    std::size_t i = take_carry(sc, data, size);
    std::size_t run = 1;
    while (size - i >= vector_stretch) {
        const std::size_t passed = coarse(sc.plain->data(), data + i, size - i, sc.marks());
        i += passed;
        if (size - i < vector_stretch)
            break;
        run = passed == 0 ? std::min(run * 2, most_untested) : 1;
        // In one call: the steps' loop starts once per run, not per stretch.
        const std::size_t end = i + std::min(run, (size - i) / vector_stretch) * vector_stretch;
        plain_steps(sc, data, i, end);
        i = end;
    }
    const std::size_t end = i + (size - i) / 16 * 16;
    plain_steps(sc, data, i, end);
    take_pairs(sc, data, end, size);
    sc.offset += size;
}

using kanji::cpu::level;

const scan_kernel kernel_table[] = {
    {level::plain, scan_block_plain},
#if KANJI_BUILT_SSE2
    {level::sse2, scan_block_sse2},
#endif
#if KANJI_BUILT_AVX2
    {level::avx2, scan_block_avx2},
#endif
#if KANJI_BUILT_AVX512
    {level::avx512, scan_block_avx512},
#endif
};

} // namespace

void scan_start(scanner& sc, std::uint64_t start)
{
    sc.seen.fill(false);
    sc.live = lookup().all_live;
    // Made again from the live flags on the plain kernel's first use, which
    // may come after a chunk's start has cleared some of them.
    sc.plain.reset();
    sc.recorded.clear();
    sc.record_offsets.clear();
    sc.carry = -1;
    sc.offset = start;
    sc.odd_byte = 0;
}

void replay(scanner& sc, std::uint16_t p, std::uint64_t offset)
{
    take_pair(sc, kanji::table::lead_byte(p), kanji::table::trail_byte(p), offset);
}

void scan_block_scalar(scanner& sc, const unsigned char* data, std::size_t size)
{
    take_pairs(sc, data, take_carry(sc, data, size), size);
    sc.offset += size;
}

void scan_block_plain(scanner& sc, const unsigned char* data, std::size_t size)
{
    if (!sc.plain)
        make_plain(sc);
    const std::size_t i = take_carry(sc, data, size);
    const std::size_t end = i + (size - i) / 16 * 16;
    plain_steps(sc, data, i, end);
    take_pairs(sc, data, end, size);
    sc.offset += size;
}

#if KANJI_BUILT_SSE2
void scan_block_sse2(scanner& sc, const unsigned char* data, std::size_t size)
{
    scan_by_steps<pass_misses_sse2>(sc, data, size);
}
#endif

#if KANJI_BUILT_AVX2
void scan_block_avx2(scanner& sc, const unsigned char* data, std::size_t size)
{
    scan_by_steps<pass_misses_avx2>(sc, data, size);
}
#endif

#if KANJI_BUILT_AVX512
void scan_block_avx512(scanner& sc, const unsigned char* data, std::size_t size)
{
    scan_by_passes<pass_misses_avx512, pass_misses_avx512_fine>(sc, data, size);
}
#endif

std::span<const scan_kernel> scan_kernels()
{
    return kernel_table;
}

block_kernel kernel_for(level l)
{
    block_kernel run = scan_block_plain;
    for (const scan_kernel& k : kernel_table) {
        if (k.level <= l)
            run = k.run;
    }
    return run;
}

std::vector<scan_kernel> runnable_kernels()
{
    // The scalar kernel stands at level plain: every processor runs it.
    std::vector<scan_kernel> all{{level::plain, scan_block_scalar}};
    for (const scan_kernel& k : kernel_table) {
        if (k.level <= kanji::cpu::processor())
            all.push_back(k);
    }
    return all;
}

void scan_block(scanner& sc, const unsigned char* data, std::size_t size)
{
    kernel_for(kanji::cpu::chosen())(sc, data, size);
}

std::string odd_pair_warning(std::uint64_t odd_byte)
{
    return kanji::messages::tr(
        "byte {1} starts a pair that is neither a double-byte character nor CR LF: single-byte "
        "characters shift the pairs after them, so the list may miss kanji or hold wrong ones "
        "(make the text the scanner's input with kanjiprep first; see kanjiprep(1))",
        {kanji::messages::number(odd_byte)});
}

std::string scan_stream(const std::string& path, scanner& sc)
{
    scan_start(sc);
    // A pipe is still read to its end once the list is complete, so that the
    // program writing into it is not cut off; a file is left unread.
    return kanji::fileio::read_blocks(
        path,
        [&sc](const unsigned char* data, std::size_t size) {
            scan_block(sc, data, size);
            return !sc.complete();
        },
        kanji::fileio::after_stop::drain_stream);
}

std::string scan_file(const std::string& path, scanner& sc)
{
    // Asked by name first: opening a FIFO to look at it would take the
    // writer that the scan itself must read from.
    std::uint64_t size = 0;
    if (!kanji::fileio::input_file::reads_in_parallel || !kanji::fileio::is_regular_file(path, size) ||
        size < parallel_threshold)
        return scan_stream(path, sc);
    const int workers = useful_chunks();
    const strategy how = read_strategy(workers);
    const int chunks = chunk_count(size, workers);
    // The probe needs a chunk after the two it times alone for each thread.
    if (how == strategy::stream || (how == strategy::probe && chunks < 4))
        return scan_stream(path, sc);
    kanji::fileio::input_file in;
    if (auto reason = in.open(path); !reason.empty())
        return reason;
    if (!in.regular())
        return scan_stream(path, sc);
    const range_reader read = [&in](std::uint64_t offset, unsigned char* data, std::size_t want,
                                    std::size_t& got) { return in.read_at(offset, data, want, got); };
    const std::vector<std::uint64_t> cuts = chunk_cuts(in.size(), chunks);
    return how == strategy::probe ? scan_chunks_probed(sc, cuts, read, workers)
                                  : scan_chunks(sc, cuts, read, workers);
}

strategy read_strategy(int workers)
{
    if (workers < 2)
        return strategy::stream;
    return kanji::cpu::chosen() >= kanji::cpu::level::avx512 || workers > 2 ? strategy::chunks
                                                                            : strategy::probe;
}

} // namespace kanji::scan
