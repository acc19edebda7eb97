// kanjiprep's kernels, each one the build holds and the processor runs,
// against naive models written here, on random texts of every kind of
// character, unit and byte; and the converter with each level's kernels
// against the converter with none, in blocks cut anywhere.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "convert/kernels.h"
#include "convert/prep_file.h"
#include "encodings/detect.h"
#include "prepared.h"

namespace {

using kanji::cpu::level;
using kanji::encodings::encoding;

// The kernels of an encoding that this build holds and this processor
// runs: the block kernels, or the scalar one.
std::vector<kanji::convert::kernel_row> kernels_of(encoding e, bool blocks)
{
    std::vector<kanji::convert::kernel_row> k;
    for (const auto& row : kanji::convert::kernel_table()) {
        if (row.e == e && (row.level != level::plain) == blocks && row.level <= kanji::cpu::processor())
            k.push_back(row);
    }
    return k;
}

std::uint16_t stored(unsigned char first, unsigned char second)
{
    const unsigned char b[2] = {first, second};
    std::uint16_t pair;
    std::memcpy(&pair, b, 2);
    return pair;
}

// Whether the kernels leave a pair's character to the converter: its first
// byte is below a line end's CR.
bool left(std::uint16_t pair)
{
    unsigned char b[2];
    std::memcpy(b, &pair, 2);
    return b[0] < '\r';
}

// A table of made-up pairs: each character its own, CR and LF the line end,
// and the converter's for the controls (dropped), the surrogates (none) and
// two characters chosen to be left (a mark, and a kanji as if the system
// were not asked yet).
std::vector<std::uint16_t> made_up_pairs()
{
    std::vector<std::uint16_t> pairs(65536);
    for (std::uint32_t c = 0; c < 65536; ++c)
        pairs[c] = stored(static_cast<unsigned char>(0x81 + c % 100), static_cast<unsigned char>(c >> 8 ^ c));
    for (std::uint32_t c = 0; c < 0x20; ++c)
        pairs[c] = stored(0, 0);
    pairs[0x7F] = stored(0, 0);
    pairs['\t'] = stored(0x81, 0x40);
    pairs['\r'] = pairs['\n'] = stored('\r', '\n');
    for (std::uint32_t c = 0xD800; c < 0xE000; ++c)
        pairs[c] = stored(5, 0);
    pairs[0x3099] = stored(3, 0);
    pairs[0x4E01] = stored(6, 0);
    return pairs;
}

// The model: the bytes a kernel should write for text, a character at a
// time, up to the first character that is not ASCII or three bytes long
// (or two, where two_byte) with a pair (or a byte that starts none), whose
// place it gives.
struct modelled {
    std::string out;
    std::size_t stop;
    bool after_cr;
};

modelled model(const std::string& text, const std::vector<std::uint16_t>& pairs, bool after_cr,
               bool two_byte = false)
{
    modelled m{{}, text.size(), after_cr};
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    for (std::size_t i = 0; i < text.size();) {
        std::uint32_t c = p[i];
        std::size_t n = 1;
        if (c >= 0x80) {
            const bool three = c >= 0xE0 && c <= 0xEF && i + 3 <= text.size() && (p[i + 1] & 0xC0) == 0x80 &&
                               (p[i + 2] & 0xC0) == 0x80;
            const bool two =
                two_byte && c >= 0xC2 && c <= 0xDF && i + 2 <= text.size() && (p[i + 1] & 0xC0) == 0x80;
            n = two ? 2 : 3;
            c = three ? (c & 0x0F) << 12 | (p[i + 1] & 0x3Fu) << 6 | (p[i + 2] & 0x3Fu)
                : two ? (c & 0x1F) << 6 | (p[i + 1] & 0x3Fu)
                      : 0;
        }
        if ((n == 3 && c < 0x800) || left(pairs[c])) {
            m.stop = i;
            break;
        }
        if (!(c == '\n' && m.after_cr)) {
            char b[2];
            std::memcpy(b, &pairs[c], 2);
            m.out.append(b, 2);
        }
        m.after_cr = c == '\r';
        i += n;
    }
    return m;
}

// A random text of pieces: mostly what the kernel takes (ASCII words,
// kana, kanji, line ends of both kinds), with refused pieces where rare > 0
// (about one in rare pieces).
std::string random_text(std::mt19937& rng, std::size_t pieces, unsigned rare)
{
    static const std::vector<std::string> common = {"a",
                                                    "Zq",
                                                    " ",
                                                    "\t",
                                                    "\n",
                                                    "\r\n",
                                                    "\r",
                                                    ".\\\" groff ",
                                                    "\xE3\x81\x8B",
                                                    "\xE6\xBC\xA2\xE5\xAD\x97",
                                                    "\xE3\x80\x80",
                                                    "\xEF\xBD\xB6",
                                                    "\xE0\xA0\x80",
                                                    "\xEF\xBF\xBD",
                                                    "\xED\x9F\xBF",
                                                    "\xE3\x82\x9B"};
    static const std::vector<std::string> refused = {
        std::string(1, '\0'), "\x1B",         "\x7F",         "\xC3\xA9",
        "\xF0\x9F\x98\x80",   "\xFF",         "\x80",         "\xE3\x81",
        "\xE0\x81\x81",       "\xE0\x9F\xBF", "\xED\xA0\x80", "\xE3\x82\x99",
        "\xE4\xB8\x81",       "\xC0\xAF",     "\xF8"};
    std::string text;
    for (std::size_t k = 0; k < pieces; ++k) {
        if (rare > 0 && rng() % rare == 0)
            text += refused[rng() % refused.size()];
        else
            text += common[rng() % common.size()];
    }
    return text;
}

TEST(PrepKernel, TakesWhatTheModelTakesAndStopsAtTheBlockItCannot)
{
    const std::vector<std::uint16_t> pairs = made_up_pairs();
    std::mt19937 rng(20261217);
    for (const auto& kernel : kernels_of(encoding::utf8, true)) {
        std::size_t taken_in_all = 0, bytes_in_all = 0;
        for (int round = 0; round < 3000; ++round) {
            const unsigned rare = round % 3 == 0 ? 0 : 40 + rng() % 400;
            const std::string text = random_text(rng, 20 + rng() % 400, rare);
            const bool cr_before = rng() % 4 == 0;
            std::vector<char> out(2 * text.size() + 64, '\x55');
            char* w = out.data();
            bool after_cr = cr_before;
            const std::size_t taken = kernel.run(reinterpret_cast<const unsigned char*>(text.data()),
                                                 text.size(), pairs.data(), w, after_cr);
            const std::string got(out.data(), w);
            const modelled expected = model(text.substr(0, taken), pairs, cr_before);
            ASSERT_EQ(expected.stop, taken) << kernel.name << ": took what it cannot, round " << round;
            ASSERT_EQ(got, expected.out) << kernel.name << ", round " << round;
            ASSERT_EQ(after_cr, expected.after_cr) << kernel.name << ", round " << round;
            // It stops at the block holding the first byte it cannot take,
            // or where fewer bytes are left than a block reads.
            const std::size_t refused_at = model(text, pairs, cr_before).stop;
            ASSERT_LE(taken, refused_at) << kernel.name << ", round " << round;
            ASSERT_TRUE(refused_at < taken + 64 || text.size() - taken < kanji::convert::utf8_block_reach)
                << kernel.name << ": stopped early, at " << taken << " of " << text.size() << ", round "
                << round;
            taken_in_all += taken;
            bytes_in_all += text.size();
        }
        EXPECT_GT(taken_in_all, bytes_in_all / 3) << kernel.name; // the kernel did its part
    }
}

// The scalar kernel stops exactly before the first character it cannot
// take, a cut one included, wherever the size ends.
TEST(PrepKernel, TheScalarKernelStopsAtTheCharacterItCannot)
{
    const std::vector<std::uint16_t> pairs = made_up_pairs();
    std::mt19937 rng(1712);
    for (const auto& kernel : kernels_of(encoding::utf8, false)) {
        for (int round = 0; round < 3000; ++round) {
            const std::string whole = random_text(rng, 1 + rng() % 200, round % 3 == 0 ? 0 : 5 + rng() % 40);
            const std::string text = whole.substr(0, rng() % (whole.size() + 1));
            const bool cr_before = rng() % 4 == 0;
            std::vector<char> out(2 * text.size() + 64);
            char* w = out.data();
            bool after_cr = cr_before;
            const std::size_t taken = kernel.run(reinterpret_cast<const unsigned char*>(text.data()),
                                                 text.size(), pairs.data(), w, after_cr);
            const modelled expected = model(text, pairs, cr_before, true);
            ASSERT_EQ(taken, expected.stop) << kernel.name << ", round " << round;
            ASSERT_EQ(std::string(out.data(), w), expected.out) << kernel.name << ", round " << round;
            ASSERT_EQ(after_cr, expected.after_cr) << kernel.name << ", round " << round;
        }
    }
}

// UTF-16: units, mostly what the kernels take (ASCII, line ends, kana,
// kanji, the ideographic space, the last unit before the surrogates), with
// refused ones where rare > 0: controls, a lone surrogate of either half, a
// pair, a mark, a kanji the made-up table refuses, an accent that code page
// 932 lacks.
std::vector<std::uint16_t> random_units(std::mt19937& rng, std::size_t count, unsigned rare)
{
    static const std::vector<std::vector<std::uint16_t>> common = {
        {'a'},    {'Z', 'q'}, {' '},    {'\t'},   {'\n'},   {'\r', '\n'}, {'\r'}, {0x304B}, {0x6F22, 0x5B57},
        {0x3000}, {0xFF76},   {0x0800}, {0xFFFD}, {0xD7FF}, {0x309B}};
    static const std::vector<std::vector<std::uint16_t>> refused = {
        {0x0000}, {0x001B}, {0x007F}, {0xD83D}, {0xDE00}, {0xD83D, 0xDE00}, {0x3099}, {0x4E01}, {0x00E9}};
    std::vector<std::uint16_t> units;
    for (std::size_t k = 0; k < count; ++k) {
        const auto& piece =
            rare > 0 && rng() % rare == 0 ? refused[rng() % refused.size()] : common[rng() % common.size()];
        units.insert(units.end(), piece.begin(), piece.end());
    }
    return units;
}

std::string bytes_of(const std::vector<std::uint16_t>& units, bool big_endian)
{
    std::string text;
    for (const std::uint16_t u : units) {
        const char high = static_cast<char>(u >> 8), low = static_cast<char>(u & 0xFF);
        text += big_endian ? std::string{high, low} : std::string{low, high};
    }
    return text;
}

TEST(PrepKernel, Utf16TakesWhatTheModelTakesAndStopsAtTheBlockItCannot)
{
    std::vector<std::uint16_t> pairs = made_up_pairs();
    pairs[0x00E9] = stored(5, 0); // as code page 932 has it
    std::mt19937 rng(1217);
    for (const bool big : {false, true}) {
        // The scalar kernel too, as a block kernel whose blocks are single
        // units.
        const encoding e = big ? encoding::utf16be : encoding::utf16le;
        std::vector<kanji::convert::kernel_row> all = kernels_of(e, true);
        for (const auto& scalar : kernels_of(e, false))
            all.push_back(scalar);
        for (const auto& k : all) {
            const std::size_t block = k.block == 0 ? 2 : k.block;
            std::size_t taken_in_all = 0, bytes_in_all = 0;
            for (int round = 0; round < 3000; ++round) {
                const unsigned rare = round % 3 == 0 ? 0 : 30 + rng() % 300;
                const std::vector<std::uint16_t> units = random_units(rng, 10 + rng() % 300, rare);
                const bool cr_before = rng() % 4 == 0;
                std::vector<char> out(units.size() * 2 + 64);
                char* w = out.data();
                bool after_cr = cr_before;
                std::string text = bytes_of(units, big);
                if (rng() % 4 == 0)
                    text.pop_back(); // a unit cut
                const std::size_t taken = k.run(reinterpret_cast<const unsigned char*>(text.data()),
                                                text.size(), pairs.data(), w, after_cr);
                // The model, a unit at a time.
                std::string expected;
                bool cr = cr_before;
                std::size_t refused_at = text.size() / 2 * 2;
                for (std::size_t k2 = 0; 2 * k2 + 1 < text.size(); ++k2) {
                    if (left(pairs[units[k2]])) {
                        refused_at = 2 * k2;
                        break;
                    }
                    if (2 * k2 < taken && !(units[k2] == '\n' && cr)) {
                        char b[2];
                        std::memcpy(b, &pairs[units[k2]], 2);
                        expected.append(b, 2);
                    }
                    if (2 * k2 < taken)
                        cr = units[k2] == '\r';
                }
                ASSERT_EQ(taken % block, 0u) << k.name << ", round " << round;
                ASSERT_LE(taken, refused_at) << k.name << ", round " << round;
                ASSERT_TRUE(refused_at < taken + block || text.size() - taken < block)
                    << k.name << ": stopped early, at " << taken << " of " << text.size() << ", round "
                    << round;
                ASSERT_EQ(std::string(out.data(), w), expected) << k.name << ", round " << round;
                ASSERT_EQ(after_cr, cr) << k.name << ", round " << round;
                taken_in_all += taken;
                bytes_in_all += text.size();
            }
            EXPECT_GT(taken_in_all, bytes_in_all / 3) << k.name; // the kernel did its part
        }
    }
}

using prep_testing::prepare;
using prep_testing::prepared;

// The converter with each level's kernels, in blocks of every kind of
// size, gives what it gives with none, in one block: the same bytes, the
// same characters left out, and where the first of them was.
void expect_the_same_as_without_kernels(const std::string& text, encoding e, level l)
{
    const prepared reference = prepare(text, e, 0, std::nullopt);
    ASSERT_GT(reference.invalid.count, 0u);
    {
        for (const std::size_t block : {std::size_t{1}, std::size_t{7}, std::size_t{61}, std::size_t{4096},
                                        std::size_t{128 * 1024}, text.size()}) {
            const prepared fast = prepare(text, e, block, l);
            const auto differ =
                std::mismatch(fast.out.begin(), fast.out.end(), reference.out.begin(), reference.out.end());
            EXPECT_TRUE(fast.out == reference.out)
                << kanji::cpu::name(l) << ", blocks of " << block << ": from output byte "
                << (differ.first - fast.out.begin()) << " of " << reference.out.size();
            EXPECT_EQ(fast.invalid.count, reference.invalid.count) << kanji::cpu::name(l) << ", " << block;
            EXPECT_EQ(fast.invalid.first, reference.invalid.first) << kanji::cpu::name(l) << ", " << block;
            EXPECT_EQ(fast.unholdable.count, reference.unholdable.count)
                << kanji::cpu::name(l) << ", " << block;
            EXPECT_EQ(fast.unholdable.first, reference.unholdable.first)
                << kanji::cpu::name(l) << ", " << block;
        }
    }
}

// One test a level the build holds, so that a level this processor cannot
// run is reported as skipped, by name, never silently left out.
class PrepLevel : public testing::TestWithParam<level> {};

std::vector<level> built_levels()
{
    std::vector<level> l;
    for (const level each : {level::plain, level::sse2, level::avx2, level::avx512}) {
        if (each <= kanji::cpu::built())
            l.push_back(each);
    }
    return l;
}

TEST_P(PrepLevel, TheConverterGivesTheSameAsWithoutKernels)
{
    const level l = GetParam();
    if (l > kanji::cpu::processor())
        GTEST_SKIP() << "this processor lacks " << kanji::cpu::name(l) << ": its kernels are built, not run";
    std::mt19937 rng(17122026);
    std::string text;
    for (int part = 0; part < 30; ++part)
        text += random_text(rng, 2000, part % 4 == 0 ? 0 : 20 + rng() % 300);
    expect_the_same_as_without_kernels(text, encoding::utf8, l);

    std::vector<std::uint16_t> units;
    for (int part = 0; part < 30; ++part) {
        const std::vector<std::uint16_t> more = random_units(rng, 2000, part % 4 == 0 ? 0 : 20 + rng() % 300);
        units.insert(units.end(), more.begin(), more.end());
    }
    units.push_back(0xD800); // invalid at the end
    for (const bool big : {false, true}) {
        SCOPED_TRACE(big ? "UTF-16BE" : "UTF-16LE");
        expect_the_same_as_without_kernels(bytes_of(units, big), big ? encoding::utf16be : encoding::utf16le,
                                           l);
    }
}

// The other encodings' texts: ASCII words and line ends, which their scalar
// kernels take, among double-byte characters, half-width katakana and their
// marks, escape sequences, controls and invalid bytes.
TEST_P(PrepLevel, TheOtherEncodingsGiveTheSameAsWithoutKernels)
{
    const level l = GetParam();
    if (l > kanji::cpu::processor())
        GTEST_SKIP() << "this processor lacks " << kanji::cpu::name(l) << ": its kernels are built, not run";
    struct kind {
        encoding e;
        std::vector<std::string> pieces;
    };
    const std::vector<kind> kinds = {
        {encoding::shift_jis,
         {"a", "Zq", " ", "\t", "\n", "\r\n", "\r", ".\\\" groff ", "\x88\x9F", "\x82\xA9", "\xB6", "\xDE",
          "\xDF", std::string(1, '\0'), "\x80", "\xFF", "\x88\x20", "\x81"}},
        {encoding::euc_jp,
         {"a", "Zq", " ", "\t", "\n", "\r\n", "\r", ".\\\" groff ", "\xA4\xAB", "\xB4\xC1", "\x8E\xB6",
          "\x8E\xDE", "\x8F\xB0\xA1", std::string(1, '\0'), "\x80", "\xFF", "\xA4"}},
        {encoding::iso_2022_jp, {"a",       "Zq",     " ",      "\t",
                                 "\n",      "\r\n",   "\r",     ".\\\" groff ",
                                 "\x1B$B",  "\x1B(B", "\x1B(J", "\x1B(I",
                                 "\x1B$(D", "$+",     "4A",     "\\~",
                                 "6^",      "\x1B",   "\x80",   std::string(1, '\0')}},
    };
    std::mt19937 rng(2612);
    for (const auto& k : kinds) {
        SCOPED_TRACE(kanji::encodings::name_of(k.e));
        std::string text;
        for (int piece = 0; piece < 60000; ++piece) {
            // Runs of ASCII words, as a text has them.
            text += rng() % 3 == 0 ? k.pieces[rng() % k.pieces.size()] : k.pieces[rng() % 8];
        }
        expect_the_same_as_without_kernels(text, k.e, l);
    }
}

INSTANTIATE_TEST_SUITE_P(Levels, PrepLevel, testing::ValuesIn(built_levels()),
                         [](const testing::TestParamInfo<level>& info) {
                             return kanji::cpu::name(info.param);
                         });

} // namespace
