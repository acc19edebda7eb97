/*
 * Finds the raw deflate stream inside the font's gzip file, so that a package can take it over
 * without inflating it. open_stroke_font reads only the two ends of the file, and stroke_font_of
 * works out from them where the stream begins, how long it is, and its sum and size.
 */
#include "package/stroke_font.h"

#include <algorithm>

namespace kanji::package {

namespace {

std::uint32_t le32(std::string_view b, std::size_t at)
{
    return static_cast<std::uint32_t>(static_cast<unsigned char>(b[at])) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 1])) << 8 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 2])) << 16 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 3])) << 24;
}

// gzip's head (RFC 1952): ID1 ID2 CM FLG, MTIME, XFL, OS; the flags' parts
// after it; the tail: the CRC-32 and the size, modulo 2^32.
constexpr std::size_t head_size = 10;
constexpr std::size_t tail_size = 8;
constexpr unsigned char fhcrc = 0x02, fextra = 0x04, fname = 0x08, fcomment = 0x10, reserved = 0xE0;

} // namespace

std::string stroke_font_of(std::string_view head, std::uint64_t file_size, std::string_view tail,
                           stroke_font& out)
{
    const auto byte = [&](std::size_t at) { return static_cast<unsigned char>(head[at]); };
    // The lengths are tested first, because byte() reads head without a check.
    if (file_size < head_size + tail_size || head.size() < head_size || tail.size() != tail_size ||
        byte(0) != 0x1F || byte(1) != 0x8B)
        return "not a gzip file";
    const unsigned char flags = byte(3);
    if (byte(2) != 8 || (flags & reserved) != 0)
        return "a gzip file of an unknown method or flags";
    // The stream ends where the tail begins; the head's fields end before.
    const std::uint64_t end = file_size - tail_size;
    // Bounds the walk to what was read and to what lies before the tail.
    const std::size_t limit = static_cast<std::size_t>(std::min<std::uint64_t>(head.size(), end));
    std::size_t at = head_size;
    if (flags & fextra) {
        if (at + 2 > limit)
            return "a gzip file cut short";
        // Two length bytes, low one first, and then the data: 05 00 moves at from 10 to 17. It may
        // now lie past the limit, which the test after the fields catches.
        at += 2 + (byte(at) | std::size_t{byte(at + 1)} << 8);
    }
    // The name precedes the comment in the file, so this order matters.
    for (const unsigned char field : {fname, fcomment}) {
        if (flags & field) {
            while (at < limit && byte(at) != 0)
                ++at;
            // Steps over the closing zero; where none was found, at passes the limit and the file
            // is refused.
            ++at;
        }
    }
    if (flags & fhcrc)
        at += 2;
    if (at >= limit)
        return "a gzip file cut short";
    if (end - at > 0xFFFFFFFFu)
        return "a gzip file too large for a zip member";
    // Set only once the checks have passed, so a refusal leaves these members as they were.
    out.offset = at;
    out.length = static_cast<std::uint32_t>(end - at);
    out.crc = le32(tail, 0);
    out.size = le32(tail, 4);
    return {};
}

bool open_stroke_font(const std::string& path, stroke_font& out)
{
    if (path.empty() || !out.file.open(path).empty() || !out.file.regular())
        return false;
    const std::uint64_t size = out.file.size();
    std::string head(static_cast<std::size_t>(std::min<std::uint64_t>(size, gzip_head_room)), '\0');
    std::string tail(tail_size, '\0');
    std::size_t got_head = 0;
    std::size_t got_tail = 0;
    // The size is tested before it is used, since size - tail_size would wrap round for a file
    // under 8 bytes.
    if (size < tail_size ||
        !out.file.read_at(0, reinterpret_cast<unsigned char*>(head.data()), head.size(), got_head).empty() ||
        !out.file.read_at(size - tail_size, reinterpret_cast<unsigned char*>(tail.data()), tail_size, got_tail)
             .empty() ||
        got_head != head.size() || got_tail != tail_size)
        return false;
    return stroke_font_of(head, size, tail, out).empty();
}

} // namespace kanji::package
