// The notes of a list's kanji for the deck, from the cards' own notes: the
// same kanji in the same order as the cards file (one note a character, 暦
// once), with the same meaning line and sentence.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "encodings/system_code.h"
#include "kanjidic_file/kanjidic.h"
#include "package/note_type.h"

namespace kanji::package {

struct deck_note {
    // The kanji's code point, from which the note's and its card's ids come.
    std::uint32_t unicode = 0;
    // From the kanji alone, so that the next text's package updates the note.
    std::string guid;
    std::array<std::string, field_count> fields;
    // Space-separated: the cards' tags, then the grade's and the old JLPT
    // level's (évfolyam_1, JLPT_4) where KANJIDIC has them.
    std::string tags;
};

// KANJIDIC's school grade (G) in the words of the card: "általános iskola
// 3. osztály", "középiskola", "névkandzsi"; another value as it is.
std::string grade_text(std::string_view grade);

// A kanji of the cards, as the deck takes it: its first position in the
// list, its character, its dictionary record's lines as the cards' HTML
// (kanji.hun's romanized readings and its meaning line), its sentence, and
// what MeCab read there: the word that holds the kanji, its reading, and
// the sentence in Anki's furigana form.
struct kanji_card {
    std::uint16_t position = 0;
    std::uint32_t unicode = 0;
    std::string on_line;
    std::string kun_line;
    std::string meaning;
    std::string sentence;
    std::string word;
    std::string word_reading;
    std::string furigana;
};

// The guid of a kanji's note.
std::string note_guid(std::uint32_t unicode);

// What the writing card's front shows of the word: the word with each of
// the kanji's characters made ＿, or ＿ alone where there is no word, so
// that the field, which turns the card on, is never empty.
std::string writing_cue(std::string_view word, std::uint32_t unicode);

// Every note tagged tags. Without KANJIDIC (kanjidic null) the reading
// fields hold kanji.hun's romanized lines, and the facts stay empty. With
// writing, each note's writing field is filled, which makes its writing
// card.
std::vector<deck_note> deck_notes(const std::vector<kanji_card>& cards, std::string_view tags,
                                  const kanji::kanjidic_file::kanjidic* kanjidic,
                                  kanji::encodings::system_decoder& decoder, bool writing = false);

} // namespace kanji::package
