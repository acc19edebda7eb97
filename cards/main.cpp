// kanjicards: the kanji of a list as cards for Anki, with the dictionary's
// Hungarian accents kept and, given the text, the sentence where each kanji
// first appears; as a text file, or as Anki's package when the output's
// name ends in .apkg.
#include <string>
#include <vector>

#include "cards.h"
#include "file_io.h"
#include "hun.h"
#include "list_reader.h"
#include "dictionary_search.h"
#include "package.h"
#include "readings.h"
#include "sentence.h"

int main(int argc, char** argv)
{
    kanjiio::binary_stdio();
    if (argc < 3) {
        kanjiio::print_stdout("Haszn\xE1lat: kanjicards <input.lst> <output.txt> [text.sjs]\n");
        return -1;
    }
    const std::string list_path = argv[1];
    const std::string cards_path = argv[2];
    const bool package = kanjideck::is_package_path(cards_path);
    if (package && kanjideck::is_backup_name(cards_path)) {
        kanjiio::report("kanjicards", cards_path,
                        "Anki would import a package of this name as a whole collection in place of the "
                        "learner's own; choose another name");
        return 1;
    }

    // Every input is read and checked before the output is touched.
    std::vector<std::uint16_t> positions;
    if (auto reason = kanjilist::read_list(list_path, positions); !reason.empty()) {
        kanjiio::report("kanjicards", list_path, reason);
        return 1;
    }
    std::string text;
    std::string_view text_view;
    std::vector<std::uint64_t> first;
    if (argc > 3) {
        const std::string text_path = argv[3];
        if (auto reason = kanjiio::read_whole(text_path, text); !reason.empty()) {
            kanjiio::report("kanjicards", text_path, reason);
            return 1;
        }
        text_view = text;
        first = kanjicards::scan_offsets(text_view);
    }
    kanjihun::dictionary dict;
    if (auto reason = kanjihun::read_dictionary("kanji.hun", dict); !reason.empty())
        kanjiio::report("kanjicards", "kanji.hun", reason + "; the cards hold the kanji alone");

    kanjiprep::system_decoder decoder;
    if (auto reason = decoder.open(); !reason.empty()) {
        kanjiio::report("kanjicards", cards_path, reason);
        return 1;
    }
    const kanjicards::cards_input in{positions, dict, kanjicards::card_tags(list_path),
                                     argc > 3 ? &text_view : nullptr, argc > 3 ? &first : nullptr};
    std::string bytes;
    if (package) {
        // Where kanjistudy finds it.
        const std::string place = kanjistudy::places_of_program().readings;
        const kanjideck::found_kanjidic kanjidic = kanjideck::find_kanjidic(place);
        if (!kanjidic.warning.empty())
            kanjiio::report("kanjicards", kanjidic.warning_path, kanjidic.warning);
        if (!kanjidic.found)
            kanjiio::report("kanjicards", place.empty() ? "kanjidic" : place,
                            "no KANJIDIC; the readings are kanji.hun's romanized lines");
        const auto notes = kanjideck::deck_notes(in, kanjidic.found ? &kanjidic.dic : nullptr, decoder);
        const std::string deck = kanjideck::deck_name(kanjideck::text_name(in.tags));
        if (auto reason = kanjideck::package_bytes(notes, deck, kanjideck::now_seconds(), bytes);
            !reason.empty()) {
            kanjiio::report("kanjicards", cards_path, reason);
            return 1;
        }
    } else {
        bytes = kanjicards::cards_text(in, decoder);
    }
    if (auto reason = kanjiio::write_file(cards_path, bytes); !reason.empty()) {
        kanjiio::report("kanjicards", cards_path, reason);
        return 1;
    }
    return 0;
}
