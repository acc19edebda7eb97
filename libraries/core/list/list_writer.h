// The list file as kanjiscan and kanjinew write it: the count N, then the N
// positions, one decimal number a line with no sign and no leading zeros,
// every line ending in CR LF and nothing after the last line end. An empty
// list is the three bytes "0\r\n".
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kanji::list {

// The list file's bytes for these positions, in their order.
std::string list_text(const std::vector<std::uint16_t>& positions);

} // namespace kanji::list
