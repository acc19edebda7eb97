/*
 * Looks for a ready-made dictionary first and builds one in memory only when none could be read.
 * Both functions fill the same found_dictionary, so a warning from a step that failed stays in it
 * even when a later step succeeds. Finding nothing is no error to the caller: it gets an empty
 * dictionary and one more warning that says where the search went.
 */
#include "kanjistudy/dictionary_search.h"

#include "fileio/read_blocks.h"
#include "hun_build/build.h"
#include "hun_build/records.h"
#include "messages/messages.h"

namespace kanji::kanjistudy {

namespace {

// The dictionary kanjidict builds from KANJIDIC and the Hungarian meanings,
// or from KANJIDIC alone where the meanings are missing or unreadable.
bool build_from_kanjidic(const kanji::places::search_places& places, found_dictionary& found)
{
    if (places.kanjidic.empty() || !kanji::fileio::path_exists(places.kanjidic))
        return false;
    // A meanings file that is not there gives no warning here. found.used below still carries its
    // path, with the flag false, and the report words its advice from the two.
    bool with_meanings = !places.meanings.empty() && kanji::fileio::path_exists(places.meanings);
    std::vector<std::string> lines;
    auto failed = kanji::hun_build::build_lines(
        places.kanjidic,
        with_meanings ? std::vector<std::string>{places.meanings} : std::vector<std::string>{}, lines);
    // Only a failure on the meanings file is worth a second build without it; KANJIDIC would fail
    // the same way again. The second result replaces the first, so it alone decides below.
    if (failed && with_meanings && failed->path == places.meanings) {
        found.warnings.push_back(
            {failed->path,
             kanji::messages::tr("{1}; the meanings stay KANJIDIC's English ones", {failed->reason})});
        with_meanings = false;
        failed = kanji::hun_build::build_lines(places.kanjidic, {}, lines);
    }
    if (failed) {
        found.warnings.push_back({failed->path, failed->reason});
        return false;
    }
    // Through kanji.hun's bytes, so that the page is the one that the
    // dictionary kanjidict writes gives.
    found.dict = kanji::hun::parse_dictionary(kanji::hun_build::hun_text(lines));
    found.used = {dictionary_facts::source::kanjidic, places.kanjidic, places.meanings, with_meanings};
    return true;
}

} // namespace

found_dictionary find_dictionary(const kanji::places::search_places& places)
{
    found_dictionary found;
    const std::string read = kanji::hun::read_first_dictionary({places.working, places.beside_program},
                                                               found.dict, found.warnings);
    if (!read.empty()) {
        found.used.from = read == places.working ? dictionary_facts::source::working
                                                 : dictionary_facts::source::beside_program;
        found.used.path = read;
        return found;
    }
    if (build_from_kanjidic(places, found))
        return found;
    // Clears what an unsuccessful attempt may have left; found.warnings is kept on purpose.
    found.dict = {};
    found.used = {};
    const std::string reason =
        places.kanjidic.empty()
            ? kanji::messages::tr(
                  "not in the working directory nor beside the program; the page's text cells and the "
                  "cards' backs stay empty")
            : kanji::messages::tr(
                  "not in the working directory nor beside the program, and no KANJIDIC at {1}; the "
                  "page's text cells and the cards' backs stay empty",
                  {places.kanjidic});
    found.warnings.push_back({kanji::places::kanji_hun, reason});
    return found;
}

} // namespace kanji::kanjistudy
