// kanjicards: the kanji of a list as cards for Anki, with the dictionary's
// Hungarian accents kept and, given the text, the sentence where each kanji
// first appears.
#include <string>
#include <vector>

#include "cards.h"
#include "file_io.h"
#include "hun.h"
#include "list_reader.h"
#include "sentence.h"
#include "messages.h"

int main(int argc, char** argv)
{
    kanjiio::binary_stdio();
    if (argc < 3) {
        kanjiio::print_stdout(kanjimsg::tr("Használat: kanjicards <input.lst> <output.txt> [text.sjs]\n"));
        return -1;
    }
    const std::string list_path = argv[1];
    const std::string cards_path = argv[2];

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
        kanjiio::report("kanjicards", "kanji.hun",
                        kanjimsg::tr("{1}; the cards hold the kanji alone", {reason}));

    kanjiprep::system_decoder decoder;
    if (auto reason = decoder.open(); !reason.empty()) {
        kanjiio::report("kanjicards", cards_path, reason);
        return 1;
    }
    const kanjicards::cards_input in{positions, dict, kanjicards::card_tags(list_path),
                                     argc > 3 ? &text_view : nullptr, argc > 3 ? &first : nullptr};
    if (auto reason = kanjiio::write_file(cards_path, kanjicards::cards_text(in, decoder)); !reason.empty()) {
        kanjiio::report("kanjicards", cards_path, reason);
        return 1;
    }
    return 0;
}
