// kanjicards: the kanji of a list as cards for Anki, with the dictionary's
// Hungarian accents kept and, given the text, the sentence where each kanji
// first appears; as a text file, or as Anki's package when the output's
// name ends in .apkg.
#include <memory>
#include <string>
#include <vector>

#include "cards/cards.h"
#include "cards/deck_cards.h"
#include "fileio/arguments.h"
#include "fileio/console.h"
#include "fileio/output_file.h"
#include "fileio/read_blocks.h"
#include "hun/hun.h"
#include "kanjidic_file/readings.h"
#include "list/list_reader.h"
#include "messages/messages.h"
#include "package/package.h"
#include "places/search_places.h"
#include "scan/scan.h"
#include "sentence/sentence.h"
#include "words/tagger.h"

namespace {

// The sentences of the text at path by position - 1, the text read once in
// blocks; the failure's reason, or an empty string.
std::string read_sentences(const std::string& path, kanji::encodings::system_decoder& decoder,
                           std::vector<kanji::sentence::plain_sentence>& sentences)
{
    auto sc = std::make_unique<kanji::scan::scanner>();
    kanji::scan::scan_start(*sc);
    kanji::sentence::sentence_finder finder(decoder);
    // Once the list is complete and its last sentence has ended, nothing
    // later changes a card; a pipe is still read to its end.
    const std::string reason = kanji::fileio::read_blocks(
        path,
        [&](const unsigned char* data, std::size_t size) {
            kanji::sentence::scan_for_sentences(*sc, finder,
                                                std::string_view(reinterpret_cast<const char*>(data), size));
            return !sc->complete() || finder.waiting();
        },
        kanji::fileio::after_stop::drain_stream);
    if (!reason.empty())
        return reason;
    finder.finish();
    sentences = kanji::sentence::sentences_by_position(sc->recorded, finder.sentences());
    return {};
}

} // namespace

int main(int argc, char** argv)
{
    kanji::fileio::binary_stdio();
    kanji::fileio::check_streams_at_exit("kanjicards");
    std::vector<std::string> args = kanji::fileio::arguments(argc, argv);
    // --writing: a writing card beside each kanji's card.
    bool writing = false;
    if (!kanji::fileio::take_flag(args, "--writing", writing) || args.size() < 3) {
        kanji::fileio::print_stdout(
            kanji::messages::tr("Használat: kanjicards <input.lst> <output.txt> [text.sjs]\n") +
            kanji::messages::tr("       --writing: a card that asks for the kanji beside each kanji's card\n"));
        return -1;
    }
    const std::string list_path = args[1];
    const std::string cards_path = args[2];
    const bool package = kanji::package::is_package_path(cards_path);
    if (package && kanji::package::is_backup_name(cards_path)) {
        kanji::fileio::report(
            "kanjicards", cards_path,
            kanji::messages::tr("Anki would import a package of this name as a whole collection in place of "
                                "the learner's own; choose another name"));
        return 1;
    }
    if (writing && !package) {
        kanji::fileio::report("kanjicards", cards_path,
                              kanji::messages::tr("--writing makes its cards in Anki's package alone, an "
                                                  "output ending in .apkg"));
        return 1;
    }

    // Every input is read and checked before the output is touched.
    std::vector<std::uint16_t> positions;
    if (auto reason = kanji::list::read_list(list_path, positions); !reason.empty()) {
        kanji::fileio::report("kanjicards", list_path, reason);
        return 1;
    }
    // The sentences are decoded as the text is read.
    kanji::encodings::system_decoder decoder;
    if (auto reason = decoder.open(); !reason.empty()) {
        kanji::fileio::report("kanjicards", cards_path, reason);
        return 1;
    }
    std::vector<kanji::sentence::plain_sentence> sentences;
    if (args.size() > 3) {
        const std::string text_path = args[3];
        if (auto reason = read_sentences(text_path, decoder, sentences); !reason.empty()) {
            kanji::fileio::report("kanjicards", text_path, reason);
            return 1;
        }
    }
    kanji::hun::dictionary dict;
    if (auto reason = kanji::hun::read_dictionary(kanji::places::kanji_hun, dict); !reason.empty())
        kanji::fileio::report("kanjicards", kanji::places::kanji_hun,
                              kanji::messages::tr("{1}; the cards hold the kanji alone", {reason}));

    // Where kanjistudy finds them.
    const kanji::places::search_places places = kanji::places::places_of_program();
    kanji::words::model words(places.words);
    const std::vector<kanji::cards::sentence_words> sentence_words =
        kanji::cards::words_by_position(words, positions, sentences);
    const kanji::cards::cards_input in{positions, dict, kanji::cards::card_tags(list_path),
                                       args.size() > 3 ? &sentences : nullptr,
                                       args.size() > 3 ? &sentence_words : nullptr};
    // The cards' text, or the package with the font it takes from its file.
    kanji::package::stroke_font strokes;
    kanji::package::package_file output;
    if (package) {
        const std::string& place = places.readings;
        const kanji::kanjidic_file::found_kanjidic kanjidic = kanji::kanjidic_file::find_kanjidic(place);
        if (!kanjidic.warning.empty())
            kanji::fileio::report("kanjicards", kanjidic.warning_path, kanjidic.warning);
        if (!kanjidic.found)
            kanji::fileio::report(
                "kanjicards", place.empty() ? kanji::places::kanjidic_extract : place,
                kanji::messages::tr("no KANJIDIC; the readings are kanji.hun's romanized lines"));
        const auto notes = kanji::package::deck_notes(kanji::cards::deck_cards(in, decoder), in.tags,
                                                      kanjidic.found ? &kanjidic.dic : nullptr, decoder, writing);
        const std::string deck = kanji::package::deck_name(kanji::cards::text_tag(list_path));
        const bool strokes_found = kanji::package::open_stroke_font(places.strokes, strokes);
        if (!strokes_found)
            kanji::fileio::report("kanjicards", places.strokes.empty() ? kanji::places::strokes_file : places.strokes,
                                  kanji::messages::tr("no stroke-order font; the cards show the kanji without "
                                                      "their stroke order"));
        if (auto reason = kanji::package::package_bytes(notes, deck, kanji::package::now_seconds(),
                                                        strokes_found ? &strokes : nullptr, output);
            !reason.empty()) {
            kanji::fileio::report("kanjicards", cards_path, reason);
            return 1;
        }
    } else {
        output.bytes = kanji::cards::cards_text(in, decoder);
    }
    kanji::fileio::output_file out;
    std::string reason = out.open(cards_path);
    if (reason.empty())
        reason = kanji::package::write_package(out, output);
    if (reason.empty())
        reason = out.close();
    if (!reason.empty()) {
        kanji::fileio::report("kanjicards", cards_path, reason);
        return 1;
    }
    // Said once the cards are there, of the cards as they are.
    if (words.tried() && words.place().empty())
        kanji::fileio::report(
            "kanjicards", "mecab",
            places.words.empty()
                ? kanji::messages::tr("no MeCab dictionary; the words of the sentences are left out "
                                      "(apt install mecab-ipadic-utf8)")
                : kanji::messages::tr("no MeCab dictionary; the words of the sentences are left out"));
    return 0;
}
