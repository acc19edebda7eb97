// Where kanjistudy finds its dictionary, so that a learner needs no step of
// their own: the user's kanji.hun in the working directory, as kanjipage
// reads it; else the kanji.hun beside the program (the Windows archive
// ships one); else one built in memory as kanjidict builds it, from
// KANJIDIC where Debian installs it and the installed Hungarian meanings;
// else none, and the page's text cells stay empty.
#pragma once

#include <string>
#include <vector>

#include "hun.h"
#include "report.h"

namespace kanjistudy {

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
};

// The folder of MeCab's dictionary beside the program on Windows.
inline constexpr const char* words_folder = "mecab";

// KANJIDIC's path: where Debian's kanjidic package installs it.
inline constexpr const char* debian_kanjidic = "/usr/share/edict/kanjidic";

// The places of this program: kanji.hun in the working directory and in
// the program's folder, and on other systems than Windows KANJIDIC and the
// Hungarian meanings below the program's prefix.
search_places places_of_program();

// A warning: the file it concerns and why.
struct search_warning {
    std::string path;
    std::string reason;
};

struct found_dictionary {
    kanjihun::dictionary dict;
    // Which one was used, for the report.
    dictionary_facts used;
    std::vector<search_warning> warnings;
};

// Reads the first dictionary found. A file there that cannot be read is a
// warning, and the search goes on.
found_dictionary find_dictionary(const search_places& places);

} // namespace kanjistudy
