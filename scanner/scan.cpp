#include "scan.h"

#include <cstring>

#include "file_io.h"

namespace kanjiscan {

namespace {

constexpr std::size_t code_of(unsigned char lead, unsigned char trail) { return std::size_t{lead} << 8 | trail; }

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
inline void take_pair(scanner& sc, std::size_t code)
{
    const std::uint16_t p = sc.next[code];
    if (p == 0)
        return;
    sc.seen[p - 1u] = true;
    sc.recorded.push_back(p);
    sc.next[code] = next_unseen(sc, static_cast<std::uint32_t>(code), p);
}

}  // namespace

void scan_start(scanner& sc)
{
    sc.seen.fill(false);
    sc.next.fill(0);
    sc.recorded.clear();
    sc.carry = -1;
    // Walk backwards so that each code keeps its lowest position.
    for (int p = kanji::kanji_count; p >= 1; --p)
        sc.next[kanji::kanji_code(p)] = static_cast<std::uint16_t>(p);
}

void scan_block(scanner& sc, const unsigned char* data, std::size_t size)
{
    std::size_t i = 0;
    if (sc.carry >= 0 && size > 0) {
        take_pair(sc, code_of(static_cast<unsigned char>(sc.carry), data[0]));
        sc.carry = -1;
        i = 1;
    }
    // Four pairs per step and one branch for all four: nearly every pair
    // misses, so the loop runs at the speed of the table loads.
    const std::uint16_t* next = sc.next.data();
    for (; i + 8 <= size; i += 8) {
        const unsigned char* b = data + i;
        const std::size_t c0 = code_of(b[0], b[1]);
        const std::size_t c1 = code_of(b[2], b[3]);
        const std::size_t c2 = code_of(b[4], b[5]);
        const std::size_t c3 = code_of(b[6], b[7]);
        if ((next[c0] | next[c1] | next[c2] | next[c3]) != 0) {
            // In order, since recording one pair changes what the next finds.
            take_pair(sc, c0);
            take_pair(sc, c1);
            take_pair(sc, c2);
            take_pair(sc, c3);
        }
    }
    for (; i + 2 <= size; i += 2)
        take_pair(sc, code_of(data[i], data[i + 1]));
    if (i < size)
        sc.carry = data[i];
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

}  // namespace kanjiscan
