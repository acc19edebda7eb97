// The cards' notes as Anki's package takes them.
#pragma once

#include <vector>

#include "cards/cards.h"
#include "package/deck_notes.h"

namespace kanji::cards {

// Each note of the cards, in the cards file's order, with its record's
// lines as the cards show them.
std::vector<kanji::package::kanji_card> deck_cards(const cards_input& in,
                                                   kanji::encodings::system_decoder& decoder);

} // namespace kanji::cards
