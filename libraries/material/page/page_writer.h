// The page: the head, one table row a listed position with the kanji and
// its record's three lines, each cleaned by `nonewline`, and the tail.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "hun/hun.h"

namespace kanji::page {

// `s`: the text of one dictionary line and its NUL terminator.
using line_buffer = std::array<unsigned char, kanji::hun::line_max + 1>;

// Cleans `s` in place: replaces the nine lowercase Hungarian accented vowels
// up to the first CR; at a CR the text ends and the spaces before it go.
void nonewline(line_buffer& s);

struct page_options {
    std::string title;
    std::optional<std::string> face;
};

// Receives the page piece by piece; returns an empty string or the reason
// writing failed, which stops the page.
using page_sink = std::function<std::string(std::string_view)>;

// Writes the head, one row a position and the tail.
std::string write_page(const page_options& options, const std::vector<std::uint16_t>& positions,
                       const kanji::hun::dictionary& dict, const page_sink& out);

// The whole page as one string.
std::string page_text(const page_options& options, const std::vector<std::uint16_t>& positions,
                      const kanji::hun::dictionary& dict);

} // namespace kanji::page
