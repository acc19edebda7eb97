// kanjistudy: from a Japanese text to its study page and its cards for Anki
// in one step, beside the text, with the dictionary found on its own.
#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "cards/cards.h"
#include "cards/deck_cards.h"
#include "collection/known_source.h"
#include "cpu/threads.h"
#include "fileio/arguments.h"
#include "fileio/console.h"
#include "fileio/explorer.h"
#include "fileio/output_file.h"
#include "fileio/shown_name.h"
#include "kanjidic_file/readings.h"
#include "kanjistudy/dictionary_search.h"
#include "kanjistudy/outputs.h"
#include "kanjistudy/report.h"
#include "list/difference.h"
#include "messages/messages.h"
#include "package/package.h"
#include "page/page_writer.h"
#include "pass/text_pass.h"
#include "scan/scan.h"
#include "table/kanji_table.h"
#include "words/tagger.h"

namespace {

constexpr const char* program = "kanjistudy";

// The text's kanji and kanjiprep's and kanjiscan's warnings on it.
bool read_input(const std::string& path, kanji::encodings::system_decoder* decoder,
                kanji::pass::text_kanji& kanji)
{
    if (auto reason = kanji::pass::read_text(path, decoder, kanji)) {
        kanji::fileio::report(program, path, *reason);
        return false;
    }
    for (const std::string& line : kanji.warnings)
        kanji::fileio::report(program, path, line);
    if (kanji.odd_byte != 0)
        kanji::fileio::report(program, path, kanji::scan::odd_pair_warning(kanji.odd_byte));
    return true;
}

// The known kanji: those of a known text, or those the learner has reviewed
// in Anki, from a collection (told from a text by its bytes) or the one
// --anki finds; known_anki is set in the second case.
bool read_known(const kanji::collection::known_options& options, std::string path,
                std::vector<std::uint16_t>& known, bool& known_anki)
{
    known_anki = options.anki;
    if (!known_anki) {
        if (auto reason = kanji::collection::opens_as_collection(path, known_anki); !reason.empty()) {
            kanji::fileio::report(program, path, reason);
            return false;
        }
    }
    if (known_anki) {
        const kanji::collection::known_report read = kanji::collection::read_known(options, path, known);
        if (!read.reason.empty())
            kanji::fileio::report(program, read.path, read.reason);
        for (const std::string& warning : read.warnings)
            kanji::fileio::report(program, read.path, warning);
        return read.reason.empty();
    }
    if (options.interval_given) {
        kanji::fileio::report(program, path,
                              kanji::messages::tr("--known-interval needs an Anki collection"));
        return false;
    }
    kanji::pass::text_kanji text;
    if (!read_input(path, nullptr, text))
        return false;
    known = std::move(text.positions);
    return true;
}

// The run but for the console window's part; page_path is set once the
// page has been written.
int study(std::vector<std::string> args, std::string& page_path)
{
    kanji::collection::known_options anki;
    // An argument past the known text would be ignored: the user meant it
    // for something (an encoding, as kanjiprep takes), so it is refused.
    // --writing: a writing card beside each kanji's card.
    bool writing = false;
    if (!kanji::fileio::take_flag(args, "--writing", writing) ||
        !kanji::collection::take_known_options(args, 1, anki) || args.size() < 2 ||
        args.size() > (anki.anki ? 2u : 3u)) {
        kanji::fileio::print_stdout(kanji::messages::tr(
            "Használat: kanjistudy <text> [known text | collection.anki2]\n"
            "       kanjistudy --anki [profile] <text>\n"
            "       --known-interval DAYS: known once a card's interval reaches DAYS days\n"
            "       --writing: a card that asks for the kanji beside each kanji's card\n"));
        return -1;
    }
    const std::string text_path = args[1];
    const std::optional<std::string> known_path =
        args.size() > 2 && !anki.anki ? std::optional<std::string>(args[2]) : std::nullopt;

    std::vector<std::string> inputs{text_path};
    if (known_path)
        inputs.push_back(*known_path);
    const kanji::kanjistudy::output_names names = kanji::kanjistudy::outputs_of(text_path, inputs);

    // Every input is read and checked before an output is touched. The
    // cards' sentences are decoded as the text is read.
    kanji::encodings::system_decoder decoder;
    if (auto reason = decoder.open(); !reason.empty()) {
        kanji::fileio::report(program, names.cards, reason);
        return 1;
    }
    kanji::pass::text_kanji text;
    if (!read_input(text_path, &decoder, text))
        return 1;
    std::vector<std::uint16_t> positions = text.positions;
    bool known_anki = false;
    if (known_path || anki.anki) {
        std::vector<std::uint16_t> known;
        if (!read_known(anki, known_path.value_or(""), known, known_anki))
            return 1;
        positions = kanji::list::new_positions(text.positions, known);
    }

    const kanji::places::search_places places = kanji::places::places_of_program();
    // MeCab, for the cards' words: opened once every input has been read
    // and checked, and only for cards to make; opening it (some ms) goes on
    // beside the reading of the dictionaries.
    kanji::words::model words(places.words);
    std::optional<kanji::cpu::background> opening;
    if (!positions.empty())
        opening.emplace([&words] { words.open(); });
    kanji::kanjistudy::found_dictionary found = kanji::kanjistudy::find_dictionary(places);
    for (const auto& warning : found.warnings)
        kanji::fileio::report(program, warning.path, warning.reason);
    const kanji::kanjidic_file::found_kanjidic kanjidic =
        kanji::kanjidic_file::find_kanjidic(places.readings);
    if (!kanjidic.warning.empty())
        kanji::fileio::report(program, kanjidic.warning_path, kanjidic.warning);

    // A text with no kanji to study still gets its page, as kanjipage
    // writes one without rows, but no cards and no deck: an empty deck is
    // not worth importing. Those of an earlier run go, so that none stays
    // looking like this text's.
    const bool deck = !positions.empty();
    if (!deck) {
        if (known_path && !text.positions.empty())
            kanji::fileio::report(
                program, text_path,
                kanji::messages::tr_n(
                    "its one kanji is in {2}: no cards and no deck were made",
                    "all its {1} kanji are in {2}: no cards and no deck were made", text.positions.size(),
                    {kanji::messages::count(text.positions.size()), kanji::fileio::shown_name(*known_path)}));
        else
            kanji::fileio::report(
                program, text_path,
                kanji::messages::tr(
                    "holds none of the {1} kanji of the table: no cards and no deck were made",
                    {kanji::messages::count(kanji::table::kanji_count)}));
    }
    const std::string page = kanji::page::page_text({names.title, {}}, positions, found.dict);
    // MeCab reads the sentences of the new kanji alone.
    std::vector<kanji::cards::sentence_words> sentence_words;
    if (opening)
        opening->wait();
    if (deck)
        sentence_words = kanji::cards::words_by_position(words, positions, text.sentences);
    const kanji::cards::cards_input cards_in{positions, found.dict, names.tags, &text.sentences,
                                             &sentence_words};
    std::string cards;
    std::vector<kanji::package::deck_note> notes;
    kanji::package::stroke_font strokes;
    bool strokes_found = false;
    kanji::package::package_file package;
    if (deck) {
        cards = kanji::cards::cards_text(cards_in, decoder);
        notes = kanji::package::deck_notes(kanji::cards::deck_cards(cards_in, decoder), cards_in.tags,
                                           kanjidic.found ? &kanjidic.dic : nullptr, decoder, writing);
        strokes_found = kanji::package::open_stroke_font(places.strokes, strokes);
        if (auto reason = kanji::package::package_bytes(notes, names.deck, kanji::package::now_seconds(),
                                                        strokes_found ? &strokes : nullptr, package);
            !reason.empty()) {
            kanji::fileio::report(program, names.package, reason);
            return 1;
        }
    }
    if (auto failed =
            kanji::kanjistudy::write_outputs(names.page, page, deck ? names.cards : std::string(), cards,
                                             deck ? names.package : std::string(), package)) {
        kanji::fileio::report(program, failed->path, failed->reason);
        return 1;
    }
    page_path = names.page;
    std::vector<std::string> removed;
    if (!deck) {
        for (const std::string& old : {names.cards, names.package}) {
            bool was = false;
            if (auto reason = kanji::fileio::remove_file(old, was); !reason.empty()) {
                kanji::fileio::report(program, old, reason);
                return 1;
            }
            if (was)
                removed.push_back(old);
        }
    }

    kanji::kanjistudy::report_facts facts;
    facts.page = names.page;
    facts.cards = names.cards;
    facts.text_kanji = text.positions.size();
    if (known_path || anki.anki)
        facts.new_kanji = positions.size();
    facts.known_from_anki = known_anki;
    // One card a line below the head (no field holds a line end), one a
    // character: 暦's two positions make one.
    const auto lines_in = [](std::string_view bytes) {
        return static_cast<std::size_t>(std::count(bytes.begin(), bytes.end(), '\n'));
    };
    facts.made_deck = deck;
    facts.removed = removed;
    if (deck)
        facts.cards_count = lines_in(cards) - lines_in(kanji::cards::cards_head);
    facts.package = names.package;
    facts.deck = names.deck;
    facts.notes_count = notes.size();
    facts.dictionary = found.used;
    facts.readings = kanjidic.path;
    facts.readings_place = places.readings;
    facts.words_asked = words.tried() && !notes.empty();
    facts.words = words.place();
    facts.words_place = places.words;
    facts.strokes_missing = deck && !strokes_found;
    facts.strokes_place = places.strokes;
    kanji::fileio::print_stdout(kanji::kanjistudy::report_text(facts));
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    kanji::fileio::binary_stdio();
    kanji::fileio::check_streams_at_exit("kanjistudy");
    // A window made for this run closes with it: the learner must first
    // see the page and what was printed.
    const bool own_console = kanji::fileio::own_console();
    std::string page;
    const int status = study(kanji::fileio::arguments(argc, argv), page);
    if (own_console)
        kanji::fileio::show_page_and_wait(program, page);
    return status;
}
