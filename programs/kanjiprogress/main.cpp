// kanjiprogress: where the learner stands over the table's kanji, from
// their Anki collection, as one page; with a text, how much of it they know.
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "collection/anki_collection.h"
#include "places/anki_profiles.h"
#include "fileio/explorer.h"
#include "hun/hun.h"
#include "fileio/file_io.h"
#include "messages/messages.h"
#include "kanjiprogress/progress_facts.h"
#include "kanjiprogress/progress_options.h"
#include "kanjiprogress/progress_page.h"
#include "kanjidic_file/readings.h"
#include "scan/scan.h"
#include "places/search_places.h"
#include "pass/text_pass.h"

namespace {

constexpr const char* program = "kanjiprogress";

bool looks_like_collection_file(const std::string& path)
{
    std::string head;
    std::string bytes;
    // Only the head is wanted; a file that cannot be read is no collection
    // and its error comes when it is read as the text.
    kanjiio::read_blocks(path, [&head](const unsigned char* data, std::size_t size) {
        head.append(reinterpret_cast<const char*>(data), std::min<std::size_t>(size, 100 - head.size()));
        return head.size() < 100;
    });
    return kanjianki::looks_like_collection(head);
}

// The meanings for the page: the user's kanji.hun as kanjistudy finds it,
// else the installed Hungarian meanings read as they are, KANJIDIC's
// English ones filling what they lack. Building a whole dictionary as
// kanjistudy does would read KANJIDIC a second time for readings in romaji
// that the page does not show.
struct meanings {
    kanjihun::dictionary dict;
    // A file that could not be read, and why; the search went on.
    std::vector<std::pair<std::string, std::string>> warnings;
};

meanings find_meanings(const kanjiplaces::search_places& places)
{
    meanings found;
    for (const std::string& path : {places.working, places.beside_program, places.meanings}) {
        if (path.empty() || !kanjiio::path_exists(path))
            continue;
        if (auto reason = kanjihun::read_dictionary(path, found.dict); !reason.empty()) {
            found.warnings.push_back({path, kanjimsg::tr("{1}; looking for another dictionary", {reason})});
            continue;
        }
        return found;
    }
    found.dict = {};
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
        kanjiprogress::parse_arguments(args, looks_like_collection_file, kanjiio::path_exists);
    if (!parsed) {
        kanjiio::print_stdout(kanjimsg::tr("Használat: kanjiprogress [--anki [NAME] | COLLECTION] [TEXT] [-o "
                                           "PAGE] [--known-interval DAYS]\n"));
        return -1;
    }
    const kanjiprogress::options& o = *parsed;

    std::string collection = o.collection;
    if (o.anki) {
        if (auto reason = kanjiplaces::find_anki_collection(o.profile, collection); !reason.empty()) {
            kanjiio::report(program, "--anki", reason);
            return 1;
        }
    }
    for (const std::string& input : {collection, o.text}) {
        if (!input.empty() && kanjiio::same_regular_file(input, o.page)) {
            kanjiio::report(program, o.page, kanjimsg::tr("is one of the inputs; name another page with -o"));
            return 1;
        }
    }

    // Every input is read and checked before the page is touched.
    kanjianki::collection_progress learned;
    if (auto reason = kanjianki::read_collection(collection, learned); !reason.empty()) {
        kanjiio::report(program, collection, reason);
        return 1;
    }
    kanjitext::text_kanji text;
    if (!o.text.empty()) {
        if (auto reason = kanjitext::read_text(o.text, nullptr, text)) {
            kanjiio::report(program, o.text, *reason);
            return 1;
        }
        for (const std::string& line : text.warnings)
            kanjiio::report(program, o.text, line);
        if (text.odd_byte != 0)
            kanjiio::report(program, o.text, kanjiscan::odd_pair_warning(text.odd_byte));
    }

    kanjiprep::system_decoder decoder;
    if (auto reason = decoder.open(); !reason.empty()) {
        kanjiio::report(program, o.page, reason);
        return 1;
    }
    const kanjiplaces::search_places places = kanjiplaces::places_of_program();
    const kanjideck::found_kanjidic kanjidic = kanjideck::find_kanjidic(places.readings);
    if (!kanjidic.warning.empty())
        kanjiio::report(program, kanjidic.warning_path, kanjidic.warning);
    if (!kanjidic.found) {
        kanjiio::report(program, places.readings.empty() ? "kanjidic" : places.readings,
                        kanjimsg::tr("no KANJIDIC: the page shows the kanji in the table's order, without "
                                     "school grades, JLPT levels and frequency ranks"));
    }
    const meanings found = find_meanings(places);
    for (const auto& [path, reason] : found.warnings)
        kanjiio::report(program, path, reason);

    kanjiprogress::page_input in;
    in.progress = &learned;
    in.facts = kanjiprogress::facts_of(kanjidic.found ? &kanjidic.dic : nullptr, found.dict, decoder);
    in.grouped = kanjidic.found;
    in.min_interval = o.min_interval;
    if (!o.text.empty()) {
        in.text = &text.positions;
        in.text_name = std::string(kanjiio::file_name(o.text));
    }
    kanjiprogress::page_totals totals;
    const std::string page = kanjiprogress::page_text(in, &totals);
    if (auto reason = kanjiio::write_file(o.page, page); !reason.empty()) {
        kanjiio::report(program, o.page, reason);
        return 1;
    }
    page_path = o.page;

    const auto pct = [](std::size_t part, std::size_t whole) {
        return std::to_string(whole == 0 ? 0 : part * 100 / whole);
    };
    std::string report = kanjimsg::tr("{1}: known {2} of {3} kanji ({4}%)\n",
                                      {o.page, std::to_string(totals.known), std::to_string(totals.kanji),
                                       pct(totals.known, totals.kanji)});
    if (!o.text.empty()) {
        report += kanjimsg::tr("{1}: known {2} of the text's {3} kanji ({4}%)\n",
                               {o.text, std::to_string(totals.text_known), std::to_string(totals.text_kanji),
                                pct(totals.text_known, totals.text_kanji)});
    }
    kanjiio::print_stdout(report);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    kanjiio::binary_stdio();
    kanjiio::check_streams_at_exit("kanjiprogress");
    // Started from Explorer, the window closes with the program: the page
    // is opened for the learner and the window waits for a key.
    const bool own_console = kanjiio::own_console();
    std::string page;
    const int status = progress(kanjiio::arguments(argc, argv), own_console, page);
    if (own_console)
        kanjiio::show_page_and_wait(program, page);
    return status;
}
