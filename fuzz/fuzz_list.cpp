// Arbitrary bytes as a list file give either the error or positions that all
// lie in 1..1945 and that the file can hold; cut into two blocks anywhere,
// they read the same as whole.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "list/list_reader.h"
#include "table/kanji_table.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::vector<std::uint16_t> positions;
    const std::string reason = kanji::list::parse_list(text, positions);
    if (reason.empty()) {
        // Each number needs a digit and all but the last a separator.
        if (positions.size() > (size + 1) / 2)
            std::abort();
        for (const auto p : positions) {
            if (p < 1 || p > kanji::table::kanji_count)
                std::abort();
        }
    }
    const std::size_t cut = size == 0 ? 0 : data[0] % (size + 1);
    kanji::list::list_reader reader;
    if (reader.feed(data, cut))
        reader.feed(data + cut, size - cut);
    if (reader.finish() != reason || reader.positions != positions)
        std::abort();
    return 0;
}
