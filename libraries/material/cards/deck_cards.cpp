/*
 * Collects the notes that each_note hands over into package cards, in the order they come.
 */
#include "cards/deck_cards.h"

namespace kanji::cards {

std::vector<kanji::package::kanji_card> deck_cards(const cards_input& in,
                                                   kanji::encodings::system_decoder& decoder)
{
    std::vector<kanji::package::kanji_card> cards;
    each_note(in, decoder, [&](const card_note& note) {
        const std::size_t first_line = 3u * note.position - 2;
        cards.push_back({note.position, note.unicode, line_html(in.dict, first_line),
                         line_html(in.dict, first_line + 1), line_html(in.dict, first_line + 2),
                         note.sentence, note.words.word, note.words.reading, note.words.furigana});
    });
    return cards;
}

} // namespace kanji::cards
