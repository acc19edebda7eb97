// The sentences of first appearances, found as the text streams by, against
// the rule over the whole text held in memory (model/whole_text_sentence.h)
// and against literal sentences, wherever the blocks are cut.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "model/recode.h"
#include "model/whole_text_sentence.h"
#include "scan/scan.h"
#include "sentence/sentence.h"

namespace {

std::string repeated(const std::string& s, std::size_t n)
{
    std::string out;
    for (std::size_t i = 0; i < n; ++i)
        out += s;
    return out;
}

kanji::encodings::system_decoder& decoder()
{
    static kanji::encodings::system_decoder d;
    static const std::string opened = d.open();
    EXPECT_EQ(opened, "");
    return d;
}

// The sentences by position - 1, the text taken in blocks of block bytes.
std::vector<std::string> streamed(std::string_view sjs, std::size_t block)
{
    auto sc = std::make_unique<kanji::scan::scanner>();
    kanji::scan::scan_start(*sc);
    kanji::sentence::sentence_finder finder(decoder());
    for (std::size_t at = 0; at < sjs.size(); at += block)
        kanji::sentence::scan_for_sentences(*sc, finder, sjs.substr(at, block));
    finder.finish();
    EXPECT_FALSE(finder.waiting());
    // As the cards write them.
    std::vector<std::string> html;
    for (const auto& s : kanji::sentence::sentences_by_position(sc->recorded, finder.sentences()))
        html.push_back(kanji::sentence::sentence_html(s));
    return html;
}

// The model's sentences by position - 1, at the scan's first appearances.
std::vector<std::string> whole_text(std::string_view sjs)
{
    auto sc = std::make_unique<kanji::scan::scanner>();
    kanji::scan::scan_start(*sc);
    kanji::scan::scan_block(*sc, reinterpret_cast<const unsigned char*>(sjs.data()), sjs.size());
    return kanjitest::whole_text_sentences(sjs, sc->recorded, sc->record_offsets, decoder());
}

// Table positions of the kanji the cases use.
constexpr std::size_t kawa = 33 - 1; // 川
constexpr std::size_t hito = 1 - 1;  // 人
constexpr std::size_t koyomi_second = 1534 - 1;

TEST(Sentences, AsTheRuleHasThem)
{
    const std::string a40 = repeated("あ", 40);
    const std::string sp = repeated("　", 1000);
    struct row {
        const char* name;
        std::string text;
        std::size_t position;
        std::string sentence;
    };
    const std::vector<row> rows = {
        {"a short sentence, its mark kept", "前。川です。後", kawa, "<b>川</b>です。"},
        {"cut before", repeated("あ", 45) + "川。", kawa, "…" + a40 + "<b>川</b>。"},
        {"only spaces beyond the 40: no cut", sp + a40 + "川", kawa, a40 + "<b>川</b>"},
        {"a mark beyond the spaces: no cut", "。" + sp + a40 + "川", kawa, a40 + "<b>川</b>"},
        {"a line end beyond the spaces: no cut", "い\r\n" + sp + a40 + "川", kawa, a40 + "<b>川</b>"},
        {"text beyond the spaces: cut", "い" + sp + a40 + "川", kawa, "…" + a40 + "<b>川</b>"},
        {"text after the spaces: cut", "川" + a40 + sp + "い", kawa, "<b>川</b>" + a40 + "…"},
        {"a mark after the spaces: cut", "川" + a40 + sp + "。", kawa, "<b>川</b>" + a40 + "…"},
        {"a line end after the spaces: no cut", "川" + a40 + sp + "\r\nい", kawa, "<b>川</b>" + a40},
        {"the text's end after the spaces: no cut", "川" + a40 + sp, kawa, "<b>川</b>" + a40},
        {"the 40th a mark: no cut", "川" + repeated("あ", 39) + "。い", kawa,
         "<b>川</b>" + repeated("あ", 39) + "。"},
        {"spaces at the ends dropped", "　　人　です　　。", hito, "<b>人</b>　です　　。"},
        {"spaces at the ends, no mark", "い。　　人　です　\r\n", hito, "<b>人</b>　です"},
        {"full-width ASCII given back", "Ａ＆人＜＂！", hito, "A&amp;<b>人</b>&lt;&quot;!"},
        {"暦's second position: its first appearance", "前に暦、後に暦。", koyomi_second,
         "前に<b>暦</b>、後に暦。"},
    };
    for (const row& r : rows) {
        const std::string sjs = kanjitest::from_utf8("CP932", r.text);
        // The expected sentence in UTF-8, with U+3000 shown as a space.
        std::string sentence;
        for (std::size_t at = 0; at < r.sentence.size();) {
            const bool space = r.sentence.compare(at, 3, "　") == 0;
            sentence += space ? std::string(" ") : r.sentence.substr(at, 1);
            at += space ? 3 : 1;
        }
        EXPECT_EQ(whole_text(sjs)[r.position], sentence) << r.name << " (the model)";
        for (const std::size_t block : {std::size_t{1}, std::size_t{3}, std::size_t{80}, sjs.size()})
            EXPECT_EQ(streamed(sjs, block)[r.position], sentence) << r.name << ", blocks of " << block;
    }
}

// Random texts of the pieces a sentence turns on, in runs: table kanji
// (暦 with its two positions among them), kana, the four marks, U+3000,
// CR LF, a lone CR or LF or ASCII byte that moves the pairs off the
// characters (so that CR LF falls across a pair), a pair of no character.
TEST(Sentences, StreamedAsOverTheWholeText)
{
    const std::vector<std::string> pieces = {
        "\x90\x6c", "\x8e\x52", "\x93\xfa", "\x97\xef", "\x90\xec", "\x82\xa0", "\x83\x41",
        "\x81\x42", "\x81\x44", "\x81\x49", "\x81\x48", "\x81\x40", "\r\n",     "\r",
        "\n",       "a",        "\xff\xff", "\x81\x95", "\x82\x60",
    };
    std::mt19937 rng(28);
    for (int round = 0; round < 400; ++round) {
        std::string sjs;
        const int runs = std::uniform_int_distribution<int>(0, 60)(rng);
        for (int r = 0; r < runs; ++r) {
            const std::string& piece =
                pieces[std::uniform_int_distribution<std::size_t>(0, pieces.size() - 1)(rng)];
            // Mostly short runs; now and then one longer than the context.
            const int n = std::uniform_int_distribution<int>(0, 9)(rng) == 0
                              ? std::uniform_int_distribution<int>(30, 120)(rng)
                              : std::uniform_int_distribution<int>(1, 4)(rng);
            sjs += repeated(piece, static_cast<std::size_t>(n));
        }
        const std::vector<std::string> expected = whole_text(sjs);
        const std::size_t block = std::uniform_int_distribution<std::size_t>(1, 200)(rng);
        const std::vector<std::string> got = streamed(sjs, block);
        for (std::size_t p = 0; p < expected.size(); ++p)
            ASSERT_EQ(got[p], expected[p])
                << "round " << round << ", position " << p + 1 << ", blocks of " << block;
    }
}

} // namespace
