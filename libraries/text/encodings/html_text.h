// Text from outside (dictionary lines, meanings, names, sentences) written
// into an HTML page or field: & < > " as entities, so that none of it can
// become markup or leave an attribute.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kanji::encodings {

enum html_extra : unsigned {
    plain = 0,
    // ' as well, for text in attributes quoted either way.
    apostrophe = 1,
    // [ and ] as well, for a field that Anki's furigana filter reads, where
    // any X[...] would become a reading.
    brackets = 2,
};

void append_html(std::string& out, std::string_view text, unsigned extra = plain);

// One character, given as its code point, as UTF-8 by the same rule.
void append_html(std::string& out, std::uint32_t unicode, unsigned extra = plain);

} // namespace kanji::encodings
