#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "model/naive_scan.h"
#include "scan/chunks.h"
#include "scan/passes.h"
#include "scan/scan.h"

namespace {

using bytes = std::vector<unsigned char>;
using positions = std::vector<std::uint16_t>;

using kernel = kanji::scan::block_kernel;

// The kernels to compare, as functions.
std::vector<kernel> runnable_kernels()
{
    std::vector<kernel> all;
    for (const auto& k : kanji::scan::runnable_kernels())
        all.push_back(k.run);
    return all;
}
const std::vector<kernel> kernels = runnable_kernels();

// Scans the input split into blocks of the given sizes (the rest in one);
// the list and the first odd pair, as the model gives them.
kanjitest::naive_result scan_all(const bytes& input, const std::vector<std::size_t>& blocks = {},
                                 kernel block = kanji::scan::scan_block)
{
    auto sc = std::make_unique<kanji::scan::scanner>();
    kanji::scan::scan_start(*sc);
    std::size_t at = 0;
    for (const std::size_t size : blocks) {
        const std::size_t n = std::min(size, input.size() - at);
        block(*sc, input.data() + at, n);
        at += n;
    }
    block(*sc, input.data() + at, input.size() - at);
    return {sc->recorded, sc->odd_byte};
}

positions scan(const bytes& input, const std::vector<std::size_t>& blocks = {},
               kernel block = kanji::scan::scan_block)
{
    return scan_all(input, blocks, block).positions;
}

bool operator==(const kanjitest::naive_result& a, const kanjitest::naive_result& b)
{
    return a.positions == b.positions && a.odd_byte == b.odd_byte;
}

bytes kanji(int position)
{
    return {kanji::table::lead_byte(position), kanji::table::trail_byte(position)};
}

bytes cat(std::initializer_list<bytes> parts)
{
    bytes all;
    for (const auto& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

const bytes nichi = {0x93, 0xFA};  // 日, position 5
const bytes hon = {0x96, 0x7B};    // 本, position 25
const bytes tsuki = {0x8C, 0x8E};  // 月, position 17
const bytes koyomi = {0x97, 0xEF}; // 暦, positions 480 and 1534
const bytes crlf = {0x0D, 0x0A};

TEST(Scan, Cases)
{
    const bytes hiragana_a = {0x82, 0xA0};
    // The list, and the first byte of the first pair that is neither a
    // double-byte character nor CR LF (0 for none).
    const struct {
        const char* name;
        bytes input;
        positions expected;
        std::uint64_t odd_byte;
    } cases[] = {
        {"empty", {}, {}, 0},
        {"each kanji once, in order of first appearance", cat({nichi, hon, nichi}), {5, 25}, 0},
        {"a single byte shifts the pairs after it", cat({{0x41}, nichi}), {}, 1},
        {"a misaligned pair that is a table code counts", cat({{0x41}, tsuki, nichi}), {1388}, 1},
        {"a lone LF shifts the pairs", cat({nichi, {0x0A}, hon, {0x0A}}), {5}, 3},
        {"CR LF on a pair boundary is a line end", cat({nichi, crlf, hon, crlf}), {5, 25}, 0},
        {"CR LF off a boundary becomes parts of pairs", cat({{0x41}, crlf, {0x41}, nichi}), {5}, 1},
        {"the second koyomi takes the second position", cat({koyomi, koyomi, koyomi}), {480, 1534}, 0},
        {"a lone last byte is dropped", cat({nichi, {0x96}}), {5}, 0},
        {"0x1A is an ordinary byte", cat({{0x1A, 0x1A}, nichi, {0x1A}, {0x1A}, hon}), {5, 25}, 1},
        {"kana and full-width punctuation pass", cat({{0x82, 0xA0, 0x81, 0x42}, hon}), {25}, 0},
        {"an even run of ASCII is odd pairs too", cat({nichi, {'a', 'b'}, hon}), {5, 25}, 3},
        {"only the first odd pair is named", cat({hiragana_a, {0x0A}, hon, {0x0A}, {'x', 'y'}}), {}, 3},
        {"a trail byte 0x7F is not a character", cat({hon, {0x81, 0x7F}}), {25}, 3},
        {"a trail byte 0xFD is not a character", cat({hon, {0xE0, 0xFD}}), {25}, 3},
        {"a lead byte 0xA0 is not a character", cat({hon, {0xA0, 0x40}}), {25}, 3},
        {"lead and trail bytes at their bounds pass",
         cat({{0x81, 0x40, 0x9F, 0x7E, 0xE0, 0x80, 0xFC, 0xFC}, hon}),
         {25},
         0},
        {"a half-width katakana in a pair is odd", cat({hon, {0xB1, 0xB2}}), {25}, 3},
        {"LF CR is odd", cat({{0x0A, 0x0D}, hon}), {25}, 1},
    };
    for (const auto& c : cases) {
        for (const kernel block : kernels) {
            const auto r = scan_all(c.input, {}, block);
            EXPECT_EQ(r.positions, c.expected) << c.name;
            EXPECT_EQ(r.odd_byte, c.odd_byte) << c.name;
        }
        EXPECT_EQ(kanjitest::naive_scan_all(c.input.data(), c.input.size()).odd_byte, c.odd_byte) << c.name;
    }
}

// Once the list holds every position nothing can change it: an odd pair
// after that is not reported, and a pair cut across blocks counts the
// bytes of every block before it.
TEST(Scan, CompleteListAndOffsets)
{
    bytes table;
    for (int p = 1; p <= kanji::table::kanji_count; ++p) {
        const bytes k = kanji(p);
        table.insert(table.end(), k.begin(), k.end());
    }
    const bytes then_odd = cat({table, {'A'}, nichi, {'B', 'C'}});
    for (const kernel block : kernels) {
        const auto r = scan_all(then_odd, {1001, 17}, block);
        EXPECT_EQ(r.positions.size(), static_cast<std::size_t>(kanji::table::kanji_count));
        EXPECT_EQ(r.odd_byte, 0u);
    }
    // The odd pair 'A' 0x93 starts at byte 3891 and is cut across blocks.
    const bytes but_last = cat({bytes(table.begin(), table.end() - 2), {'A'}, nichi});
    for (const kernel block : kernels) {
        for (const std::size_t first :
             {std::size_t{0}, std::size_t{3889}, std::size_t{3890}, std::size_t{3891}}) {
            const auto r = scan_all(but_last, {first}, block);
            EXPECT_EQ(r.positions.size(), static_cast<std::size_t>(kanji::table::kanji_count - 1)) << first;
            EXPECT_EQ(r.odd_byte, 3889u) << first;
        }
    }
}

TEST(Scan, WholeTableInOrder)
{
    bytes all;
    bytes without_second_koyomi;
    positions every;
    positions but_1534;
    for (int p = 1; p <= kanji::table::kanji_count; ++p) {
        const bytes k = kanji(p);
        all.insert(all.end(), k.begin(), k.end());
        every.push_back(static_cast<std::uint16_t>(p));
        if (p != 1534) {
            without_second_koyomi.insert(without_second_koyomi.end(), k.begin(), k.end());
            but_1534.push_back(static_cast<std::uint16_t>(p));
        }
    }
    EXPECT_EQ(scan(all), every);
    EXPECT_EQ(scan(without_second_koyomi), but_1534);
}

// Every possible pair, aligned and shifted by one byte, against the model.
TEST(Scan, EveryPairMatchesTheModel)
{
    bytes input;
    for (unsigned code = 0; code < 65536; ++code) {
        input.push_back(static_cast<unsigned char>(code >> 8));
        input.push_back(static_cast<unsigned char>(code & 0xFF));
    }
    const bytes shifted = cat({{0x41}, input});
    for (const kernel block : kernels) {
        EXPECT_TRUE(scan_all(input, {}, block) == kanjitest::naive_scan_all(input.data(), input.size()));
        EXPECT_TRUE(scan_all(shifted, {}, block) ==
                    kanjitest::naive_scan_all(shifted.data(), shifted.size()));
    }
}

// A random text of table kanji, CR LF, single bytes and kana. Few distinct
// kanji per text, so that repeats and koyomi matter; single bytes rare in
// some texts, so that the first odd pair falls anywhere, and absent in
// others; and in some texts every table kanji, shuffled in among the rest,
// so that the list completes somewhere.
bytes random_text(std::mt19937& rng, int round)
{
    bytes input;
    const int tokens = std::uniform_int_distribution<int>(0, 3000)(rng);
    const int spread = std::uniform_int_distribution<int>(1, kanji::table::kanji_count)(rng);
    const int single_bytes = std::uniform_int_distribution<int>(0, 2)(rng) == 0 ? 0 : 1 + round % 200;
    std::vector<int> whole_table;
    if (round % 4 == 3) {
        for (int p = 1; p <= kanji::table::kanji_count; ++p)
            whole_table.push_back(p);
        std::shuffle(whole_table.begin(), whole_table.end(), rng);
    }
    const std::size_t table_from = whole_table.empty() ? 0 : rng() % static_cast<std::size_t>(tokens + 1);
    for (int t = 0; t < tokens || !whole_table.empty(); ++t) {
        if (static_cast<std::size_t>(t) >= table_from && !whole_table.empty() && rng() % 2 == 0) {
            const bytes k = kanji(whole_table.back());
            whole_table.pop_back();
            input.insert(input.end(), k.begin(), k.end());
            continue;
        }
        int kind = std::uniform_int_distribution<int>(0, 9)(rng);
        if ((kind == 4 || kind == 5) && (single_bytes == 0 || static_cast<int>(rng() % single_bytes) != 0))
            kind = 6;
        switch (kind) {
        case 0:
        case 1:
        case 2: {
            const int p = std::uniform_int_distribution<int>(1, spread)(rng);
            const bytes k = kanji(rng() % 8 == 0 ? 480 : p);
            input.insert(input.end(), k.begin(), k.end());
            break;
        }
        case 3: input.insert(input.end(), crlf.begin(), crlf.end()); break;
        case 4:
            input.push_back(
                static_cast<unsigned char>(rng() % 2 ? 0x20 + rng() % 0x5F : 0xA1 + rng() % 0x3F));
            break;
        case 5: input.push_back(static_cast<unsigned char>(rng())); break;
        default: input.push_back(0x82); input.push_back(static_cast<unsigned char>(0x9F + rng() % 0x53));
        }
    }
    return input;
}

// Every byte as a lead byte and as a trail byte, beside a valid partner and
// beside CR or LF, placed in a clean text at every place of the vector
// kernel's stretches in turn: reported as the first odd pair exactly when
// the model says so.
TEST(Scan, EveryByteInACleanTextIsOddOrNotAsTheModelSays)
{
    // Kana and line ends; and with a kanji every fifth pair, met at once, so
    // that the AVX2 pass packs as it tests: there from the fourth stretch on
    // (the two after the first, which records, are stepped without a pass).
    struct clean_text {
        bytes text;
        std::size_t first_place;
    };
    std::vector<clean_text> texts(2);
    for (int i = 0; i < 2800; ++i) {
        const bytes k = i % 7 == 6 ? crlf : bytes{0x82, static_cast<unsigned char>(0x9F + i % 0x53)};
        if (i < 1200)
            texts[0].text.insert(texts[0].text.end(), k.begin(), k.end());
        const bytes with_kanji = i % 5 == 4 ? kanji(1) : k;
        texts[1].text.insert(texts[1].text.end(), with_kanji.begin(), with_kanji.end());
    }
    texts[1].first_place = 3 * kanji::scan::vector_stretch;
    for (const clean_text& clean : texts) {
        ASSERT_EQ(kanjitest::naive_scan_all(clean.text.data(), clean.text.size()).odd_byte, 0u);
        int place = 0;
        for (unsigned b = 0; b < 256; ++b) {
            const auto c = static_cast<unsigned char>(b);
            for (const bytes& pair : {bytes{c, 0x40}, bytes{0x82, c}, bytes{c, 0x0A}, bytes{0x0D, c}}) {
                bytes text = clean.text;
                const std::size_t at = clean.first_place + 2 * static_cast<std::size_t>(place++ % 600);
                text[at] = pair[0];
                text[at + 1] = pair[1];
                const auto expected = kanjitest::naive_scan_all(text.data(), text.size());
                for (const kernel block : kernels)
                    ASSERT_EQ(scan_all(text, {}, block).odd_byte, expected.odd_byte)
                        << std::hex << b << " at " << at;
                ASSERT_EQ(
                    expected.odd_byte == 0,
                    pair == crlf ||
                        (((pair[0] >= 0x81 && pair[0] <= 0x9F) || (pair[0] >= 0xE0 && pair[0] <= 0xFC)) &&
                         ((pair[1] >= 0x40 && pair[1] <= 0x7E) || (pair[1] >= 0x80 && pair[1] <= 0xFC))));
            }
        }
    }
}

// A text whose kanji have all been recorded, with one kanji not met before
// put at every place of its first stretches in turn, and of the stretches
// from the fourth on (after a stretch that records, SSE2 and AVX2 step the
// next two without a pass): the vector kernels tell the two apart by the
// live flags alone, and the new kanji must be recorded wherever it stands, a
// vector's or a stretch's first or last pair, or the text's tail, included.
TEST(Scan, ANewKanjiAmongRecordedOnesIsFoundAtEveryPlace)
{
    bytes text;
    positions expected;
    for (int p = 1; p <= 64; ++p) {
        const bytes k = kanji(p);
        text.insert(text.end(), k.begin(), k.end());
        expected.push_back(static_cast<std::uint16_t>(p));
    }
    const std::size_t head = text.size();
    for (int i = 0; i < 3200; ++i) {
        const bytes k =
            i % 3 == 0 ? kanji(1 + i % 64) : bytes{0x82, static_cast<unsigned char>(0x9F + i % 0x53)};
        text.insert(text.end(), k.begin(), k.end());
    }
    std::vector<std::size_t> places;
    for (std::size_t at = head; at < head + 1400; at += 2)
        places.push_back(at);
    for (std::size_t at = 3 * kanji::scan::vector_stretch; at < text.size(); at += 2)
        places.push_back(at);
    // A kanji of the middle, and the lowest and the highest code after the
    // head's, the kanji region's two ends.
    auto code = [](int p) { return kanji::table::lead_byte(p) << 8 | kanji::table::trail_byte(p); };
    int lowest = 65;
    int highest = 65;
    for (int p = 65; p <= kanji::table::kanji_count; ++p) {
        lowest = code(p) < code(lowest) ? p : lowest;
        highest = code(p) > code(highest) ? p : highest;
    }
    for (const int news : {1000, lowest, highest}) {
        positions with_news = expected;
        with_news.push_back(static_cast<std::uint16_t>(news));
        for (const std::size_t at : places) {
            bytes placed = text;
            placed[at] = kanji::table::lead_byte(news);
            placed[at + 1] = kanji::table::trail_byte(news);
            for (const kernel block : kernels)
                ASSERT_EQ(scan(placed, {}, block), with_news) << "kanji " << news << " at " << at;
        }
    }
}

// Random texts fed in random blocks (odd sizes included) must scan as the
// model scans them whole, with each kernel the build holds: one test a
// kernel, so that one this processor cannot run is reported as skipped, by
// its level, never silently left out.
struct named_kernel {
    std::string name;
    kanji::scan::scan_kernel k;
};

std::vector<named_kernel> built_kernels()
{
    std::vector<named_kernel> all{{"scalar", {kanji::cpu::level::plain, kanji::scan::scan_block_scalar}}};
    for (const auto& k : kanji::scan::scan_kernels())
        all.push_back({kanji::cpu::name(k.level), k});
    return all;
}

void PrintTo(const named_kernel& k, std::ostream* out)
{
    *out << k.name;
}

class ScanKernel : public testing::TestWithParam<named_kernel> {};

TEST_P(ScanKernel, RandomTextsInRandomBlocksMatchTheModel)
{
    const kanji::scan::scan_kernel k = GetParam().k;
    if (k.level > kanji::cpu::processor())
        GTEST_SKIP() << "this processor lacks " << kanji::cpu::name(k.level)
                     << ": its kernel is built, not run";
    std::mt19937 rng(20261215);
    for (int round = 0; round < 300; ++round) {
        const bytes input = random_text(rng, round);
        // Small blocks, and blocks that hold the vector kernels' stretches.
        const std::size_t most = round % 2 == 0 ? 300 : 5000;
        std::vector<std::size_t> blocks;
        for (std::size_t left = input.size(); left > 0;) {
            const std::size_t n =
                std::uniform_int_distribution<std::size_t>(0, std::min<std::size_t>(left, most))(rng);
            blocks.push_back(n);
            left -= n;
        }
        const auto expected = kanjitest::naive_scan_all(input.data(), input.size());
        ASSERT_TRUE(scan_all(input, blocks, k.run) == expected) << "round " << round;
    }
}

INSTANTIATE_TEST_SUITE_P(Levels, ScanKernel, testing::ValuesIn(built_kernels()),
                         [](const testing::TestParamInfo<named_kernel>& info) { return info.param.name; });

// The table holds a row for each level the build holds, lowest first, and
// each level runs the widest kernel at or below it.
TEST(Scan, KernelTableFollowsTheBuild)
{
    using kanji::cpu::level;
    std::vector<level> expected{level::plain};
    if (KANJI_BUILT_SSE2)
        expected.push_back(level::sse2);
    if (KANJI_BUILT_AVX2)
        expected.push_back(level::avx2);
    if (KANJI_BUILT_AVX512)
        expected.push_back(level::avx512);
    std::vector<level> listed;
    for (const auto& k : kanji::scan::scan_kernels())
        listed.push_back(k.level);
    EXPECT_EQ(listed, expected);
    EXPECT_EQ(kanji::scan::kernel_for(level::plain), kanji::scan::scan_block_plain);
    EXPECT_EQ(kanji::scan::kernel_for(level::avx512), kanji::scan::scan_kernels().back().run);
#if KANJI_BUILT_SSE2
    EXPECT_EQ(kanji::scan::kernel_for(level::sse2), kanji::scan::scan_block_sse2);
#endif
#if KANJI_BUILT_AVX2
    EXPECT_EQ(kanji::scan::kernel_for(level::avx2), kanji::scan::scan_block_avx2);
#elif KANJI_BUILT_SSE2
    EXPECT_EQ(kanji::scan::kernel_for(level::avx2), kanji::scan::scan_block_sse2);
#endif
}

kanjitest::naive_result scan_in_chunks(const bytes& input, const std::vector<std::uint64_t>& cuts,
                                       int workers, std::size_t block, kernel each = kanji::scan::scan_block)
{
    auto sc = std::make_unique<kanji::scan::scanner>();
    kanji::scan::scan_chunks_in_memory(*sc, input.data(), input.size(), cuts, workers, block, each);
    return {sc->recorded, sc->odd_byte};
}

// The same by the probe, both threads going on or only one as both_go_on
// says.
kanjitest::naive_result scan_probed(const bytes& input, const std::vector<std::uint64_t>& cuts, int workers,
                                    std::size_t block, kernel each, bool both_go_on)
{
    auto sc = std::make_unique<kanji::scan::scanner>();
    const auto reason = kanji::scan::scan_chunks_probed(
        *sc, cuts, kanji::scan::memory_reader(input.data(), input.size()), workers,
        [both_go_on](double, double) { return both_go_on; }, block, each);
    EXPECT_EQ(reason, "");
    return {sc->recorded, sc->odd_byte};
}

// Random texts cut into chunks at random even offsets (empty chunks and an
// odd last chunk included), one after another (so that every chunk passes
// over what the chunks before it recorded) and on two and three threads,
// through each kernel, read in small blocks so that a chunk learns of a
// complete list part-way.
// ThreadSanitizer makes every access cost ten times and more: its build
// takes a tenth of the rounds, which still meet every number of chunks.
#if defined(__SANITIZE_THREAD__)
constexpr int chunk_rounds = 40;
#else
constexpr int chunk_rounds = 400;
#endif

TEST(Chunks, RandomTextsAnyCutsMatchTheModel)
{
    std::mt19937 rng(20261216);
    for (int round = 0; round < chunk_rounds; ++round) {
        const bytes input = random_text(rng, round);
        const auto expected = kanjitest::naive_scan_all(input.data(), input.size());
        const int chunks = 1 + round % 8;
        std::vector<std::uint64_t> cuts{0};
        for (int k = 1; k < chunks; ++k)
            cuts.push_back(input.size() < 2 ? 0 : (rng() % (input.size() + 1)) & ~std::uint64_t{1});
        std::sort(cuts.begin(), cuts.end());
        cuts.push_back(input.size());
        const std::size_t block = 2 + rng() % 600;
        for (const int workers : {1, 2, 3}) {
            for (const kernel each : kernels) {
                ASSERT_TRUE(scan_in_chunks(input, cuts, workers, block, each) == expected)
                    << "round " << round << " on " << workers << " threads";
                ASSERT_TRUE(scan_probed(input, cuts, workers, block, each, round % 2 == 0) == expected)
                    << "round " << round << ", probed, on " << workers << " threads";
            }
        }
        ASSERT_TRUE(scan_in_chunks(input, kanji::scan::chunk_cuts(input.size(), chunks), 2, 128 * 1024) ==
                    expected)
            << "round " << round << ", even cuts";
    }
}

TEST(Chunks, Cases)
{
    bytes table;
    for (int p = 1; p <= kanji::table::kanji_count; ++p) {
        const bytes k = kanji(p);
        table.insert(table.end(), k.begin(), k.end());
    }
    const bytes first_half(table.begin(), table.begin() + 2000);
    const bytes second_half(table.begin() + 2000, table.end());
    const std::uint64_t half = first_half.size();
    const struct {
        const char* name;
        bytes input;
        std::vector<std::uint64_t> cuts; // the inner cuts
        std::size_t positions;
        std::uint64_t odd_byte;
        std::uint16_t first;
    } cases[] = {
        {"a cut between the two koyomi", cat({koyomi, koyomi, koyomi}), {2}, 2, 0, 480},
        {"a cut after both koyomi", cat({koyomi, koyomi, koyomi}), {4}, 2, 0, 480},
        {"the odd pair in a later chunk counts", cat({hon, nichi, {'A'}, nichi}), {2}, 2, 5, 25},
        {"the first odd pair of the whole wins", cat({hon, {'A', 'B'}, nichi, {'C', 'D'}}), {4}, 2, 3, 25},
        {"the list completes in a later chunk; an odd pair after it is not reported",
         cat({hon, table, {'A'}, nichi}),
         {2, 2 + 2 * half},
         1945,
         0,
         25},
        {"the list completes across chunks", cat({first_half, second_half, {'A', 'B'}}), {half}, 1945, 0, 1},
        {"the list completes across chunks, an odd pair before the end",
         cat({first_half, {'x', 'y'}, second_half}),
         {half, half + 2},
         1945,
         half + 1,
         1},
        {"empty chunks", cat({nichi, hon}), {0, 0, 2, 2, 4}, 2, 0, 5},
        {"an odd length: the lone last byte is dropped", cat({nichi, hon, {0x93}}), {2, 4}, 2, 0, 5},
    };
    for (const auto& c : cases) {
        std::vector<std::uint64_t> cuts{0};
        cuts.insert(cuts.end(), c.cuts.begin(), c.cuts.end());
        cuts.push_back(c.input.size());
        const auto expected = kanjitest::naive_scan_all(c.input.data(), c.input.size());
        ASSERT_EQ(expected.positions.size(), c.positions) << c.name;
        ASSERT_EQ(expected.odd_byte, c.odd_byte) << c.name;
        ASSERT_EQ(expected.positions.front(), c.first) << c.name;
        for (const int workers : {1, 3}) {
            for (const std::size_t block : {std::size_t{2}, std::size_t{7}, std::size_t{128 * 1024}})
                EXPECT_TRUE(scan_in_chunks(c.input, cuts, workers, block) == expected)
                    << c.name << " " << block << " on " << workers << " threads";
        }
    }
}

// A chunk that cannot be read fails the scan with its reason.
TEST(Chunks, AFailedReadIsReported)
{
    auto sc = std::make_unique<kanji::scan::scanner>();
    const auto reason = kanji::scan::scan_chunks(
        *sc, {0, 1000, 2000},
        [](std::uint64_t offset, unsigned char* data, std::size_t size, std::size_t& got) {
            got = size;
            std::memset(data, 0x82, size);
            return offset >= 1000 ? std::string("Input/output error") : std::string();
        },
        2);
    EXPECT_EQ(reason, "Input/output error");
}

// The probe's failures: in a chunk it scans alone, or in one the threads
// take after it.
TEST(Chunks, AFailedReadInTheProbeIsReported)
{
    for (const std::uint64_t failing : {std::uint64_t{0}, std::uint64_t{1000}, std::uint64_t{2000}}) {
        auto sc = std::make_unique<kanji::scan::scanner>();
        const auto reason = kanji::scan::scan_chunks_probed(
            *sc, {0, 1000, 2000, 3000, 4000},
            [failing](std::uint64_t offset, unsigned char* data, std::size_t size, std::size_t& got) {
                got = size;
                std::memset(data, 0x82, size);
                return offset >= failing ? std::string("Input/output error") : std::string();
            },
            2);
        EXPECT_EQ(reason, "Input/output error") << failing;
    }
}

// Every chunk, the probe's included, is read into a buffer on a 64-byte
// boundary, on which the system copies a file's pages at full speed.
TEST(Chunks, ReadsFillAlignedBuffers)
{
    for (const bool probed : {false, true}) {
        std::atomic<bool> aligned{true};
        std::atomic<int> reads{0};
        const kanji::scan::range_reader read = [&](std::uint64_t, unsigned char* data, std::size_t size,
                                                   std::size_t& got) {
            aligned = aligned && reinterpret_cast<std::uintptr_t>(data) % 64 == 0;
            ++reads;
            got = size;
            std::memset(data, 0x82, size);
            return std::string();
        };
        auto sc = std::make_unique<kanji::scan::scanner>();
        const std::vector<std::uint64_t> cuts{0, 1000, 2000, 3000, 4000, 5000};
        const std::string reason = probed ? kanji::scan::scan_chunks_probed(*sc, cuts, read, 3)
                                          : kanji::scan::scan_chunks(*sc, cuts, read, 3);
        EXPECT_EQ(reason, "");
        EXPECT_GE(reads.load(), 5) << probed;
        EXPECT_TRUE(aligned.load()) << probed;
    }
}

// Two threads go on where two at once scanned more bytes a nanosecond than
// one alone.
TEST(Chunks, TwoGoOnWhereTwoScanMore)
{
    EXPECT_TRUE(kanji::scan::two_scan_more(1.0, 1.5));
    EXPECT_FALSE(kanji::scan::two_scan_more(1.0, 1.0));
    EXPECT_FALSE(kanji::scan::two_scan_more(1.0, 0.6));
}

TEST(Chunks, CutsAreEvenAndCoverTheInput)
{
    EXPECT_EQ(kanji::scan::chunk_cuts(0, 2), (std::vector<std::uint64_t>{0, 0, 0}));
    EXPECT_EQ(kanji::scan::chunk_cuts(11, 2), (std::vector<std::uint64_t>{0, 4, 11}));
    EXPECT_EQ(kanji::scan::chunk_cuts(100, 3), (std::vector<std::uint64_t>{0, 32, 66, 100}));
    EXPECT_EQ(kanji::scan::chunk_cuts(100, 1), (std::vector<std::uint64_t>{0, 100}));
    // Pieces of about 16 MiB, at least one a thread, at most 64.
    EXPECT_EQ(kanji::scan::chunk_count(8u << 20, 2), 2);
    EXPECT_EQ(kanji::scan::chunk_count(256u << 20, 2), 16);
    EXPECT_EQ(kanji::scan::chunk_count(std::uint64_t{5} << 30, 2), 64);
}

// One thread reads one stream; two threads read chunks with AVX-512, else
// by the probe; more than two always chunks.
TEST(Chunks, ReadStrategy)
{
    using kanji::scan::strategy;
    const strategy two =
        kanji::cpu::chosen() >= kanji::cpu::level::avx512 ? strategy::chunks : strategy::probe;
    EXPECT_EQ(kanji::scan::read_strategy(1), strategy::stream);
    EXPECT_EQ(kanji::scan::read_strategy(2), two);
    EXPECT_EQ(kanji::scan::read_strategy(3), strategy::chunks);
    EXPECT_EQ(kanji::scan::read_strategy(16), strategy::chunks);
}

} // namespace
