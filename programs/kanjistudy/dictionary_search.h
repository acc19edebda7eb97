// Where kanjistudy finds its dictionary, so that a learner needs no step of
// their own: the user's kanji.hun in the working directory, as kanjipage
// reads it; else the kanji.hun beside the program (the Windows archive
// ships one); else one built in memory as kanjidict builds it, from
// KANJIDIC where Debian installs it and the installed Hungarian meanings;
// else none, and the page's text cells stay empty.
#pragma once

#include <string>
#include <vector>

#include "hun/hun.h"
#include "kanjistudy/report.h"
#include "places/search_places.h"

namespace kanji::kanjistudy {

struct found_dictionary {
    kanji::hun::dictionary dict;
    // Which one was used, for the report.
    dictionary_facts used;
    std::vector<kanji::hun::search_warning> warnings;
};

// Reads the first dictionary found. A file there that cannot be read is a
// warning, and the search goes on.
found_dictionary find_dictionary(const kanji::places::search_places& places);

} // namespace kanji::kanjistudy
