// Arbitrary dictionary bytes and an arbitrary list of valid positions give a
// page with one row per position, no CR, no text cell longer than 255 bytes
// before escaping, and nothing from the dictionary left unescaped.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "hun/hun.h"
#include "page/page_writer.h"

namespace {

void check(bool ok)
{
    if (!ok)
        std::abort();
}

// The length a cell's text had before escaping; aborts on a raw markup byte
// or an ampersand that starts none of the four entities.
std::size_t unescaped_length(std::string_view cell)
{
    std::size_t length = 0;
    for (std::size_t i = 0; i < cell.size(); ++length) {
        check(cell[i] != '<' && cell[i] != '>' && cell[i] != '"');
        if (cell[i] != '&') {
            ++i;
            continue;
        }
        std::size_t entity = 0;
        for (const std::string_view e : {"&amp;", "&lt;", "&gt;", "&quot;"}) {
            if (cell.substr(i, e.size()) == e)
                entity = e.size();
        }
        check(entity != 0);
        i += entity;
    }
    return length;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2)
        return 0;
    // The first byte gives the number of positions, two bytes each.
    const std::size_t count = std::min<std::size_t>(data[0], (size - 1) / 2);
    std::vector<std::uint16_t> positions;
    for (std::size_t i = 0; i < count; ++i)
        positions.push_back(static_cast<std::uint16_t>(
            (data[1 + 2 * i] << 8 | data[2 + 2 * i]) % kanji::table::kanji_count + 1));
    const std::size_t used = 1 + 2 * count;
    const std::string_view bytes(reinterpret_cast<const char*>(data + used), size - used);

    const std::string page =
        kanji::page::page_text({"t", "f"}, positions, kanji::hun::parse_dictionary(bytes));
    check(page.find('\r') == std::string::npos);

    std::size_t rows = 0;
    for (std::size_t at = page.find("<TR>\n"); at != std::string::npos; at = page.find("<TR>\n", at + 1))
        ++rows;
    check(rows == positions.size());

    std::size_t cells = 0;
    for (const std::string_view open : {"<TD WIDTH=\"80\">", "<TD WIDTH=\"200\">", "<TD WIDTH=\"400\">"}) {
        for (std::size_t at = page.find(open); at != std::string::npos; at = page.find(open, at + 1)) {
            const std::size_t start = at + open.size();
            const std::size_t end = page.find("</TD>\n", start);
            check(end != std::string::npos);
            check(unescaped_length(std::string_view(page).substr(start, end - start)) <=
                  kanji::hun::line_max);
            ++cells;
        }
    }
    check(cells == 3 * positions.size());
    return 0;
}
