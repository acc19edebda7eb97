// The dictionary builder's parts: the JIS to Shift_JIS arithmetic, the
// romaji of readings, KANJIDIC lines written for these tests, and the
// records with their 255-byte lines and the user's own lines.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hun/hun.h"
#include "hun_build/records.h"
#include "hun_build/romaji.h"
#include "kanjidic_file/kanjidic.h"
#include "model/recode.h"

namespace {

using namespace std::string_literals;

// Test text is written in UTF-8 and given to the code in KANJIDIC's EUC-JP.
std::string euc(std::string utf8)
{
    return kanjitest::from_utf8("EUC-JP", std::move(utf8));
}

TEST(Dict, JisToShiftJis)
{
    const struct {
        std::uint32_t jis, sjis;
    } cases[] = {
        {0x3F4D, 0x906C},                   // 人, odd row, cell below 0x60
        {0x3021, 0x889F},                   // 亜, even row
        {0x3B6E, 0x8E8E},                   // 試, odd row, cell from 0x60 on
        {0x5E21, 0x9F9F},                   // 沺, the last row below 0xE0 leads
        {0x5F21, 0xE040},                   // 漾, the first row with an 0xE0 lead
        {0x7E7E, 0xEFFC}, {0x2121, 0x8140}, // the ideographic space
        {0x2020, 0},      {0x7F21, 0},      {0x217F, 0}, {0x10000, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(kanji::kanjidic_file::jis_to_sjis(c.jis), c.sjis) << std::hex << c.jis;
}

TEST(Dict, Romaji)
{
    const struct {
        const char* reading;
        bool capitals;
        const char* expected;
    } cases[] = {
        {"ジン", true, "JIN"},
        {"ひと", false, "hito"},
        {"ひと.つ", false, "hito(tsu)"},
        {"ひと-", false, "hito-"},
        {"-り", false, "-ri"},
        {"あ.がる-", false, "a(garu)-"},
        {"しちじつふ", false, "shichijitsufu"},
        {"ぢづを", false, "jizuwo"},
        {"コウ", true, "KOU"},
        {"じゅう", false, "juu"},
        {"ダース", true, "DAASU"},
        {"ー", true, ""},
        {"がっこう", false, "gakkou"},
        {"まっちゃ", false, "matcha"},
        {"かっ", false, "katsu"},
        {"しゃしゅしょ", false, "shashusho"},
        {"ちゃじょ", false, "chajo"},
        {"きょりゃくにゅ", false, "kyoryakunyu"},
        {"しんあい", false, "shin'ai"},
        {"きんよう", false, "kin'you"},
        {"ほんや", false, "hon'ya"},
        {"ほんの", false, "honno"},
        {"おん.", false, "on()"},
        {"ティファ", true, "TIFA"},
        {"ウィシェ", true, "WISHE"},
        {"ゐゑ", false, "ie"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(kanji::hun_build::romaji(euc(c.reading), c.capitals), c.expected) << c.reading;
    // Bytes that are not kana, '.' or '-' are dropped.
    EXPECT_EQ(kanji::hun_build::romaji("x"s + euc("か") + "\xA4" + "\x01", false), "ka");
    EXPECT_EQ(kanji::hun_build::romaji("\xA4\xFE\xA2\xA2", false), "");
}

TEST(Dict, ParseLine)
{
    std::uint32_t code = 0;
    kanji::kanjidic_file::entry e;
    ASSERT_TRUE(kanji::kanjidic_file::parse_line(
        euc("人 3F4D U4eba B9 Yren2 Win ジン ニン ひと -り T1 じ と {person} {one's}"), code, e));
    EXPECT_EQ(code, 0x906Cu);
    EXPECT_EQ(e.on, (std::vector<std::string>{euc("ジン"), euc("ニン")}));
    EXPECT_EQ(e.kun, (std::vector<std::string>{euc("ひと"), euc("-り")}));
    EXPECT_EQ(e.meanings, (std::vector<std::string>{"person", "one's"}));

    ASSERT_TRUE(kanji::kanjidic_file::parse_line(
        euc("一 306C B1 イチ {one} T2 かず {with spaces and, commas} ひと.つ"), code, e));
    EXPECT_EQ(code, 0x88EAu);
    EXPECT_EQ(e.kun, std::vector<std::string>{}) << "readings after T2 are name readings";
    EXPECT_EQ(e.meanings, (std::vector<std::string>{"one", "with spaces and, commas"}));

    ASSERT_TRUE(kanji::kanjidic_file::parse_line(euc("人 3F4D"), code, e));
    EXPECT_TRUE(e.on.empty() && e.kun.empty() && e.meanings.empty());
    EXPECT_EQ(kanji::hun_build::record_lines(e), (std::vector<std::string>{"-", "-", "-"}));

    // A meaning keeps only printable ASCII, so nothing in it can end a line.
    ASSERT_TRUE(kanji::kanjidic_file::parse_line(euc("人 3F4D {a\x1A") + "\r\x80\xFF" + "b}", code, e));
    EXPECT_EQ(e.meanings, std::vector<std::string>{"ab"});

    const std::string malformed[] = {
        "",
        "# KANJIDIC comment line",
        euc("人 3F4E ジン"),  // the code is not the kanji's
        euc("人 3F4"),        // too short
        euc("人 3F4DX ジン"), // no space after the code
        euc("人 3G4D ジン"),  // not hex
        euc("人3F4D ジン"),   // no space after the kanji
        euc("人 3F4D {open"), // a meaning without its brace
        "AB 4142 x",          // not EUC-JP
    };
    for (const std::string& line : malformed)
        EXPECT_FALSE(kanji::kanjidic_file::parse_line(line, code, e)) << line;
}

TEST(Dict, ReaderKeepsTheFirstEntryOfEachTableKanjiAndSkipsMalformedLines)
{
    const std::string text = "# comment\n" + euc("人 3F4D ジン {person}\r\n") + "garbage\n" +
                             euc("人 3F4D ニン {second}\n") + euc("暦 4E71 レキ こよみ {calendar}\n") +
                             euc("唖 3022 ア {mute}\n") + euc("一 306C イチ {one}");
    const auto dic = kanji::kanjidic_file::parse_kanjidic(text);
    EXPECT_EQ(dic.lacking(), kanji::table::kanji_count - 4);
    EXPECT_EQ(dic.entries[0].meanings, std::vector<std::string>{"person"});
    EXPECT_EQ(dic.entries[1].meanings, std::vector<std::string>{"one"}) << "a last line without LF counts";
    for (const int p : {480, 1534}) {
        EXPECT_TRUE(dic.entries[p - 1].found) << p;
        EXPECT_EQ(dic.entries[p - 1].kun, std::vector<std::string>{euc("こよみ")}) << p;
    }
    EXPECT_FALSE(dic.entries[2].found);
    EXPECT_EQ(
        kanji::kanjidic_file::parse_kanjidic(std::string(100000, 'x') + "\n" + euc("人 3F4D")).lacking(),
        kanji::table::kanji_count - 1);
    EXPECT_EQ(kanji::kanjidic_file::parse_kanjidic("").lacking(), kanji::table::kanji_count);
}

TEST(Dict, JoinItemsEndsAtTheLastWholeItemThatFits)
{
    EXPECT_EQ(kanji::hun_build::join_items({}), "");
    EXPECT_EQ(kanji::hun_build::join_items({"a", "", "b"}), "a, b");
    const std::string i100(100, 'x');
    const std::string i51(51, 'y');
    // 100 + 2 + 100 + 2 + 51 = 255 fits exactly; one byte more does not.
    EXPECT_EQ(kanji::hun_build::join_items({i100, i100, i51}), i100 + ", " + i100 + ", " + i51);
    EXPECT_EQ(kanji::hun_build::join_items({i100, i100, i51 + "z", "q"}), i100 + ", " + i100);
    EXPECT_EQ(kanji::hun_build::join_items({std::string(300, 'w'), "q"}), std::string(255, 'w'));
}

TEST(Dict, RecordsAndOwnLines)
{
    std::uint32_t code = 0;
    kanji::kanjidic_file::entry e;
    ASSERT_TRUE(kanji::kanjidic_file::parse_line(
        euc("一 306C イチ イツ ひと- ひと.つ T1 かず {one} {one radical (no.1)}"), code, e));
    EXPECT_EQ(kanji::hun_build::record_lines(e),
              (std::vector<std::string>{"ICHI, ITSU", "hito-, hito(tsu)", "one, one radical (no.1)"}));

    kanji::kanjidic_file::kanjidic dic;
    dic.entries[0] = e;
    auto lines = kanji::hun_build::dictionary_lines(dic);
    ASSERT_EQ(lines.size(), kanji::hun::dictionary_lines);
    EXPECT_EQ(lines[0], "ICHI, ITSU");
    EXPECT_EQ(lines[3], "-") << "no entry, nothing to say";

    const auto own = kanji::hun::parse_dictionary("SAJAT\r\n\r\negy, \xE9n\r\n" + std::string(300, 'h') +
                                                  "\n\x1Aignored\n");
    kanji::hun_build::apply_own(lines, own);
    EXPECT_EQ(lines[0], "SAJAT");
    EXPECT_EQ(lines[1], "hito-, hito(tsu)") << "an empty own line leaves the generated one";
    EXPECT_EQ(lines[2], "egy, \xE9n");
    EXPECT_EQ(lines[3], std::string(255, 'h'));
    EXPECT_EQ(lines[4], "-");
    EXPECT_EQ(kanji::hun_build::hun_text({"a", "", "b"}), "a\r\n\r\nb\r\n");
}

} // namespace

// A line of kanji.hun as the cards and the progress page both show it, in
// UTF-8 by iconv's ISO-8859-2: a tab a space (the cards once made it one
// and the progress page dropped it), a byte Windows-1250 leaves undefined
// U+FFFD (which the page dropped), other control characters left out, and
// the line's text ending at its CR as the study page's does.
TEST(Dict, LineInUtf8)
{
    using kanjitest::from_utf8;
    struct {
        std::string line, utf8;
    } cases[] = {
        {"sz\xF5l\xF5", "sz\xC5\x91l\xC5\x91"},                  // ISO 8859-2's ő
        {"a\tb", "a b"},                                         // a tab
        {"a\x81" "b", "a\xEF\xBF\xBD" "b"},                      // undefined in Windows-1250
        {"a\x01\x7F" "b", "ab"},                                 // control characters
        {std::string("\x84hi\x94", 4), "\xE2\x80\x9Ehi\xE2\x80\x9D"}, // Windows-1250's quotes
        {"eszik  \rmore", "eszik"},                              // cut at the CR
    };
    for (const auto& c : cases)
        EXPECT_EQ(kanji::hun::line_utf8(c.line), c.utf8) << c.line;
    // The letters against iconv's own table.
    const std::string letters = "\xE1\xE9\xED\xF3\xF6\xF5\xFA\xFC\xFB\xC1\xC9\xCD\xD3\xD6\xD5\xDA\xDC\xDB";
    EXPECT_EQ(from_utf8("ISO-8859-2", kanji::hun::line_utf8(letters)), letters);
}
