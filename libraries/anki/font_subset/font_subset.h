// The cards' stroke-order font, made from the font Debian installs: the
// glyphs of the table's kanji alone, so that one file covers every kanji a
// card can show whatever the text, gzipped so that a package takes it as a
// member already deflated (package/stroke_font.h).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kanji::font_subset {

// The table's kanji as code points, each once (暦 has two positions), in
// ascending order; an empty list and the reason where the system cannot
// decode Shift_JIS.
std::string table_unicodes(std::vector<std::uint32_t>& out);

// The subset of the font's bytes that holds the glyphs of unicodes, in
// out; an empty string, or why not: a font HarfBuzz cannot read, one whose
// version is not the version the cards' media name stands for, one that
// lacks one of the characters. version is what the font's version string
// (name 5, "Version 4.003") must end in.
std::string subset(const std::string& font, const std::vector<std::uint32_t>& unicodes, std::string_view version,
                   std::string& out);

// bytes as a gzip file (RFC 1952) at zlib's best compression, with no name
// and no time in its head, so that the same font gives the same bytes.
std::string gzip_bytes(const std::string& bytes, std::string& out);

} // namespace kanji::font_subset
