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

#include "cpu/processors.h"
#include "sentence/sentence.h"
#include "words/tagger.h"

namespace kanji::cards {

struct sentence_words {
    // HTML field text; all empty where MeCab or its dictionary is missing
    // or the card has no sentence.
    std::string word;
    std::string reading;
    std::string furigana;
};

// The words of the listed positions' sentences, by position - 1 (as
// sentences_by_position gives the sentences), the others empty: MeCab reads
// the cards' sentences alone, and a sentence of the text once however many
// of its kanji are listed. Readers over the one model on up to threads
// threads take the next sentence none has taken; the words are the same
// whatever the threads. The model is opened only where a listed position
// has a sentence.
std::vector<sentence_words> words_by_position(words::model& model,
                                              const std::vector<std::uint16_t>& positions,
                                              const std::vector<sentence::plain_sentence>& sentences,
                                              unsigned threads = cpu::processors());

// The dictionary form's reading where MeCab gives a word's surface, its
// reading there and its dictionary form (返し, カエシ, 返す: かえす): the
// surface's reading less its kana ending, with the dictionary form's kana
// ending; 来る of the カ変 conjugation is くる whatever its surface. Empty
// where the surface and the dictionary form share no kanji stem or the
// reading does not end in the surface's kana.
std::string base_reading(std::string_view surface, std::string_view reading, std::string_view base,
                         std::string_view conjugation);

} // namespace kanji::cards
