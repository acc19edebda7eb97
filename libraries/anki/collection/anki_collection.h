// The learner's Anki collection (collection.anki2 in a profile folder) read
// back as what they know: for each kanji of the table, how far its cards
// have come. The file is only ever read: SQLite opens it read-only, with
// its settings for files that may be hostile, and a collection that Anki
// holds open, or starts to write during the read, is refused rather than
// waited for.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace kanji::collection {

// The oldest and newest schema (col.ver) known here: Anki 2.1's first to
// today's. A newer one is read, with a warning, where it still has the
// tables and columns that are read (those of schema 11, which every later
// schema has kept).
inline constexpr int oldest_schema = 11;
inline constexpr int newest_schema = 18;

// Ordered, so that a kanji takes the furthest state among its cards.
// absent: no card holds the kanji; fresh: only new cards; learning:
// reviewed, in (re)learning, no review card; young: a review card with an
// interval under mature_days; mature: some card's interval at least that.
enum class card_state : unsigned char { absent, fresh, learning, young, mature };

// What Anki calls a mature card: an interval of 21 days or more.
inline constexpr std::uint32_t mature_days = 21;

struct kanji_progress {
    card_state state = card_state::absent;
    // The longest interval in days among its reviewed cards.
    std::uint32_t interval = 0;
};

struct collection_progress {
    // Indexed by table position, 1 to 1945 ([0] unused); both positions of
    // a kanji the table holds twice (暦) take the same progress.
    std::vector<kanji_progress> by_position;
    // The collection's schema, col.ver.
    int schema = 0;
    // Lines for "program: path: warning": a schema newer than
    // newest_schema, notes too long to read.
    std::vector<std::string> warnings;
};

// Reads the collection at path, read-only; an empty string on success, else
// the reason (for "program: path: reason"). out is filled on success only.
std::string read_collection(const std::string& path, collection_progress& out);

// The same, calling during_read once the rows are read and before the files
// are looked at again, for tests of a collection written meanwhile.
std::string read_collection(const std::string& path, collection_progress& out,
                            const std::function<void()>& during_read);

// Whether a file's first bytes are an Anki collection's (SQLite's header),
// so that callers tell a collection from a text by its bytes, never its
// name. Sixteen bytes decide.
bool looks_like_collection(std::string_view first_bytes);

// The database header of the file at path, its first 100 bytes (fewer in a
// shorter file), which say whether it is a collection and whether it is in
// WAL mode; an empty string on success, else the reason it was not read.
inline constexpr std::size_t header_size = 100;
std::string read_header(const std::string& path, std::string& head);

// The known rule: reviewed (a state from learning on), or, with
// min_interval above 0, a card's interval of at least min_interval days.
bool known(const kanji_progress& k, std::uint32_t min_interval);

} // namespace kanji::collection
