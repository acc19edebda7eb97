// The small rules of the words' fields: katakana made hiragana, and the
// reading of an inflected word's dictionary form; and MeCab's readers over
// one model, which give the words of one reader whatever their threads.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "cards/sentence_words.h"
#include "encodings/utf8.h"
#include "words/kana.h"
#include "words/tagger.h"

#include <iconv.h>

namespace {

// The first character of UTF-8 bytes as glibc's iconv reads them, as UTF-32:
// its code point, or nothing where iconv takes no character there.
std::optional<std::uint32_t> iconv_first(const std::string& bytes, iconv_t cd)
{
    for (std::size_t n = 1; n <= bytes.size(); ++n) {
        std::string in = bytes.substr(0, n);
        char* in_ptr = in.data();
        std::size_t in_left = in.size();
        unsigned char out[4];
        char* out_ptr = reinterpret_cast<char*>(out);
        std::size_t out_left = sizeof out;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        if (iconv(cd, &in_ptr, &in_left, &out_ptr, &out_left) != static_cast<std::size_t>(-1) && out_left == 0)
            return out[0] | out[1] << 8 | out[2] << 16 | static_cast<std::uint32_t>(out[3]) << 24;
        if (errno != EINVAL)
            return std::nullopt; // an invalid sequence, not one cut short
    }
    return std::nullopt;
}

// Every two-byte start, and every start of three and four with its second
// byte varied: the one UTF-8 rule takes a character exactly where iconv
// does. The words' own decoder once took overlong forms and surrogates
// (E0 80 80, ED A0 80, F0 83 82 A2), so that a katakana written long
// became hiragana.
TEST(Utf8, CharAtTakesWhatIconvTakes)
{
    iconv_t cd = iconv_open("UTF-32LE", "UTF-8");
    ASSERT_NE(cd, reinterpret_cast<iconv_t>(-1));
    std::vector<std::string> inputs;
    for (int a = 0; a < 256; ++a)
        for (int b = 0; b < 256; ++b) {
            inputs.push_back({static_cast<char>(a), static_cast<char>(b)});
            if (a >= 0xE0)
                inputs.push_back({static_cast<char>(a), static_cast<char>(b), '\x80', '\x80'});
        }
    for (const std::string& in : inputs) {
        const std::optional<std::uint32_t> want = iconv_first(in, cd);
        const kanji::encodings::utf8::character got = kanji::encodings::utf8::char_at(in, 0);
        SCOPED_TRACE(testing::PrintToString(in));
        if (want) {
            ASSERT_TRUE(got.valid());
            ASSERT_EQ(got.unicode, *want);
        } else {
            ASSERT_FALSE(got.valid());
        }
    }
    iconv_close(cd);
    EXPECT_EQ(kanji::words::hiragana("\xF0\x83\x82\xA2"), "\xF0\x83\x82\xA2"); // not あ
}

TEST(Words, HiraganaOfKatakana)
{
    struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"カエス", "かえす"},
        {"ァヶ", "ぁゖ"},         // the ends of the range
        {"コーヒー", "こーひー"}, // ー stays
        {"ヽヾ", "ゝゞ"},         // the iteration marks
        {"ヷヺ・", "ヷヺ・"},     // no hiragana of their own
        {"ひらがな漢字ABC", "ひらがな漢字ABC"},
        {"\xE3\x82", "\xE3\x82"}, // a cut character passes as it is
    };
    for (const auto& c : cases)
        EXPECT_EQ(kanji::words::hiragana(c.in), c.out) << c.in;
}

TEST(Words, ReadingOfTheDictionaryForm)
{
    struct {
        const char* surface;
        const char* reading;
        const char* base;
        const char* conjugation;
        const char* expected;
    } cases[] = {
        {"返し", "カエシ", "返す", "五段・サ行", "かえす"},
        {"行っ", "イッ", "行く", "五段・カ行促音便", "いく"},
        {"見", "ミ", "見る", "一段", "みる"},
        {"良かっ", "ヨカッ", "良い", "形容詞・アウオ段", "よい"},
        {"申し上げ", "モウシアゲ", "申し上げる", "一段", "もうしあげる"},
        {"来", "コ", "来る", "カ変・来ル", "くる"},
        {"来", "キ", "来る", "カ変・来ル", "くる"},
        // No kanji stem in common, or a reading that does not end in the
        // surface's kana: none, and the surface stays.
        {"為", "シ", "為る", "サ変・スル", "する"},
        {"居", "イ", "おる", "五段・ラ行特殊", ""},
        {"返し", "カエサ", "返す", "五段・サ行", ""},
        {"行っ", "イッ", "いく", "五段・カ行促音便", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(kanji::cards::base_reading(c.surface, c.reading, c.base, c.conjugation), c.expected)
            << c.surface;
}

// Each kanji of some sentences marked in turn, a card each at positions
// 1, 2, ..., every third one not listed: the words of the listed cards
// alone, the same at 1, 2 and 4 threads, with what the dictionary gives for
// a known word.
TEST(WordsReaders, TheCardsWordsWhateverTheThreads)
{
    kanji::words::model model;
    if (!model.open()) {
        if (std::getenv("CI") != nullptr)
            FAIL() << "MeCab's dictionary is not installed (apt-get install mecab-ipadic-utf8)";
        GTEST_SKIP() << "no MeCab dictionary";
    }
    const std::vector<std::string> plain = {
        "毎日、六時に手と顔をあらいます。",
        "全てのファイルの変更が成功した場合は、終了状態 0 を返す。",
        "指定されたディレクトリを作成する。",
        "本日は晴天なり。",
    };
    // Enough sentences for four readers to share them.
    std::vector<kanji::sentence::plain_sentence> sentences;
    for (int round = 0; round < 30; ++round)
        for (const std::string& s : plain)
            for (std::size_t at = 0; at < s.size(); at += 3) {
                const unsigned char lead = static_cast<unsigned char>(s[at]);
                // The kanji of these sentences are U+4E00 and above: E4 to E9.
                if (lead >= 0xE4 && lead <= 0xE9)
                    sentences.push_back({s, at, at + 3});
            }
    std::vector<std::uint16_t> positions;
    for (std::size_t p = 1; p <= sentences.size(); ++p)
        if (p % 3 != 0)
            positions.push_back(static_cast<std::uint16_t>(p));
    const auto one = kanji::cards::words_by_position(model, positions, sentences, 1);
    ASSERT_EQ(one.size(), sentences.size());
    for (std::size_t i = 0; i < one.size(); ++i) {
        EXPECT_EQ(one[i].word.empty(), (i + 1) % 3 == 0) << sentences[i].text;
        EXPECT_EQ(one[i].furigana.find("<b>") != std::string::npos, (i + 1) % 3 != 0) << sentences[i].text;
    }
    std::size_t card = 0;
    while (card < sentences.size() &&
           (kanji::sentence::sentence_html(sentences[card]) !=
                "全てのファイルの変更が成功した場合は、終了状態 0 を<b>返</b>す。" ||
            (card + 1) % 3 == 0))
        ++card;
    ASSERT_LT(card, sentences.size());
    const auto& returns = one[card];
    EXPECT_EQ(returns.word, "返す");
    EXPECT_EQ(returns.reading, "かえす");
    for (const unsigned threads : {2u, 4u}) {
        const auto many = kanji::cards::words_by_position(model, positions, sentences, threads);
        ASSERT_EQ(many.size(), one.size());
        for (std::size_t i = 0; i < many.size(); ++i)
            EXPECT_EQ(std::tie(many[i].word, many[i].reading, many[i].furigana),
                      std::tie(one[i].word, one[i].reading, one[i].furigana))
                << threads << " threads, " << sentences[i].text;
    }
}

// Without a sentence to read, MeCab is not even opened.
TEST(WordsReaders, NoSentenceOpensNoModel)
{
    kanji::words::model model;
    const std::vector<kanji::sentence::plain_sentence> sentences = {{}, {"本日は晴天なり。", 9, 12}};
    const auto words = kanji::cards::words_by_position(model, {1}, sentences);
    EXPECT_FALSE(model.tried());
    EXPECT_EQ(words.size(), 2u);
    EXPECT_TRUE(words[1].word.empty());
}

} // namespace
