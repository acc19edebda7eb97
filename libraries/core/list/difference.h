// The kanji of a text that a learner does not know yet: the positions of the
// text's list whose kanji is not among those of the known list. A kanji is
// known by its character, not its position, so 暦 (480 and 1534) is known
// when either of its positions is.
#pragma once

#include <cstdint>
#include <vector>

namespace kanji::list {

// In the text's order. A position the text lists twice, which a scan never
// writes, is kept once, so that the result is a list as the scanner writes
// one.
std::vector<std::uint16_t> new_positions(const std::vector<std::uint16_t>& text,
                                         const std::vector<std::uint16_t>& known);

} // namespace kanji::list
