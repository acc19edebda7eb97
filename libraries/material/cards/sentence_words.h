// What MeCab adds to a card: the word of the sentence that holds the card's
// kanji, that word's reading in hiragana, and the sentence with the reading
// of each of its words for Anki's {{furigana:}} filter.
//
// The filter takes every "BASE[READING]" for a reading, BASE running back
// to the last space or ">" (a space before it is dropped), so that:
// - each word with kanji is written "WORD[READING]", its kana before and
//   after the kanji outside the brackets where the reading begins and ends
//   with them (返し as 返[かえ]し);
// - such a word follows a space unless it opens the field or follows a tag
//   or another reading, the space the filter drops;
// - the text's own [ and ] are written &#91; and &#93;, which no filter
//   reads;
// - the card's kanji is marked, as in the sentence, by <b>: around the
//   whole "WORD[READING]" of its word, since a tag inside WORD would end
//   the filter's BASE.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "words/tagger.h"

namespace kanji::cards {

struct sentence_words {
    // HTML field text; all empty where MeCab or its dictionary is missing
    // or the card has no sentence.
    std::string word;
    std::string reading;
    std::string furigana;
};

// From a card's sentence as the cards write it (sentence_finder): UTF-8
// with & < > " as entities and the kanji between <b> and </b>.
sentence_words words_of_sentence(kanji::words::tagger& tagger, std::string_view sentence_html);

// Whether two cards' sentences are one sentence of the text, each with its
// own kanji marked: MeCab need read it once for both.
bool same_sentence(std::string_view a_html, std::string_view b_html);

// Reads the sentences of a text as they come, in the order of their kanji,
// each once: a sentence the same as the one before (of kanji met first in
// one sentence) reuses its words.
class sentence_reader {
public:
    explicit sentence_reader(kanji::words::tagger& tagger) : tagger_(tagger) {}
    // The words of the next sentence, as the cards write it.
    sentence_words read(std::string_view sentence_html);

private:
    kanji::words::tagger& tagger_;
    std::string last_text_;
    std::vector<kanji::words::word> last_words_;
};

// The words by position - 1, from a scan's record and the words of its
// records' sentences in order (as sentences_by_position).
std::vector<sentence_words> words_by_position(const std::vector<std::uint16_t>& recorded,
                                              std::vector<sentence_words> by_sentence);

// The words of the listed positions' sentences, by position - 1 (as
// sentences_by_position gives the sentences), the others empty: MeCab reads
// the sentences of the cards alone, each once.
std::vector<sentence_words> words_by_position(kanji::words::tagger& tagger,
                                              const std::vector<std::uint16_t>& positions,
                                              const std::vector<std::string>& sentences);

// The dictionary form's reading where MeCab gives a word's surface, its
// reading there and its dictionary form (返し, カエシ, 返す: かえす): the
// surface's reading less its kana ending, with the dictionary form's kana
// ending; 来る of the カ変 conjugation is くる whatever its surface. Empty
// where the surface and the dictionary form share no kanji stem or the
// reading does not end in the surface's kana.
std::string base_reading(std::string_view surface, std::string_view reading, std::string_view base,
                         std::string_view conjugation);

} // namespace kanji::cards
