// What a learner's Anki collection says of each table kanji: the state of
// its cards and their longest interval.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kanjianki {

enum class card_state : unsigned char { absent, fresh, learning, young, mature };

struct kanji_progress {
    card_state state = card_state::absent;
    // The longest interval among its cards, in days.
    std::uint32_t interval = 0;
};

struct collection_progress {
    // By table position; [0] unused.
    std::vector<kanji_progress> by_position;
    int schema = 0;
};

std::string read_collection(const std::string& path, collection_progress& out);
bool looks_like_collection(std::string_view first_bytes);

// Reviewed, or with min_interval > 0 an interval of at least min_interval.
inline bool known(const kanji_progress& k, std::uint32_t min_interval)
{
    if (min_interval > 0)
        return k.interval >= min_interval;
    return k.state == card_state::learning || k.state == card_state::young || k.state == card_state::mature;
}

} // namespace kanjianki
