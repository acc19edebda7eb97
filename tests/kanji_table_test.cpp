// Derives the table independently: the characters, as UTF-8 text in the
// test data, encoded to Shift_JIS by iconv(3), must give the codes in order.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "model/recode.h"
#include "model/table_text.h"
#include "table/kanji_table.h"

namespace {

using kanjitest::table_characters_utf8;

std::string to_shift_jis(std::string utf8)
{
    return kanjitest::from_utf8("SHIFT_JIS", std::move(utf8));
}

TEST(KanjiTable, EncodingTheCharactersGivesTheCodesInOrder)
{
    const std::string sjis = to_shift_jis(table_characters_utf8());
    ASSERT_EQ(sjis.size(), 2u * kanji::table::kanji_count);
    for (int p = 1; p <= kanji::table::kanji_count; ++p) {
        const auto lead = static_cast<unsigned char>(sjis[2u * (p - 1)]);
        const auto trail = static_cast<unsigned char>(sjis[2u * (p - 1) + 1]);
        ASSERT_EQ(kanji::table::kanji_code(p), lead * 256u + trail) << "position " << p;
        ASSERT_EQ(kanji::table::lead_byte(p), lead);
        ASSERT_EQ(kanji::table::trail_byte(p), trail);
    }
}

// The characters printed beside the codes in the table's source are what a
// reader checks; they must say the same as the codes.
TEST(KanjiTable, SourceCommentsMatchTheirCodes)
{
    std::ifstream in(KANJI_SOURCE_DIR "/libraries/core/table/kanji_table.cpp", std::ios::binary);
    ASSERT_TRUE(in) << "cannot open the table source";
    std::string line;
    int rows = 0;
    while (std::getline(in, line)) {
        const auto comment = line.find("// ");
        if (line.rfind("    0x", 0) != 0 || comment == std::string::npos)
            continue;
        std::istringstream codes(line.substr(0, comment));
        std::string sjis;
        std::string code;
        while (codes >> code) {
            const unsigned value = std::stoul(code, nullptr, 16);
            sjis += static_cast<char>(value >> 8);
            sjis += static_cast<char>(value & 0xFF);
        }
        std::istringstream note(line.substr(comment + 3));
        int first = 0;
        std::string characters;
        note >> first >> characters;
        EXPECT_EQ(first, rows * 10 + 1) << line;
        EXPECT_EQ(to_shift_jis(characters), sjis) << line;
        ++rows;
    }
    EXPECT_EQ(rows, 195);
}

TEST(KanjiTable, CheckRows)
{
    const struct {
        int position;
        std::uint32_t code;
    } rows[] = {{1, 0x906C},    {5, 0x93FA},    {25, 0x967B},   {480, 0x97EF},
                {1299, 0x9872}, {1534, 0x97EF}, {1616, 0x889F}, {1945, 0x94C8}};
    for (const auto& row : rows)
        EXPECT_EQ(kanji::table::kanji_code(row.position), row.code) << "position " << row.position;
    std::uint32_t low = 0xFFFF;
    std::uint32_t high = 0;
    for (const auto code : kanji::table::kanji_table) {
        low = std::min(low, code);
        high = std::max(high, code);
    }
    EXPECT_EQ(low, 0x889Fu);
    EXPECT_EQ(high, 0x9872u);
}

} // namespace
