// The cards of a list's kanji as a text file that Anki's File > Import reads
// as it stands: UTF-8 without a byte order mark, LF line ends, three head
// lines, then one note a line with three tab-separated fields (the kanji,
// the back, the tags), five with a text (the word and its reading). No field holds a tab, a line end or a
// double quote, so no field ever needs Anki's quoting.
//
// The head names no columns and no note type: Anki then maps the columns to
// the fields of the note type the user picks by position, and that type's
// name (Basic, in a Hungarian Anki "Alap") is the user's own language's.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "cards/sentence_words.h"
#include "encodings/system_code.h"
#include "hun/hun.h"
#include "sentence/sentence.h"

namespace kanji::cards {

inline constexpr std::string_view cards_head = "#separator:tab\n#html:true\n#tags column:3\n";

// The cards' tags: "kandzsi" and the list file's name without its folder and
// extension, every space, control character or double quote made "_", and
// bytes that are not UTF-8 too, so that a tag is one word of UTF-8.
std::string card_tags(std::string_view list_path);
// That NAME alone, empty where the path names no file: the deck's name too.
std::string text_tag(std::string_view list_path);

// The back's lines of a record, in UTF-8 for an HTML field: each line cut
// as a page cell is (at its first CR, the spaces before it removed), but
// with its accents kept, decoded from ISO 8859-2 (0x80-0x9F as
// Windows-1250), & < > " as entities, a tab as a space and other control
// characters dropped; joined by <br>, an empty line an empty segment.
std::string record_html(const kanji::hun::dictionary& dict, std::uint16_t position);

// One of those lines (numbered from 1) alone, as record_html gives it.
std::string line_html(const kanji::hun::dictionary& dict, std::size_t line);

// What the cards are made of.
struct cards_input {
    const std::vector<std::uint16_t>& positions;
    const kanji::hun::dictionary& dict;
    std::string tags;
    // The sentences of the text the list came from, by position - 1
    // (sentences_by_position), or none.
    const std::vector<sentence::plain_sentence>* sentences = nullptr;
    // The words of those sentences by position - 1 (words_by_position), or
    // none.
    const std::vector<sentence_words>* words = nullptr;
};

// A note of the cards: its kanji's first position in the list and its
// character, and with a text its sentence as the back's fourth line and
// the words MeCab found in it.
struct card_note {
    std::uint16_t position = 0;
    std::uint32_t unicode = 0;
    std::string sentence;
    sentence_words words;
};

// The cards' notes in the list's order, one a distinct character, as the
// cards file and the deck both have them.
void each_note(const cards_input& in, kanji::encodings::system_decoder& decoder,
               const std::function<void(const card_note&)>& take);

// The file's bytes: the head, then a note for each distinct character of
// the list, in the list's order (暦 once, with the record of the position
// listed first). With a text, the back has a fourth line: the sentence
// where the character first appears, empty where the text lacks it, and
// two more fields after the tags: the word of the sentence that holds the
// kanji and its reading, empty without MeCab. Anki's import maps the
// columns that are not the tags' to the note type's fields in order, so
// that they fill the third and fourth fields of a type that has them.
std::string cards_text(const cards_input& in, kanji::encodings::system_decoder& decoder);

} // namespace kanji::cards
