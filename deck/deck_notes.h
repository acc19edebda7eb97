// The notes of a list's kanji for the deck, the same kanji in the same
// order as the cards file (one note a character, 暦 once), with the same
// meaning line and sentence.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "cards.h"
#include "kanjidic.h"
#include "note_type.h"
#include "system_code.h"

namespace kanjideck {

struct deck_note {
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

// The guid of a kanji's note.
std::string note_guid(std::uint32_t unicode);

// Without KANJIDIC (kanjidic null) the reading fields hold kanji.hun's
// romanized lines, and the facts stay empty.
std::vector<deck_note> deck_notes(const kanjicards::cards_input& cards, const kanjidict::kanjidic* kanjidic,
                                  kanjiprep::system_decoder& decoder);

} // namespace kanjideck
