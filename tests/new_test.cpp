#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "list/difference.h"
#include "model/table_text.h"
#include "table/kanji_table.h"

namespace {

// Whichever position names a known kanji, every position holding the same
// character (by the test data, not by the table's codes) leaves the text,
// and all others stay in the text's order.
TEST(NewPositions, AKanjiIsKnownByItsCharacter)
{
    const std::vector<std::string> chars = kanjitest::table_characters();
    ASSERT_EQ(chars.size(), static_cast<std::size_t>(kanji::table::kanji_count));
    std::vector<std::uint16_t> every;
    for (int p = kanji::table::kanji_count; p >= 1; --p)
        every.push_back(static_cast<std::uint16_t>(p));
    for (int p = 1; p <= kanji::table::kanji_count; ++p) {
        std::vector<std::uint16_t> expected;
        for (const std::uint16_t q : every) {
            if (chars[q - 1] != chars[static_cast<std::size_t>(p - 1)])
                expected.push_back(q);
        }
        ASSERT_EQ(kanji::list::new_positions(every, {static_cast<std::uint16_t>(p)}), expected)
            << "position " << p;
    }
}

} // namespace
