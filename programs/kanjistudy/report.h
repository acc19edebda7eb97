// What kanjistudy tells the learner on standard output once both files are
// written: where they are, how many kanji, how to import the package, and
// which dictionary and readings.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace kanji::kanjistudy {

// Which dictionary was used.
struct dictionary_facts {
    enum class source { working, beside_program, kanjidic, none };
    source from = source::none;
    // The kanji.hun beside the program, or KANJIDIC.
    std::string path;
    // With KANJIDIC: where the Hungarian meanings were looked for (empty
    // where the program's folder is unknown), and whether they were read
    // or, missing or unreadable, left KANJIDIC's English ones.
    std::string meanings;
    bool hungarian = false;
};

struct report_facts {
    std::string page;
    std::string cards;
    std::size_t text_kanji = 0;
    // With a known text: how many of them are new.
    std::optional<std::size_t> new_kanji;
    // Whether the cards and the package were made: not for a page without
    // rows, whose deck would be empty. The outputs of an earlier run that
    // were removed in their place.
    bool made_deck = true;
    std::vector<std::string> removed;
    // Whether the known kanji came from Anki: the report then tells how
    // much of the text the learner knows.
    bool known_from_anki = false;
    std::size_t cards_count = 0;
    std::string package;
    std::string deck;
    std::size_t notes_count = 0;
    dictionary_facts dictionary;
    // The KANJIDIC of the package's readings, or empty where none was
    // found at readings_place (which may be empty too).
    std::string readings;
    std::string readings_place;
    // Whether MeCab was asked for the words of the cards' sentences (not
    // where there were none), and its dictionary's folder where it was
    // found; where not, the folder it was looked for in, if one was named.
    bool words_asked = false;
    std::string words;
    std::string words_place;
    // Whether the package was made without the stroke-order font, and
    // where it was looked for (empty where the program's folder is
    // unknown).
    bool strokes_missing = false;
    std::string strokes_place;
};

std::string report_text(const report_facts& facts);

} // namespace kanji::kanjistudy
