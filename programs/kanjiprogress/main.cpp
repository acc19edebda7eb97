// kanjiprogress: where the learner stands over the table's kanji, from
// their Anki collection, as one page; with a text, how much of it they know.
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "collection/anki_collection.h"
#include "collection/known_source.h"
#include "fileio/arguments.h"
#include "fileio/console.h"
#include "fileio/explorer.h"
#include "fileio/output_file.h"
#include "fileio/path_names.h"
#include "fileio/read_blocks.h"
#include "hun/hun.h"
#include "kanjidic_file/readings.h"
#include "kanjiprogress/progress_facts.h"
#include "kanjiprogress/progress_options.h"
#include "kanjiprogress/progress_page.h"
#include "messages/messages.h"
#include "pass/text_pass.h"
#include "places/anki_profiles.h"
#include "places/search_places.h"
#include "scan/scan.h"

namespace {

constexpr const char* program = "kanjiprogress";

bool looks_like_collection_file(const std::string& path)
{
    // A file that cannot be read is no collection; its error comes when it
    // is read as the text.
    bool is_collection = false;
    kanji::collection::opens_as_collection(path, is_collection);
    return is_collection;
}

// The meanings for the page: the user's kanji.hun as kanjistudy finds it,
// else the installed Hungarian meanings read as they are, KANJIDIC's
// English ones filling what they lack. Building a whole dictionary as
// kanjistudy does would read KANJIDIC a second time for readings in romaji
// that the page does not show.
struct meanings {
    kanji::hun::dictionary dict;
    std::vector<kanji::hun::search_warning> warnings;
};

meanings find_meanings(const kanji::places::search_places& places)
{
    meanings found;
    kanji::hun::read_first_dictionary({places.working, places.beside_program, places.meanings}, found.dict,
                                      found.warnings);
    return found;
}

// The run but for the console window's part; page_path is set once the
// page has been written.
int progress(std::vector<std::string> args, bool own_console, std::string& page_path)
{
    // A double-click gives no argument: the profile's collection, then.
    if (args.size() == 1 && own_console)
        args.push_back("--anki");
    const auto parsed =
        kanji::kanjiprogress::parse_arguments(args, looks_like_collection_file, kanji::fileio::path_exists);
    if (!parsed) {
        kanji::fileio::print_stdout(
            kanji::messages::tr("Használat: kanjiprogress [--anki [NAME] | COLLECTION] [TEXT] [-o "
                                "PAGE] [--known-interval DAYS]\n"));
        return -1;
    }
    const kanji::kanjiprogress::options& o = *parsed;

    std::string collection = o.collection;
    if (o.anki) {
        if (auto reason = kanji::places::find_anki_collection(o.profile, collection); !reason.empty()) {
            kanji::fileio::report(program, "--anki", reason);
            return 1;
        }
    }
    for (const std::string& input : {collection, o.text}) {
        if (!input.empty() && kanji::fileio::same_regular_file(input, o.page)) {
            kanji::fileio::report(program, o.page,
                                  kanji::messages::tr("is one of the inputs; name another page with -o"));
            return 1;
        }
    }

    // Every input is read and checked before the page is touched.
    kanji::collection::collection_progress learned;
    if (auto reason = kanji::collection::read_collection(collection, learned); !reason.empty()) {
        kanji::fileio::report(program, collection, reason);
        return 1;
    }
    for (const std::string& warning : learned.warnings)
        kanji::fileio::report(program, collection, warning);
    kanji::pass::text_kanji text;
    if (!o.text.empty()) {
        if (auto reason = kanji::pass::read_text(o.text, nullptr, text)) {
            kanji::fileio::report(program, o.text, *reason);
            return 1;
        }
        for (const std::string& line : text.warnings)
            kanji::fileio::report(program, o.text, line);
        if (text.odd_byte != 0)
            kanji::fileio::report(program, o.text, kanji::scan::odd_pair_warning(text.odd_byte));
    }

    kanji::encodings::system_decoder decoder;
    if (auto reason = decoder.open(); !reason.empty()) {
        kanji::fileio::report(program, o.page, reason);
        return 1;
    }
    const kanji::places::search_places places = kanji::places::places_of_program();
    const kanji::kanjidic_file::found_kanjidic kanjidic =
        kanji::kanjidic_file::find_kanjidic(places.readings);
    if (!kanjidic.warning.empty())
        kanji::fileio::report(program, kanjidic.warning_path, kanjidic.warning);
    if (!kanjidic.found) {
        kanji::fileio::report(
            program, places.readings.empty() ? "kanjidic" : places.readings,
            kanji::messages::tr("no KANJIDIC: the page shows the kanji in the table's order, without "
                                "school grades, JLPT levels and frequency ranks"));
    }
    const meanings found = find_meanings(places);
    for (const auto& [path, reason] : found.warnings)
        kanji::fileio::report(program, path, reason);

    kanji::kanjiprogress::page_input in;
    in.progress = &learned;
    in.facts = kanji::kanjiprogress::facts_of(kanjidic.found ? &kanjidic.dic : nullptr, found.dict, decoder);
    in.grouped = kanjidic.found;
    in.min_interval = o.min_interval;
    if (!o.text.empty()) {
        in.text = &text.positions;
        in.text_name = std::string(kanji::fileio::file_name(o.text));
    }
    kanji::kanjiprogress::page_totals totals;
    const std::string page = kanji::kanjiprogress::page_text(in, &totals);
    if (auto reason = kanji::fileio::write_file(o.page, page); !reason.empty()) {
        kanji::fileio::report(program, o.page, reason);
        return 1;
    }
    page_path = o.page;

    const auto pct = [](std::size_t part, std::size_t whole) {
        return std::to_string(whole == 0 ? 0 : part * 100 / whole);
    };
    std::string report = kanji::messages::tr("{1}: known {2} of {3} kanji ({4}%)\n",
                                             {o.page, std::to_string(totals.known),
                                              std::to_string(totals.kanji), pct(totals.known, totals.kanji)});
    if (!o.text.empty()) {
        report +=
            kanji::messages::tr("{1}: known {2} of the text's {3} kanji ({4}%)\n",
                                {o.text, std::to_string(totals.text_known), std::to_string(totals.text_kanji),
                                 pct(totals.text_known, totals.text_kanji)});
    }
    kanji::fileio::print_stdout(report);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    kanji::fileio::binary_stdio();
    kanji::fileio::check_streams_at_exit("kanjiprogress");
    // Started from Explorer, the window closes with the program: the page
    // is opened for the learner and the window waits for a key.
    const bool own_console = kanji::fileio::own_console();
    std::string page;
    const int status = progress(kanji::fileio::arguments(argc, argv), own_console, page);
    if (own_console)
        kanji::fileio::show_page_and_wait(program, page);
    return status;
}
