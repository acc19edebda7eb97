// The cards' notes as Anki's package takes them.
#pragma once

#include <vector>

#include "cards/cards.h"
#include "package/deck_notes.h"

namespace kanjicards {

// Each note of the cards, in the cards file's order, with its record's
// lines as the cards show them.
std::vector<kanjideck::kanji_card> deck_cards(const cards_input& in, kanjiprep::system_decoder& decoder);

} // namespace kanjicards
