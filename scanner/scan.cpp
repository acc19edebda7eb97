#include "scan.h"

#include <bit>
#include <cstring>

#include "file_io.h"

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

// The first position after `after` that holds `code` and is not yet seen.
std::uint16_t next_unseen(const scanner& sc, std::uint32_t code, int after)
{
    for (int p = after + 1; p <= kanji::kanji_count; ++p) {
        if (kanji::kanji_code(p) == code && !sc.seen[static_cast<std::size_t>(p - 1)])
            return static_cast<std::uint16_t>(p);
    }
    return 0;
}

// Looks one pair up and records its position if it has an unseen one.
// A CR LF pair needs no test of its own: no table code holds 0x0D or
// 0x0A, so next[] is always 0 there and the pair passes without effect.
inline void take_pair(scanner& sc, std::size_t index)
{
    const std::uint16_t p = sc.next[index];
    if (p == 0)
        return;
    sc.seen[p - 1u] = true;
    sc.recorded.push_back(p);
    sc.next[index] = next_unseen(sc, kanji::kanji_code(p), p);
}

// Completes a pair whose first byte ended the previous block; returns the
// offset in this block where the next pair starts.
std::size_t take_carry(scanner& sc, const unsigned char* data, std::size_t size)
{
    if (sc.carry < 0 || size == 0)
        return 0;
    take_pair(sc, index_of(static_cast<unsigned char>(sc.carry), data[0]));
    sc.carry = -1;
    return 1;
}

// Takes the pairs from offset i on one at a time; an odd last byte is carried.
void take_pairs(scanner& sc, const unsigned char* data, std::size_t i, std::size_t size)
{
    for (; i + 2 <= size; i += 2)
        take_pair(sc, index_of(data[i], data[i + 1]));
    if (i < size)
        sc.carry = data[i];
}

} // namespace

void scan_start(scanner& sc)
{
    sc.seen.fill(false);
    sc.next.fill(0);
    sc.recorded.clear();
    sc.carry = -1;
    // Walk backwards so that each code keeps its lowest position.
    for (int p = kanji::kanji_count; p >= 1; --p)
        sc.next[index_of(kanji::lead_byte(p), kanji::trail_byte(p))] = static_cast<std::uint16_t>(p);
}

void scan_block_scalar(scanner& sc, const unsigned char* data, std::size_t size)
{
    take_pairs(sc, data, take_carry(sc, data, size), size);
}

void scan_block(scanner& sc, const unsigned char* data, std::size_t size)
{
    std::size_t i = take_carry(sc, data, size);
    // Eight pairs a step: two 8-byte loads give eight 16-bit indexes and one
    // branch tests all eight. Nearly every pair misses (kana, punctuation,
    // kanji already seen), so the loop runs at the speed of the table loads.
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
                take_pair(sc, index_of(data[k], data[k + 1]));
        }
    }
    take_pairs(sc, data, i, size);
}

std::string list_text(const std::vector<std::uint16_t>& positions)
{
    std::string out = std::to_string(positions.size()) + "\r\n";
    for (const std::uint16_t p : positions)
        out.append(std::to_string(p)).append("\r\n");
    return out;
}

std::string scan_file(const std::string& path, scanner& sc)
{
    scan_start(sc);
    return kanjiio::read_blocks(path, [&sc](const unsigned char* data, std::size_t size) {
        scan_block(sc, data, size);
        return true;
    });
}

} // namespace kanjiscan
