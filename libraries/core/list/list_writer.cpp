/*
 * Writes the positions unchecked, in one string: 5 and 12 give "2\r\n5\r\n12\r\n".
 */
#include "list/list_writer.h"

namespace kanji::list {

std::string list_text(const std::vector<std::uint16_t>& positions)
{
    std::string out = std::to_string(positions.size()) + "\r\n";
    for (const std::uint16_t p : positions)
        out.append(std::to_string(p)).append("\r\n");
    return out;
}

} // namespace kanji::list
