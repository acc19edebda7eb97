#include "scan.h"

#include <bit>
#include <cstring>

#include "chunks.h"
#include "file_io.h"
#if KANJI_VECTOR_KERNEL
#include "kernel_avx512.h"
#endif

namespace kanjiscan {

namespace {

// next[] is indexed by a pair's two bytes as a native 16-bit load reads
// them, so that the hot loop needs no byte shuffling.
constexpr std::size_t index_of(unsigned char lead, unsigned char trail)
{
    if constexpr (std::endian::native == std::endian::little)
        return std::size_t{trail} << 8 | lead;
    else
        return std::size_t{lead} << 8 | trail;
}

// Turns the odd-pair marks into plain misses: after the first odd pair, or
// once the list is complete, they have nothing more to say.
void clear_marks(scanner& sc)
{
    for (auto& p : sc.next) {
        if (p == odd_pair)
            p = 0;
    }
}

// The slow path of a pair whose lookup is not 0: records its position if it
// has an unseen one, or notes the first odd pair. A CR LF pair needs no test
// of its own: no table code holds 0x0D or 0x0A and CR LF is not marked, so
// next[] is always 0 there and the pair passes without effect.
inline void take_pair(scanner& sc, std::size_t index, std::uint64_t pair_offset)
{
    const std::uint16_t p = sc.next[index];
    if (p == 0)
        return;
    if (p == odd_pair) {
        sc.odd_byte = pair_offset + 1;
        clear_marks(sc);
        return;
    }
    sc.seen[p - 1u] = true;
    sc.recorded.push_back(p);
    sc.record_offsets.push_back(pair_offset);
    // Positions of one code are recorded lowest first, so the one after p
    // is the next unseen one.
    sc.next[index] = static_cast<std::uint16_t>(kanji::same_code_after(p));
    if (sc.complete())
        clear_marks(sc);
}

// Completes a pair whose first byte ended the previous block; returns the
// offset in this block where the next pair starts.
std::size_t take_carry(scanner& sc, const unsigned char* data, std::size_t size)
{
    if (sc.carry < 0 || size == 0)
        return 0;
    take_pair(sc, index_of(static_cast<unsigned char>(sc.carry), data[0]), sc.offset - 1);
    sc.carry = -1;
    return 1;
}

// Takes the pairs from offset i on one at a time; an odd last byte is carried.
void take_pairs(scanner& sc, const unsigned char* data, std::size_t i, std::size_t size)
{
    for (; i + 2 <= size; i += 2)
        take_pair(sc, index_of(data[i], data[i + 1]), sc.offset + i);
    if (i < size)
        sc.carry = data[i];
}

} // namespace

void scan_start(scanner& sc, std::uint64_t start)
{
    sc.seen.fill(false);
    sc.next.fill(0);
    sc.recorded.clear();
    sc.record_offsets.clear();
    sc.carry = -1;
    sc.offset = start;
    sc.odd_byte = 0;
    for (unsigned b1 = 0; b1 < 256; ++b1) {
        for (unsigned b2 = 0; b2 < 256; ++b2) {
            const auto lead = static_cast<unsigned char>(b1);
            const auto trail = static_cast<unsigned char>(b2);
            if (is_odd_pair(lead, trail))
                sc.next[index_of(lead, trail)] = odd_pair;
        }
    }
    // Walk backwards so that each code keeps its lowest position.
    for (int p = kanji::kanji_count; p >= 1; --p)
        sc.next[index_of(kanji::lead_byte(p), kanji::trail_byte(p))] = static_cast<std::uint16_t>(p);
}

#if KANJI_VECTOR_KERNEL
bool vector_kernel_available()
{
    return __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512vbmi2");
}
#endif

void replay(scanner& sc, std::uint16_t p, std::uint64_t offset)
{
    take_pair(sc, index_of(kanji::lead_byte(p), kanji::trail_byte(p)), offset);
}

void scan_block_scalar(scanner& sc, const unsigned char* data, std::size_t size)
{
    take_pairs(sc, data, take_carry(sc, data, size), size);
    sc.offset += size;
}

namespace {

// Eight pairs a step: two 8-byte loads give eight 16-bit indexes and one
// branch tests all eight. Nearly every pair misses (kana, punctuation,
// kanji already seen), so the loop runs at the speed of the table loads.
// The first odd pair takes the slow path once, which clears the marks.
void eight_pairs_a_step(scanner& sc, const unsigned char* data, std::size_t i, std::size_t size)
{
    const std::uint16_t* next = sc.next.data();
    for (; i + 16 <= size; i += 16) {
        std::uint64_t w0;
        std::uint64_t w1;
        std::memcpy(&w0, data + i, 8);
        std::memcpy(&w1, data + i + 8, 8);
        const unsigned hits = next[w0 & 0xFFFF] | next[w0 >> 16 & 0xFFFF] | next[w0 >> 32 & 0xFFFF] |
                              next[w0 >> 48] | next[w1 & 0xFFFF] | next[w1 >> 16 & 0xFFFF] |
                              next[w1 >> 32 & 0xFFFF] | next[w1 >> 48];
        if (hits != 0) {
            // In order, since recording one pair changes what the next finds.
            for (std::size_t k = i; k < i + 16; k += 2)
                take_pair(sc, index_of(data[k], data[k + 1]), sc.offset + k);
        }
    }
    take_pairs(sc, data, i, size);
    sc.offset += size;
}

} // namespace

void scan_block_plain(scanner& sc, const unsigned char* data, std::size_t size)
{
    eight_pairs_a_step(sc, data, take_carry(sc, data, size), size);
}

void scan_block(scanner& sc, const unsigned char* data, std::size_t size)
{
    std::size_t i = take_carry(sc, data, size);
#if KANJI_VECTOR_KERNEL
    // The vector kernel passes over the stretches where nothing can happen;
    // the plain one takes each remaining stretch pair by pair, in order.
    static const bool vector = vector_kernel_available();
    while (vector && size - i >= vector_stretch) {
        const bool marks = sc.odd_byte == 0 && !sc.complete();
        i += pass_misses_avx512(sc.next.data(), data + i, size - i, marks);
        if (size - i < vector_stretch)
            break;
        take_pairs(sc, data, i, i + vector_stretch);
        i += vector_stretch;
    }
#endif
    eight_pairs_a_step(sc, data, i, size);
}

std::string odd_pair_warning(std::uint64_t odd_byte)
{
    return "byte " + std::to_string(odd_byte) +
           " starts a pair that is neither a double-byte character nor CR LF: single-byte characters "
           "shift the pairs after them, so the list may miss kanji or hold wrong ones (make the text the "
           "scanner's input with kanjiprep first; see kanjiprep(1))";
}

std::string scan_stream(const std::string& path, scanner& sc)
{
    scan_start(sc);
    // A pipe is still read to its end once the list is complete, so that the
    // program writing into it is not cut off; a file is left unread.
    return kanjiio::read_blocks(
        path,
        [&sc](const unsigned char* data, std::size_t size) {
            scan_block(sc, data, size);
            return !sc.complete();
        },
        kanjiio::after_stop::drain_stream);
}

std::string scan_file(const std::string& path, scanner& sc)
{
    // Asked by name first: opening a FIFO to look at it would take the
    // writer that the scan itself must read from.
    std::uint64_t size = 0;
    if (!kanjiio::input_file::reads_in_parallel || !kanjiio::is_regular_file(path, size) ||
        size < parallel_threshold)
        return scan_stream(path, sc);
    const int chunks = useful_chunks();
    kanjiio::input_file in;
    if (auto reason = in.open(path); !reason.empty())
        return reason;
    if (!in.regular() || chunks < 2)
        return scan_stream(path, sc);
    return scan_chunks(
        sc, chunk_cuts(in.size(), chunks),
        [&in](std::uint64_t offset, unsigned char* data, std::size_t size, std::size_t& got) {
            return in.read_at(offset, data, size, got);
        },
        true);
}

} // namespace kanjiscan
