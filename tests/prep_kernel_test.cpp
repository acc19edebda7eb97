// kanjiprep's block kernels, UTF-8 and UTF-16, against naive models written
// here, on random texts of every kind of character, unit and byte, and the
// converter with its kernels against the converter without them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "prep_file.h"
#include "prepared.h"
#include "utf16_blocks.h"
#include "utf8_blocks.h"

namespace {

using kernel_fn = std::size_t (*)(const unsigned char*, std::size_t, const std::uint16_t*, char*&, bool&);

struct named_kernel {
    const char* name;
    kernel_fn run;
};

std::vector<named_kernel> kernels()
{
    std::vector<named_kernel> k = {{"SSE2", kanjiprep::utf8_blocks_sse2}};
    if (kanjiprep::avx512_available())
        k.push_back({"AVX-512", kanjiprep::utf8_blocks_avx512});
    return k;
}

std::uint16_t stored(unsigned char first, unsigned char second)
{
    const unsigned char b[2] = {first, second};
    std::uint16_t pair;
    std::memcpy(&pair, b, 2);
    return pair;
}

// A table of made-up pairs: each character its own, CR and LF the line end,
// and 0 for the controls, the surrogates and two characters chosen to be
// refused (a mark, and a kanji as if the system were not asked yet).
std::vector<std::uint16_t> made_up_pairs()
{
    std::vector<std::uint16_t> pairs(65536);
    for (std::uint32_t c = 0; c < 65536; ++c)
        pairs[c] = stored(static_cast<unsigned char>(0x81 + c % 100), static_cast<unsigned char>(c >> 8 ^ c));
    for (std::uint32_t c = 0; c < 0x20; ++c)
        pairs[c] = 0;
    pairs[0x7F] = 0;
    pairs['\t'] = stored(0x81, 0x40);
    pairs['\r'] = pairs['\n'] = stored('\r', '\n');
    for (std::uint32_t c = 0xD800; c < 0xE000; ++c)
        pairs[c] = 0;
    pairs[0x3099] = pairs[0x4E01] = 0;
    return pairs;
}

// The model: the bytes the kernel should write for text, a character at a
// time, up to the first character that is not ASCII or three bytes long
// with a pair (or a byte that starts none), whose place it gives.
struct modelled {
    std::string out;
    std::size_t stop;
    bool after_cr;
};

modelled model(const std::string& text, const std::vector<std::uint16_t>& pairs, bool after_cr)
{
    modelled m{{}, text.size(), after_cr};
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    for (std::size_t i = 0; i < text.size();) {
        std::uint32_t c = p[i];
        std::size_t n = 1;
        if (c >= 0x80) {
            const bool three = c >= 0xE0 && c <= 0xEF && i + 3 <= text.size() && (p[i + 1] & 0xC0) == 0x80 &&
                               (p[i + 2] & 0xC0) == 0x80;
            c = three ? (c & 0x0F) << 12 | (p[i + 1] & 0x3Fu) << 6 | (p[i + 2] & 0x3Fu) : 0;
            n = 3;
        }
        if ((n == 3 && c < 0x800) || pairs[c] == 0) {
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
    for (const auto& kernel : kernels()) {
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
            ASSERT_TRUE(refused_at < taken + 64 || text.size() - taken < kanjiprep::utf8_block_reach)
                << kernel.name << ": stopped early, at " << taken << " of " << text.size() << ", round "
                << round;
            taken_in_all += taken;
            bytes_in_all += text.size();
        }
        EXPECT_GT(taken_in_all, bytes_in_all / 3) << kernel.name; // the kernel did its part
    }
}

using prep_testing::prepare;
using prep_testing::prepared;

// The converter in large blocks (the kernels taking what they can, past the
// first bytes) gives what it gives in blocks too short for the kernels: the
// same bytes, the same characters left out, and where the first of them was.
void expect_the_same_with_and_without(const std::string& text, kanjiprep::encoding e, std::size_t short_block)
{
    const prepared plain = prepare(text, e, short_block);
    ASSERT_GT(plain.invalid.count, 0u);
    ASSERT_GT(plain.unholdable.count, 0u);
    for (const std::size_t block : {std::size_t{4096}, std::size_t{128 * 1024}, text.size()}) {
        const prepared fast = prepare(text, e, block);
        const auto differ =
            std::mismatch(fast.out.begin(), fast.out.end(), plain.out.begin(), plain.out.end());
        EXPECT_TRUE(fast.out == plain.out) << "blocks of " << block << ": from output byte "
                                           << (differ.first - fast.out.begin()) << " of " << plain.out.size();
        EXPECT_EQ(fast.invalid.count, plain.invalid.count) << block;
        EXPECT_EQ(fast.invalid.first, plain.invalid.first) << block;
        EXPECT_EQ(fast.unholdable.count, plain.unholdable.count) << block;
        EXPECT_EQ(fast.unholdable.first, plain.unholdable.first) << block;
    }
}

TEST(PrepKernel, TheConverterGivesTheSameWithItAndWithout)
{
    std::mt19937 rng(17122026);
    std::string text(kanjiprep::kernel_after, 'x');
    for (int part = 0; part < 60; ++part)
        text += random_text(rng, 2000, part % 4 == 0 ? 0 : 20 + rng() % 300);
    expect_the_same_with_and_without(text, kanjiprep::encoding::utf8, kanjiprep::utf8_block_reach - 1);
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
    pairs[0x00E9] = 0; // as code page 932 has it
    std::mt19937 rng(1217);
    for (const bool big : {false, true}) {
        const auto kernel = big ? kanjiprep::utf16be_blocks : kanjiprep::utf16le_blocks;
        std::size_t taken_in_all = 0, bytes_in_all = 0;
        for (int round = 0; round < 3000; ++round) {
            const unsigned rare = round % 3 == 0 ? 0 : 30 + rng() % 300;
            const std::vector<std::uint16_t> units = random_units(rng, 10 + rng() % 300, rare);
            const bool cr_before = rng() % 4 == 0;
            std::vector<char> out(units.size() * 2 + 64);
            char* w = out.data();
            bool after_cr = cr_before;
            const std::string text = bytes_of(units, big);
            const std::size_t taken = kernel(reinterpret_cast<const unsigned char*>(text.data()), text.size(),
                                             pairs.data(), w, after_cr);
            // The model, a unit at a time.
            std::string expected;
            bool cr = cr_before;
            std::size_t refused_at = text.size();
            for (std::size_t k = 0; k < units.size(); ++k) {
                if (pairs[units[k]] == 0) {
                    refused_at = 2 * k;
                    break;
                }
                if (2 * k < taken && !(units[k] == '\n' && cr)) {
                    char b[2];
                    std::memcpy(b, &pairs[units[k]], 2);
                    expected.append(b, 2);
                }
                if (2 * k < taken)
                    cr = units[k] == '\r';
            }
            ASSERT_EQ(taken % kanjiprep::utf16_block_size, 0u) << big << ", round " << round;
            ASSERT_LE(taken, refused_at) << big << ", round " << round;
            ASSERT_TRUE(refused_at < taken + kanjiprep::utf16_block_size ||
                        text.size() - taken < kanjiprep::utf16_block_size)
                << big << ": stopped early, at " << taken << " of " << text.size() << ", round " << round;
            ASSERT_EQ(std::string(out.data(), w), expected) << big << ", round " << round;
            ASSERT_EQ(after_cr, cr) << big << ", round " << round;
            taken_in_all += taken;
            bytes_in_all += text.size();
        }
        EXPECT_GT(taken_in_all, bytes_in_all / 3) << big; // the kernel did its part
    }
}

TEST(PrepKernel, TheUtf16ConverterGivesTheSameWithItAndWithout)
{
    std::mt19937 rng(2026);
    std::vector<std::uint16_t> units(kanjiprep::kernel_after / 2, 'x');
    for (int part = 0; part < 60; ++part) {
        const std::vector<std::uint16_t> more = random_units(rng, 2000, part % 4 == 0 ? 0 : 20 + rng() % 300);
        units.insert(units.end(), more.begin(), more.end());
    }
    for (const bool big : {false, true}) {
        SCOPED_TRACE(big ? "UTF-16BE" : "UTF-16LE");
        expect_the_same_with_and_without(bytes_of(units, big),
                                         big ? kanjiprep::encoding::utf16be : kanjiprep::encoding::utf16le,
                                         kanjiprep::utf16_block_size - 1);
    }
}

} // namespace
