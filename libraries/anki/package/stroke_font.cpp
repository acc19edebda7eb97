#include "package/stroke_font.h"

#include "fileio/read_blocks.h"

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

std::string stroke_font_of(std::string_view gzip, stroke_font& out)
{
    const auto byte = [&](std::size_t at) { return static_cast<unsigned char>(gzip[at]); };
    if (gzip.size() < head_size + tail_size || byte(0) != 0x1F || byte(1) != 0x8B)
        return "not a gzip file";
    const unsigned char flags = byte(3);
    if (byte(2) != 8 || (flags & reserved) != 0)
        return "a gzip file of an unknown method or flags";
    std::size_t at = head_size;
    const std::size_t end = gzip.size() - tail_size;
    if (flags & fextra) {
        if (at + 2 > end)
            return "a gzip file cut short";
        at += 2 + (byte(at) | std::size_t{byte(at + 1)} << 8);
    }
    for (const unsigned char field : {fname, fcomment}) {
        if (flags & field) {
            while (at < end && byte(at) != 0)
                ++at;
            ++at;
        }
    }
    if (flags & fhcrc)
        at += 2;
    if (at >= end)
        return "a gzip file cut short";
    out.deflated.assign(gzip.substr(at, end - at));
    out.crc = le32(gzip, end);
    out.size = le32(gzip, end + 4);
    return {};
}

std::string read_stroke_font(const std::string& path, stroke_font& out)
{
    std::string bytes;
    if (auto reason = kanji::fileio::read_whole(path, bytes); !reason.empty())
        return reason;
    return stroke_font_of(bytes, out);
}

found_stroke_font find_stroke_font(const std::string& path)
{
    found_stroke_font out;
    out.found = !path.empty() && read_stroke_font(path, out.font).empty();
    return out;
}

} // namespace kanji::package
