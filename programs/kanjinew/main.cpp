// kanjinew: the kanji of a text's list that a list of known kanji lacks, as
// a list file of their own for kanjipage. The known kanji may instead be
// those the learner has reviewed in Anki: their collection, or the profile's
// that --anki finds.
#include <cstdint>
#include <string>
#include <vector>

#include "collection/known_source.h"
#include "fileio/arguments.h"
#include "fileio/console.h"
#include "fileio/output_file.h"
#include "fileio/read_blocks.h"
#include "list/difference.h"
#include "list/list_reader.h"
#include "list/list_writer.h"
#include "messages/messages.h"

namespace {

constexpr const char* program = "kanjinew";

int usage()
{
    kanji::fileio::print_stdout(kanji::messages::tr(
        "Használat: kanjinew <text.lst> <known.lst | collection.anki2> <new.lst>\n"
        "       kanjinew --anki [profile] <text.lst> <new.lst>\n"
        "       --known-interval DAYS: known once a card's interval reaches DAYS days\n"));
    return -1;
}

} // namespace

int main(int argc, char** argv)
{
    kanji::fileio::binary_stdio();
    kanji::fileio::check_streams_at_exit("kanjinew");
    std::vector<std::string> args = kanji::fileio::arguments(argc, argv);
    kanji::collection::known_options options;
    if (!kanji::collection::take_known_options(args, 2, options) || args.size() < (options.anki ? 3u : 4u))
        return usage();
    const std::string text_path = args[1];
    std::string known_path = options.anki ? std::string() : args[2];
    const std::string new_path = args[options.anki ? 2 : 3];

    // Both lists are read and checked before the output is touched, so a bad
    // list loses no file and any of the three paths may be the same.
    const auto read = [](const std::string& path, std::vector<std::uint16_t>& positions) {
        const std::string reason = kanji::list::read_list(path, positions);
        if (!reason.empty())
            kanji::fileio::report(program, path, reason);
        return reason.empty();
    };
    std::vector<std::uint16_t> text;
    std::vector<std::uint16_t> known;
    if (!read(text_path, text))
        return 1;
    bool collection = options.anki;
    if (!collection) {
        if (auto reason = kanji::collection::opens_as_collection(known_path, collection); !reason.empty()) {
            kanji::fileio::report(program, known_path, reason);
            return 1;
        }
    }
    if (collection) {
        const kanji::collection::known_report read =
            kanji::collection::read_known(options, known_path, known);
        if (!read.reason.empty()) {
            kanji::fileio::report(program, read.path, read.reason);
            return 1;
        }
        for (const std::string& warning : read.warnings)
            kanji::fileio::report(program, read.path, warning);
        // A list may take a known list's place, never the learner's collection's.
        if (new_path == known_path || kanji::fileio::same_regular_file(new_path, known_path)) {
            kanji::fileio::report(program, new_path,
                                  kanji::messages::tr("this is the Anki collection, which is only read"));
            return 1;
        }
    } else if (options.interval_given) {
        kanji::fileio::report(program, known_path,
                              kanji::messages::tr("--known-interval needs an Anki collection"));
        return 1;
    } else if (!read(known_path, known)) {
        return 1;
    }
    const std::string bytes = kanji::list::list_text(kanji::list::new_positions(text, known));
    if (auto reason = kanji::fileio::write_file(new_path, bytes); !reason.empty()) {
        kanji::fileio::report(program, new_path, reason);
        return 1;
    }
    return 0;
}
