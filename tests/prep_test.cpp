// kanjiprep's library against iconv(3): the table's lines against code page
// 932, EUC-JP and ISO-2022-JP against glibc's own converters for every JIS
// X 0208 code, and the stream's independence of where blocks are cut.
#include <gtest/gtest.h>

#include <fstream>
#include <iconv.h>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "convert/prep_file.h"
#include "encodings/detect.h"
#include "encodings/forms.h"
#include "prepared.h"

namespace {

using kanji::encodings::encoding;

// The bytes iconv gives for text, or nothing where it fails.
std::optional<std::string> recode(const char* to, const char* from, std::string text)
{
    const iconv_t cd = iconv_open(to, from);
    EXPECT_NE(cd, reinterpret_cast<iconv_t>(-1)) << from << " to " << to;
    std::string out(text.size() * 4 + 16, '\0');
    char* in_ptr = text.data();
    std::size_t in_left = text.size();
    char* out_ptr = out.data();
    std::size_t out_left = out.size();
    const bool ok = iconv(cd, &in_ptr, &in_left, &out_ptr, &out_left) != static_cast<std::size_t>(-1) &&
                    iconv(cd, nullptr, nullptr, &out_ptr, &out_left) != static_cast<std::size_t>(-1);
    iconv_close(cd);
    if (!ok)
        return std::nullopt;
    out.resize(out.size() - out_left);
    return out;
}

std::uint32_t code_of(const std::string& cp932)
{
    return cp932.size() == 2
               ? static_cast<unsigned char>(cp932[0]) * 256u + static_cast<unsigned char>(cp932[1])
               : 0;
}

std::string utf8(std::uint32_t cp)
{
    return *recode("UTF-8", "UTF-32LE",
                   std::string{static_cast<char>(cp & 0xFF), static_cast<char>(cp >> 8 & 0xFF),
                               static_cast<char>(cp >> 16), '\0'});
}

std::uint32_t first_code_point(const std::string& utf8_text)
{
    const std::string u32 = *recode("UTF-32LE", "UTF-8", utf8_text);
    const auto b = [&](int i) { return static_cast<std::uint32_t>(static_cast<unsigned char>(u32[i])); };
    return b(0) | b(1) << 8 | b(2) << 16;
}

using prep_testing::prepare;
using prep_testing::prepared;

bool is_one_character(const std::string& w)
{
    const auto b = static_cast<unsigned char>(w[0]);
    const std::size_t length = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
    return w.size() == length;
}

// Each line of the table's source: its codes, and the characters its comment
// shows them for.
struct source_line {
    std::vector<std::uint32_t> codes;
    std::vector<std::string> chars;
};

std::vector<source_line> table_lines(const std::string& array_name)
{
    std::ifstream in(KANJI_SOURCE_DIR "/libraries/text/encodings/forms.cpp", std::ios::binary);
    EXPECT_TRUE(in) << "cannot open the table's source";
    std::vector<source_line> lines;
    std::string line;
    bool inside = false;
    const std::regex hex("0x([0-9A-F]+)|\\b0\\b");
    while (std::getline(in, line)) {
        if (line.find(" " + array_name + " = ") != std::string::npos) {
            inside = true;
            continue;
        }
        if (!inside)
            continue;
        if (line.rfind("}", 0) == 0)
            break;
        const std::size_t comment = line.find("// ");
        source_line l;
        const std::string values = line.substr(0, comment);
        for (auto m = std::sregex_iterator(values.begin(), values.end(), hex); m != std::sregex_iterator();
             ++m)
            l.codes.push_back((*m)[1].matched ? static_cast<std::uint32_t>(std::stoul((*m)[1], nullptr, 16))
                                              : 0);
        // The characters are the comment's first words of one character
        // each; a name or a note follows them.
        std::istringstream words(line.substr(comment + 3));
        for (std::string w; words >> w && is_one_character(w);)
            l.chars.push_back(w);
        lines.push_back(l);
    }
    return lines;
}

std::uint32_t cp932(const std::string& utf8_char)
{
    return code_of(recode("CP932", "UTF-8", utf8_char).value_or(""));
}

TEST(PrepTable, FullWidthAsciiIsCodePage932sFullWidthForms)
{
    const auto lines = table_lines("full_width_ascii");
    ASSERT_EQ(lines.size(), kanji::encodings::full_width_ascii.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const char ascii = static_cast<char>(0x21 + i);
        ASSERT_EQ(lines[i].chars.size(), 2u) << i;
        EXPECT_EQ(lines[i].chars[0], std::string(1, ascii));
        EXPECT_EQ(lines[i].chars[1], utf8(0xFF01 + static_cast<std::uint32_t>(i)));
        EXPECT_EQ(lines[i].codes, std::vector<std::uint32_t>{kanji::encodings::full_width_ascii[i]}) << ascii;
        EXPECT_EQ(kanji::encodings::full_width_ascii[i], cp932(lines[i].chars[1])) << ascii;
    }
}

TEST(PrepTable, HalfWidthKanaLinesSayTheirCodes)
{
    const auto lines = table_lines("full_width_kana");
    ASSERT_EQ(lines.size(), kanji::encodings::full_width_kana.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
        ASSERT_EQ(lines[i].chars.size(), 2u) << i;
        EXPECT_EQ(lines[i].chars[0], utf8(0xFF61 + static_cast<std::uint32_t>(i)));
        EXPECT_EQ(lines[i].codes, std::vector<std::uint32_t>{kanji::encodings::full_width_kana[i]});
        EXPECT_EQ(kanji::encodings::full_width_kana[i], cp932(lines[i].chars[1])) << lines[i].chars[0];
    }
}

TEST(PrepTable, VoicedKanaLinesSayTheirCodes)
{
    const auto lines = table_lines("voiced_kana_forms");
    ASSERT_EQ(lines.size(), kanji::encodings::voiced_kana_forms.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const auto& k = kanji::encodings::voiced_kana_forms[i];
        const std::vector<std::uint32_t> codes{k.base, k.voiced, k.semi_voiced};
        EXPECT_EQ(lines[i].codes, codes);
        std::vector<std::uint32_t> named;
        for (const auto& c : lines[i].chars)
            named.push_back(cp932(c));
        std::vector<std::uint32_t> given;
        for (const auto c : codes) {
            if (c != 0)
                given.push_back(c);
        }
        EXPECT_EQ(named, given) << lines[i].chars[0];
    }
}

TEST(PrepTable, DifferingFormsLinesSayTheirCharactersAndCodes)
{
    const auto lines = table_lines("differing_forms");
    ASSERT_EQ(lines.size(), kanji::encodings::differing_forms.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const auto& f = kanji::encodings::differing_forms[i];
        ASSERT_EQ(lines[i].chars.size(), 2u) << i;
        EXPECT_EQ(lines[i].codes, (std::vector<std::uint32_t>{f.unicode, f.code}));
        EXPECT_EQ(first_code_point(lines[i].chars[0]), f.unicode);
        // The code is code page 932's for the form named beside it; glibc's
        // SHIFT_JIS, where it knows the character, agrees.
        EXPECT_EQ(f.code, cp932(lines[i].chars[1])) << lines[i].chars[0];
        if (auto jis = recode("SHIFT_JIS", "UTF-8", lines[i].chars[0]); jis && jis->size() == 2) {
            EXPECT_EQ(code_of(*jis), f.code) << lines[i].chars[0];
        }
    }
}

// Every JIS X 0208 code in EUC-JP and in ISO-2022-JP reaches the code that
// glibc's converters give it in code page 932.
TEST(PrepConvert, EveryJisCodeAsGlibcConvertsIt)
{
    int compared = 0;
    for (unsigned row = 0x21; row <= 0x7E; ++row) {
        for (unsigned cell = 0x21; cell <= 0x7E; ++cell) {
            const std::string euc{static_cast<char>(row | 0x80), static_cast<char>(cell | 0x80)};
            const std::string iso =
                "\x1B$B" + std::string{static_cast<char>(row), static_cast<char>(cell)} + "\x1B(B";
            const auto expected = recode("CP932", "EUC-JP", euc);
            if (!expected || expected->size() != 2)
                continue; // a code JIS X 0208 leaves unassigned
            ++compared;
            EXPECT_EQ(prepare(euc, encoding::euc_jp).out, *expected) << std::hex << row << cell;
            EXPECT_EQ(prepare(iso, encoding::iso_2022_jp).out, *expected) << std::hex << row << cell;
            ASSERT_EQ(recode("CP932", "ISO-2022-JP", iso), expected);
        }
    }
    EXPECT_GT(compared, 6800);
}

TEST(PrepConvert, ShiftJisDoubleByteCharactersPassUnchanged)
{
    std::string all;
    for (unsigned lead = 0x81; lead <= 0xFC; ++lead) {
        if (lead > 0x9F && lead < 0xE0)
            continue;
        for (unsigned trail = 0x40; trail <= 0xFC; ++trail) {
            if (trail != 0x7F)
                all += {static_cast<char>(lead), static_cast<char>(trail)};
        }
    }
    const prepared r = prepare(all, encoding::shift_jis);
    EXPECT_EQ(r.out, all);
    EXPECT_EQ(r.invalid.count + r.unholdable.count, 0u);
}

TEST(PrepDetect, TheOpening)
{
    using v = kanji::encodings::opening_verdict;
    const std::string utf16le_text = std::string("a\0\n\0", 4);
    // 一 (U+4E00) puts its NUL on the other parity; the line ends still agree.
    const std::string le_with_u4e00 = std::string("\x00\x4E"
                                                  "a\0\n\0",
                                                  6);
    const std::string be_with_u4e00 = std::string("\x4E\x00\0a\0\n", 6);
    struct opening_case {
        const char* name;
        std::string first;
        bool whole;
        bool given_utf16;
        v::kind_t kind;
        encoding e;
    } cases[] = {
        {"UTF-8 mark", "\xEF\xBB\xBF\x82\xA0", false, false, v::decided, encoding::utf8},
        {"UTF-16LE mark", "\xFF\xFE", false, false, v::decided, encoding::utf16le},
        {"UTF-16BE mark", "\xFE\xFF", false, false, v::decided, encoding::utf16be},
        {"a mark's start waits", "\xEF\xBB", false, false, v::wait, encoding::utf8},
        {"no mark waits for the whole MiB", "abc", false, false, v::wait, encoding::utf8},
        {"NULs at odd offsets", utf16le_text, true, false, v::decided, encoding::utf16le},
        {"NULs at even offsets", std::string("\0a\0\n", 4), true, false, v::decided, encoding::utf16be},
        {"one stray NUL decides", std::string("\x82\xA0\x00", 3), true, false, v::decided, encoding::utf16be},
        {"NULs on both, line ends little-endian", le_with_u4e00, true, false, v::decided, encoding::utf16le},
        {"NULs on both, line ends big-endian", be_with_u4e00, true, false, v::decided, encoding::utf16be},
        {"NULs on both, no line end", std::string("a\0\0b", 4), true, false, v::stretch, encoding::utf8},
        {"no NUL", "\x82\xA0\n", true, false, v::stretch, encoding::utf8},
        {"a NUL past the first MiB does not count", std::string(kanji::encodings::detect_window, 'a') + '\0',
         true, false, v::stretch, encoding::utf8},
        {"named UTF-16 with a big-endian mark", "\xFE\xFF\0a", false, true, v::decided, encoding::utf16be},
        {"named UTF-16 without a mark", std::string("\0a", 2), false, true, v::decided, encoding::utf16le},
        {"named UTF-16, one byte", "a", false, true, v::wait, encoding::utf8},
        {"named UTF-16, one byte and the end", "a", true, true, v::decided, encoding::utf16le},
    };
    for (const auto& c : cases) {
        const v got = kanji::encodings::detect_opening(c.first, c.whole, c.given_utf16);
        EXPECT_EQ(got.kind, c.kind) << c.name;
        if (c.kind == v::decided) {
            EXPECT_EQ(got.e, c.e) << c.name;
        }
    }
}

TEST(PrepDetect, TheStretch)
{
    const std::string window(kanji::encodings::detect_window - 2, 'a');
    const std::string sjis_a = "\x82\xA0";     // あ
    const std::string euc_a = "\xA4\xA2";      // あ
    const std::string utf8_a = "\xE3\x81\x82"; // あ
    struct detect_case {
        const char* name;
        std::string stretch;
        encoding expected;
    } cases[] = {
        {"a byte order mark not at the start", "\xEF\xBB\xBF" + sjis_a, encoding::shift_jis},
        {"ESC $ B", "\x1B$B$\"\x1B(B", encoding::iso_2022_jp},
        {"ESC $ @", "\x1B$@$\"", encoding::iso_2022_jp},
        {"ESC ( J", "\x1B(J\\", encoding::iso_2022_jp},
        {"an escape sequence among 8-bit bytes", "\x1B$B" + utf8_a, encoding::utf8},
        {"a stray ESC",
         "\x1B"
         "abc",
         encoding::utf8},
        {"UTF-8", utf8_a, encoding::utf8},
        {"UTF-8 cut by the stretch's end", utf8_a + utf8_a.substr(0, 2), encoding::utf8},
        {"UTF-8 after eight ASCII bytes", "abcdefgh" + utf8_a, encoding::utf8},
        {"an overlong three-byte form", utf8_a + "\xE0\x80\xAF", encoding::shift_jis},
        {"a surrogate written in UTF-8", utf8_a + "\xED\xA0\x80", encoding::shift_jis},
        {"a three-byte start cut short", utf8_a + "\xE3\x81" + "abc", encoding::shift_jis},
        {"EUC-JP", euc_a + euc_a, encoding::euc_jp},
        {"EUC-JP half-width katakana", "\x8E\xB1", encoding::euc_jp},
        {"Shift_JIS", sjis_a, encoding::shift_jis},
        {"Shift_JIS half-width katakana", "\xB1\xB2\xB3\r\n", encoding::shift_jis},
        {"the first byte past the window does not count", utf8_a + window.substr(1) + "\xFF", encoding::utf8},
        {"the window's last byte counts", utf8_a + window.substr(2) + "\xFF", encoding::shift_jis},
    };
    for (const auto& c : cases)
        EXPECT_EQ(kanji::encodings::detect(c.stretch), c.expected) << c.name;
}

TEST(PrepDetect, WhatIsNoText)
{
    const std::string sjis_a = "\x82\xA0"; // あ
    const auto times = [](const std::string& s, int n) {
        std::string out;
        while (n-- > 0)
            out += s;
        return out;
    };
    struct text_case {
        const char* name;
        std::string bytes;
        std::optional<encoding> given;
        std::string refused; // the reason, or empty for a text
    } cases[] = {
        {"empty", "", std::nullopt, ""},
        {"NULs on both parities, no line end", std::string("ab\0\0cd", 6), std::nullopt,
         "not a text (byte 3 is a NUL, which only UTF-16 holds, and its bytes are no UTF-16)"},
        {"UTF-16LE by its NULs", std::string("a\0b\0\n\0", 6), std::nullopt, ""},
        {"UTF-16LE by its NULs, private use and a lone surrogate",
         std::string("a\0\x01\xE0\x02\xE0\x01\xDCz\0", 10), std::nullopt,
         "not a text (read as UTF-16LE, as its NUL bytes suggest, 6 of its first 10 bytes are control "
         "characters "
         "or no character at all, the first at byte 3)"},
        {"UTF-16BE by its NULs, a pair and a kanji", std::string("\0a\xD8\x3D\xDE\x00\x4E\x00\0\n", 10),
         std::nullopt, ""},
        {"four stray controls in 64 bytes", std::string(60, 'a') + "\x01\x02\x03\x04", std::nullopt, ""},
        {"four stray controls and DEL in 63 bytes", std::string(59, 'a') + "\x01\x1C\x7F\x04", std::nullopt,
         "not a text (4 of its first 63 bytes are control characters, the first at byte 60)"},
        {"three in a short text: a text's flaws", "ab\x01\x02\x03", std::nullopt, ""},
        {"the controls a text holds", times("a\b_\t\n\v\f\r\x1A\x1B(B", 4), std::nullopt, ""},
        {"four bytes no encoding reads in 64", times(sjis_a, 30) + "\xFF\xFF\xFF\xFF", std::nullopt, ""},
        {"four in 60, after ASCII", "abc" + times(sjis_a, 28) + "\xFF\xFF\xFF\xFF", std::nullopt,
         "not a text (4 of 60 bytes are no character in UTF-8, EUC-JP or Shift_JIS, the first at byte 60)"},
        {"marked as UTF-16: the user's word", std::string("\xFF\xFE\0\0\0\0", 6), std::nullopt, ""},
        {"named: the user's word", std::string("a\0\0\x01\x02", 5), encoding::utf8, ""},
    };
    for (const auto& c : cases) {
        kanji::convert::preparer p(c.given);
        std::string out;
        const bool text =
            p.feed(reinterpret_cast<const unsigned char*>(c.bytes.data()), c.bytes.size(), out) &&
            p.finish(out);
        EXPECT_EQ(text, c.refused.empty()) << c.name;
        EXPECT_EQ(p.error(), c.refused) << c.name;
        if (!text) {
            EXPECT_EQ(out, "") << c.name << ": nothing goes out";
        }
    }
}

// The texts of the other encodings are the same UTF-8 text, so that a
// UTF-16 text's own rules (units, pairs, the NUL rule) are all it adds.
std::string utf16(const std::string& utf8_text, bool big_endian)
{
    return *recode(big_endian ? "UTF-16BE" : "UTF-16LE", "UTF-8", utf8_text);
}

// Every character of the first plane, a line each, in UTF-8 and in UTF-16
// of both byte orders: the same output, and for every character that
// kanjiprep's own table leaves to the system, glibc's CP932 code of it.
TEST(PrepConvert, EveryCharacterOfTheFirstPlaneAsCp932HasIt)
{
    std::string text;
    std::string expected;
    std::uint64_t lacking = 0;
    for (std::uint32_t c = 0xA0; c <= 0xFFFF; ++c) {
        if ((c >= 0xD800 && c < 0xE000) || c == 0x3099 || c == 0x309A || (c >= 0xFF01 && c <= 0xFF9F))
            continue; // no character, the marks, the full-width and half-width forms: tests of their own
        bool own = c == 0xAD || c == 0xFEFF || (c >= 0x2000 && c <= 0x200D) || c == 0x202F || c == 0x205F ||
                   c == 0x2060 || c == 0xA0;
        for (const auto& f : kanji::encodings::differing_forms)
            own |= f.unicode == c;
        if (own)
            continue;
        const std::string ch = utf8(c);
        text += ch + "\n";
        const std::string code = recode("CP932", "UTF-8", ch).value_or("");
        if (code.size() == 2 && static_cast<unsigned char>(code[0]) >= 0x81)
            expected += code;
        else
            ++lacking;
        expected += "\r\n";
    }
    const prepared r = prepare(text, encoding::utf8);
    EXPECT_EQ(r.out, expected);
    EXPECT_EQ(r.unholdable.count, lacking);
    EXPECT_EQ(r.invalid.count, 0u);
    for (const bool big : {false, true}) {
        const prepared r16 = prepare(utf16(text, big), big ? encoding::utf16be : encoding::utf16le);
        EXPECT_EQ(r16.out, expected) << big;
        EXPECT_EQ(r16.unholdable.count, lacking) << big;
    }
}

TEST(PrepConvert, WhatTheWarningsName)
{
    struct named_case {
        const char* name;
        std::string text;
        encoding given;
        kanji::convert::tally kanji::convert::converter::*kind;
        std::uint32_t value;
        unsigned char digits;
    } cases[] = {
        {"an emoji in UTF-8", "a\xF0\x9F\x98\x80", encoding::utf8, &kanji::convert::converter::unholdable,
         0x1F600, 0},
        {"an emoji in UTF-16", std::string("a\0\x3D\xD8\x00\xDE", 6), encoding::utf16le,
         &kanji::convert::converter::unholdable, 0x1F600, 0},
        {"an accent", "\xC3\xA9", encoding::utf8, &kanji::convert::converter::unholdable, 0xE9, 0},
        {"JIS X 0212 in EUC-JP", "\x8F\xB0\xA1", encoding::euc_jp, &kanji::convert::converter::unholdable,
         0x8FB0A1, 6},
        {"an invalid byte", "a\xFF", encoding::utf8, &kanji::convert::converter::invalid, 0xFF, 2},
        {"a cut sequence", "a\xE3\x81", encoding::utf8, &kanji::convert::converter::invalid, 0xE3, 2},
        {"a lone high surrogate, big-endian", std::string("\xD8\x00\x00a", 4), encoding::utf16be,
         &kanji::convert::converter::invalid, 0xD800, 4},
        {"a lone low surrogate", std::string("\x00\xDC", 2), encoding::utf16le,
         &kanji::convert::converter::invalid, 0xDC00, 4},
        {"a high surrogate at the end", std::string("a\0\x3D\xD8", 4), encoding::utf16le,
         &kanji::convert::converter::invalid, 0xD83D, 4},
        {"a cut last unit", std::string("a\0b", 3), encoding::utf16le, &kanji::convert::converter::invalid,
         'b', 2},
    };
    for (const auto& c : cases) {
        kanji::convert::preparer p(c.given);
        std::string out;
        EXPECT_TRUE(p.feed(reinterpret_cast<const unsigned char*>(c.text.data()), c.text.size(), out));
        EXPECT_TRUE(p.finish(out));
        const kanji::convert::tally& t = p.conversion().*c.kind;
        EXPECT_EQ(t.count, 1u) << c.name;
        EXPECT_EQ(t.value, c.value) << c.name;
        EXPECT_EQ(t.digits, c.digits) << c.name;
    }
}

// CR, LF and CR LF each end a line, once: the LF after a CR is the CR's own,
// whatever was dropped between them, and the next LF another line.
TEST(PrepConvert, LineEnds)
{
    const std::string a = "\x82\x81", b = "\x82\x82", end = "\r\n";
    const struct {
        const char* text;
        std::string out;
    } cases[] = {
        {"a\nb", a + end + b},         {"a\r\nb", a + end + b},         {"a\rb", a + end + b},
        {"a\r\x01\nb", a + end + b},   {"a\r\n\nb", a + end + end + b}, {"a\r\n\r\nb", a + end + end + b},
        {"a\n\rb", a + end + end + b}, {"a\r\rb", a + end + end + b},   {"a\n\nb", a + end + end + b},
    };
    for (const auto& c : cases) {
        for (const encoding e : {encoding::utf8, encoding::shift_jis, encoding::utf16le}) {
            const std::string text = e == encoding::utf16le ? utf16(c.text, false) : c.text;
            for (std::size_t block = 1; block <= text.size(); ++block)
                EXPECT_EQ(prepare(text, e, block).out, c.out) << c.text << ", blocks of " << block;
        }
    }
}

// Every encoding's text, cut into blocks of every size up to a few bytes
// more than the longest sequence, converts as it does in one block.
TEST(PrepConvert, BlocksCutAnywhereGiveTheSameOutput)
{
    const std::string utf8_text = "\xEF\xBB\xBF"
                                  "a\r\n\xE6\xBC\xA2\xEF\xBD\xB6\xEF\xBE\x9E\xE3\x81\x8B\xE3\x82\x99\r"
                                  "\xF0\x9F\x98\x80\xE3\x81\xFF\n\r\xEF\xBD\x9E\xC3";
    const std::string sjis_text = "a\xB6\xDE\x8A\xBF\r\r\n\x81\x20\xA0\xB3\xDE\x82";
    const std::string euc_text = "a\x8E\xB6\x8E\xDE\xB4\xC1\x8F\xB0\xA1\x8E\x41\r\n\xA4";
    const std::string iso_text = "a\x1B$B4A;z\x1B(J\\~\x1B(I6^\x1B$(D0!\x1B(Bx\x1B$\x1B(Q\x1B$B4";
    // A pair, a lone high surrogate, a lone low one, a kana and its mark, a
    // CR LF and a cut last unit.
    const std::string utf16_units = "\xFF\xFE"
                                    "a\0\r\0\n\0\x3D\xD8\x00\xDE\x3D\xD8"
                                    "b\0\x00\xDCK0\x99\x30\xA0\x00\x0B\x20"
                                    "c";
    std::string utf16be_text;
    for (std::size_t i = 0; i + 1 < utf16_units.size(); i += 2)
        utf16be_text += {utf16_units[i + 1], utf16_units[i]};
    const std::string utf16le_text = utf16_units;
    utf16be_text += 'c';
    struct block_case {
        const char* name;
        std::string text;
        std::optional<encoding> given;
    } cases[] = {
        {"UTF-8", utf8_text, encoding::utf8},
        {"Shift_JIS", sjis_text, encoding::shift_jis},
        {"EUC-JP", euc_text, encoding::euc_jp},
        {"ISO-2022-JP", iso_text, encoding::iso_2022_jp},
        {"a text decided after plain ASCII", "plain ASCII first\n" + utf8_text, std::nullopt},
        {"EUC-JP, decided", euc_text, std::nullopt},
        {"ISO-2022-JP, decided", iso_text, std::nullopt},
        {"UTF-16LE", utf16le_text, encoding::utf16le},
        {"UTF-16BE", utf16be_text, encoding::utf16be},
        {"UTF-16LE, decided by its NULs", utf16le_text.substr(2), std::nullopt},
        {"UTF-16, a mark deciding", utf16be_text, encoding::utf16},
    };
    for (const auto& c : cases) {
        const prepared whole = prepare(c.text, c.given);
        if (c.given) {
            EXPECT_GT(whole.invalid.count + whole.unholdable.count, 0u) << c.name;
        }
        for (std::size_t block = 1; block <= 9; ++block)
            EXPECT_TRUE(prepare(c.text, c.given, block) == whole) << c.name << ", blocks of " << block;
    }
}

} // namespace
