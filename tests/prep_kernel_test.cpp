// kanjiprep's UTF-8 block kernels against a naive model written here, on
// random texts of every kind of character and byte, and the converter with
// its kernel against the converter without it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "prep_file.h"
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

struct prepared {
    std::string out;
    kanjiprep::tally invalid, unholdable;
};

prepared prepare_utf8(const std::string& text, std::size_t block)
{
    kanjiprep::preparer p(kanjiprep::encoding::utf8);
    prepared r;
    const auto* data = reinterpret_cast<const unsigned char*>(text.data());
    for (std::size_t at = 0; at < text.size(); at += block)
        EXPECT_TRUE(p.feed(data + at, std::min(block, text.size() - at), r.out));
    EXPECT_TRUE(p.finish(r.out));
    r.invalid = p.conversion().invalid;
    r.unholdable = p.conversion().unholdable;
    return r;
}

// Past the first bytes, where the kernel starts, the converter in large
// blocks (the kernel taking what it can) gives what it gives in blocks too
// short for the kernel: the same bytes, the same characters left out, and
// where the first of them was.
TEST(PrepKernel, TheConverterGivesTheSameWithItAndWithout)
{
    std::mt19937 rng(17122026);
    std::string text(kanjiprep::utf8_kernel_after, 'x');
    for (int part = 0; part < 60; ++part)
        text += random_text(rng, 2000, part % 4 == 0 ? 0 : 20 + rng() % 300);
    const prepared plain = prepare_utf8(text, kanjiprep::utf8_block_reach - 1);
    ASSERT_GT(plain.invalid.count, 0u);
    ASSERT_GT(plain.unholdable.count, 0u);
    for (const std::size_t block : {std::size_t{4096}, std::size_t{128 * 1024}, text.size()}) {
        const prepared fast = prepare_utf8(text, block);
        const auto differ =
            std::mismatch(fast.out.begin(), fast.out.end(), plain.out.begin(), plain.out.end());
        EXPECT_TRUE(fast.out == plain.out)
            << "blocks of " << block << " sizes " << fast.out.size() << " " << plain.out.size()
            << ", from output byte " << (differ.first - fast.out.begin()) << ": "
            << std::string(differ.first, std::min(differ.first + 16, fast.out.end())) << " against "
            << std::string(differ.second, std::min(differ.second + 16, plain.out.end()));
        EXPECT_EQ(fast.invalid.count, plain.invalid.count) << block;
        EXPECT_EQ(fast.invalid.first, plain.invalid.first) << block;
        EXPECT_EQ(fast.unholdable.count, plain.unholdable.count) << block;
        EXPECT_EQ(fast.unholdable.first, plain.unholdable.first) << block;
    }
}

} // namespace
