// The small rules of the words' fields: katakana made hiragana, and the
// reading of an inflected word's dictionary form.
#include <gtest/gtest.h>

#include "kana.h"
#include "sentence_words.h"

namespace {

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
        EXPECT_EQ(kanjiwords::hiragana(c.in), c.out) << c.in;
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
        EXPECT_EQ(kanjicards::base_reading(c.surface, c.reading, c.base, c.conjugation), c.expected)
            << c.surface;
}

} // namespace
