// The page of where the learner stands: every kanji of the table once, in
// groups by school grade, by old JLPT level and by frequency rank, each
// cell coloured by the state of its cards in Anki, with totals per group
// and for the whole table. One UTF-8 file that needs no network: the three
// groupings are all in it, switched by radio buttons and CSS alone, so the
// page works without its script too (which only shows a tapped kanji's
// details; hovering shows them in the title).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "collection/anki_collection.h"

namespace kanji::kanjiprogress {

// What the dictionaries tell of one table position, in UTF-8.
struct kanji_facts {
    // The kanji itself.
    std::string character;
    // 1 to 6, 8 for the secondary-school kanji; 0 where KANJIDIC gives none.
    int grade = 0;
    // The old JLPT level, 4 to 1; 0 for none.
    int jlpt = 0;
    // The frequency rank; 0 for none.
    int frequency = 0;
    std::string readings;
    std::string meaning;
};

struct page_input {
    // By table position, as the collection's reader gives it.
    const kanji::collection::collection_progress* progress = nullptr;
    // By position - 1, kanji::table::kanji_count of them; without KANJIDIC the
    // grade, level and rank stay 0 and grouped is false: then the page
    // holds one group, the table in its order.
    std::vector<kanji_facts> facts;
    bool grouped = true;
    // A kanji counts as known by kanji::collection::known with this bound.
    std::uint32_t min_interval = 0;
    // With a text: its kanji (table positions), framed on the page, and its
    // name as the page names it, in UTF-8.
    const std::vector<std::uint16_t>* text = nullptr;
    std::string text_name;
};

// The counts the page shows, for the report and the tests.
struct page_totals {
    std::size_t kanji = 0;
    std::size_t known = 0;
    std::size_t text_kanji = 0;
    std::size_t text_known = 0;
};

// The whole page; its strings in the user's language (kanji::messages::tr_utf8).
std::string page_text(const page_input& in, page_totals* totals = nullptr);

} // namespace kanji::kanjiprogress
