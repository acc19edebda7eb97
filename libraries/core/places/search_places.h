// Where the programs look for their dictionaries: the user's kanji.hun in
// the working directory, as kanjipage reads it; the kanji.hun beside the
// program (the Windows archive ships one); KANJIDIC where Debian installs
// it, or on Windows the extract of it beside the program; and the
// Hungarian meanings installed with the programs.
#pragma once

#include <string>

namespace kanji::places {

// The dictionary's file name, in the working directory and beside the
// program.
inline constexpr const char* kanji_hun = "kanji.hun";

// KANJIDIC's path: where Debian's kanjidic package installs it.
inline constexpr const char* debian_kanjidic = "/usr/share/edict/kanjidic";

// The name of the extract of KANJIDIC that the Windows archive ships beside
// the programs, made when it is built: KANJIDIC's lines of the table's
// kanji, each cut to the fields the deck shows, in KANJIDIC's format.
inline constexpr const char* kanjidic_extract = "kanjidic";

// The places searched, in order; an empty one is left out.
struct search_places {
    std::string working;
    std::string beside_program;
    std::string kanjidic;
    std::string meanings;
    // The KANJIDIC of the package's readings and facts: Debian's, or on
    // Windows the extract beside the program.
    std::string readings;
    // MeCab's dictionary, for the words of the cards' sentences: on
    // Windows the folder beside the program; elsewhere empty, for the one
    // MeCab's own configuration names.
    std::string words;
    // The cards' stroke-order font that the build made: with the data on
    // Linux, beside the program on Windows.
    std::string strokes;
};

// The file name of the cards' stroke-order font (package/stroke_font.h).
inline constexpr const char* strokes_file = "kanji-strokes.ttf.gz";

// The folder of MeCab's dictionary beside the program on Windows.
inline constexpr const char* words_folder = "mecab";

// The places of this program: kanji.hun in the working directory and in
// the program's folder, and on other systems than Windows KANJIDIC and the
// Hungarian meanings below the program's prefix.
search_places places_of_program();

} // namespace kanji::places
