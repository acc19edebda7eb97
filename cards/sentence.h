// The sentence of a text where a kanji first appears, for the back of its
// card. The text is the scanner's input, read as it reads it: byte pairs
// from the first byte, a pair CR LF a line end. A sentence runs from just
// after the previous 。．！？ or line end to the next one, the mark kept
// and the line end not, with at most context_chars characters on each side
// of the kanji (a cut shown by …).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "system_code.h"

namespace kanjicards {

inline constexpr std::size_t context_chars = 40;
inline constexpr std::uint64_t not_in_text = UINT64_MAX;

// Where the character of each table position first appears, indexed by
// position - 1, from a scan's record: the offset of the pair that recorded
// the earliest of the positions holding that character, or not_in_text.
std::vector<std::uint64_t> first_offsets(const std::vector<std::uint16_t>& recorded,
                                         const std::vector<std::uint64_t>& offsets);

// Scans the text as kanjiscan does, for first_offsets.
std::vector<std::uint64_t> scan_offsets(std::string_view sjs);

// The sentence around the pair at offset (an even offset), in UTF-8 for an
// HTML field: full-width ASCII and U+3000 given back as ASCII and a space,
// spaces at the sentence's ends dropped, & < > " as entities, the kanji
// between <b> and </b>; a pair that is no character of code page 932 shows
// as U+FFFD.
std::string sentence_html(std::string_view sjs, std::uint64_t offset, kanjiprep::system_decoder& decoder);

} // namespace kanjicards
