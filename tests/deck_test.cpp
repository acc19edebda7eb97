// The parts of Anki's package that the package's reader in tests/model
// does not see on its own: KANJIDIC's facts as the parser keeps them, the
// readings' okurigana and affix marks, and the checksum's digest against
// the standard's test vectors.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kanjidic.h"
#include "readings.h"
#include "sha1.h"
#include "system_code.h"

namespace {

std::string euc(const char* utf8)
{
    // The kana of the tests in EUC-JP: hiragana U+3041.. at 0xA4 0xA1..,
    // katakana U+30A1.. at 0xA5 0xA1.., ASCII as it is.
    std::string out;
    const std::string s(utf8);
    for (std::size_t i = 0; i < s.size();) {
        const auto b = static_cast<unsigned char>(s[i]);
        if (b < 0x80) {
            out += s[i++];
            continue;
        }
        const unsigned u = (b & 0x0F) << 12 | (static_cast<unsigned char>(s[i + 1]) & 0x3F) << 6 |
                           (static_cast<unsigned char>(s[i + 2]) & 0x3F);
        i += 3;
        const bool katakana = u >= 0x30A1;
        out += static_cast<char>(katakana ? 0xA5 : 0xA4);
        out += static_cast<char>(0xA1 + (u - (katakana ? 0x30A1 : 0x3041)));
    }
    return out;
}

TEST(DeckReadings, OkuriganaInParenthesesAffixMarksKept)
{
    kanjiprep::system_decoder decoder;
    ASSERT_EQ(decoder.open(), "");
    const std::vector<std::pair<const char*, const char*>> cases = {
        {"ひと.つ", "ひと(つ)"}, {"-どき", "-どき"}, {"ひと-", "ひと-"},
        {"あ.がる", "あ(がる)"}, {"イチ", "イチ"},   {"", ""},
    };
    for (const auto& [reading, shown] : cases)
        EXPECT_EQ(kanjideck::reading_text(euc(reading), decoder), shown) << reading;
    EXPECT_EQ(kanjideck::readings_text({euc("イチ"), euc("イツ")}, decoder), "イチ、イツ");
    EXPECT_EQ(kanjideck::readings_text({}, decoder), "");
}

TEST(DeckReadings, KanjidicFactsTheFirstOfEach)
{
    // 亜 (JIS 3021): a second S is a common miscount; fields of other
    // letters and the name readings after T1 are no facts.
    const std::string a = "\xB0\xA1";
    std::uint32_t code = 0;
    kanjidict::entry e;
    ASSERT_TRUE(kanjidict::parse_line(
        a + euc(" 3021 U4e9c B1 G8 S7 S8 XJ05033 F1509 J1 N43 SP3 ア つ.ぐ T1 S9 {Asia}"), code, e));
    EXPECT_EQ(e.strokes, "7");
    EXPECT_EQ(e.grade, "8");
    EXPECT_EQ(e.jlpt, "1");
    EXPECT_EQ(e.frequency, "1509");
    EXPECT_EQ(e.on.size(), 1u);
    EXPECT_EQ(e.kun.size(), 1u);

    ASSERT_TRUE(kanjidict::parse_line(a + euc(" 3021 B1 ア"), code, e));
    EXPECT_EQ(e.strokes + e.grade + e.jlpt + e.frequency, "");
}

TEST(DeckChecksum, Sha1TestVectors)
{
    const auto hex = [](const std::array<std::uint8_t, 20>& d) {
        std::string out;
        for (const auto b : d) {
            static constexpr char digits[] = "0123456789abcdef";
            out += digits[b >> 4];
            out += digits[b & 0xF];
        }
        return out;
    };
    EXPECT_EQ(hex(kanjideck::sha1("abc")), "a9993e364706816aba3e25717850c26c9cd0d89d");
    EXPECT_EQ(hex(kanjideck::sha1("")), "da39a3ee5e6b4b0d3255bfef95601890afd80709");
    EXPECT_EQ(hex(kanjideck::sha1("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq")),
              "84983e441c3bd26ebaae4aa1f95129e5e54670f1");
    EXPECT_EQ(hex(kanjideck::sha1(std::string(1000000, 'a'))), "34aa973cd4c4daa4f61eeb2bdbad27316534016f");
}

} // namespace
