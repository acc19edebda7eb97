// The collection that Anki's package carries, collection.anki2: an SQLite
// database in Anki's schema 11, which every Anki and AnkiDroid still
// imports. It holds the note type, a deck under the parent deck, the notes
// and one new card a note, in the list's order.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "deck_notes.h"

namespace kanjideck {

struct collection_input {
    const std::vector<deck_note>& notes;
    // The deck's full name, Kandzsi::NAME.
    std::string deck;
    // Now, in seconds: the notes' modification time, and the base of the
    // notes' and cards' ids (milliseconds, as Anki makes them).
    std::int64_t now = 0;
};

// The database file's bytes in out, written in memory in one transaction;
// an empty string, or SQLite's reason.
std::string collection_bytes(const collection_input& in, std::string& out);

} // namespace kanjideck
