// The collection that Anki's package carries, collection.anki2: an SQLite
// database in Anki's schema 11, which every Anki and AnkiDroid still
// imports. It holds the note type, a deck under the parent deck, the notes
// and one new card a note, and a writing card for a note that asks for
// one, in the list's order.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "package/deck_notes.h"

namespace kanji::package {

struct collection_input {
    const std::vector<deck_note>& notes;
    // The deck's full name, Kandzsi::NAME.
    std::string deck;
    // Now, in seconds: the notes' and the collection's modification time.
    std::int64_t now = 0;
};

// A kanji's note id, its card's and its writing card's: the same in every
// package, never another kanji's, and times in milliseconds as Anki's own
// ids are, which some clients sort by.
std::int64_t note_id(std::uint32_t unicode);
std::int64_t card_id(std::uint32_t unicode);
std::int64_t writing_card_id(std::uint32_t unicode);

// The id of the deck of that name: the parent deck's for the parent deck,
// else one that the name alone gives, so that every package of a text has
// the same deck.
std::int64_t deck_id(std::string_view deck);

// The database file's bytes in out, written in memory in one transaction;
// an empty string, or SQLite's reason.
std::string collection_bytes(const collection_input& in, std::string& out);

} // namespace kanji::package
