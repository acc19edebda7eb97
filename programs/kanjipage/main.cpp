// kanjipage: turns a kanji list file and the dictionary "kanji.hun" of the
// working directory into an HTML study page.
#include <string>
#include <vector>

#include "fileio/arguments.h"
#include "fileio/console.h"
#include "fileio/output_file.h"
#include "hun/hun.h"
#include "list/list_reader.h"
#include "messages/messages.h"
#include "page/page_writer.h"
#include "places/search_places.h"

int main(int argc, char** argv)
{
    kanji::fileio::binary_stdio();
    kanji::fileio::check_streams_at_exit("kanjipage");
    const std::vector<std::string> args = kanji::fileio::arguments(argc, argv);
    if (args.size() < 3) {
        // As kanjiscan's: the same words in every language.
        kanji::fileio::print_stdout(kanji::messages::tr_fixed(
            "Használat: kanjipage <input.lst> <output.htm> [\"kanji font name\"]\n"));
        return -1;
    }
    const std::string list_path = args[1];
    const std::string page_path = args[2];
    // The title and the font name go into the page as they were given.
    kanji::page::page_options options{kanji::fileio::argument_bytes(list_path), {}};
    if (args.size() > 3)
        options.face = kanji::fileio::argument_bytes(args[3]);

    // Both inputs are read and checked before the page is created, so a bad
    // list loses no file and the list and the page may be the same path.
    std::vector<std::uint16_t> positions;
    if (auto reason = kanji::list::read_list(list_path, positions); !reason.empty()) {
        kanji::fileio::report("kanjipage", list_path, reason);
        return 1;
    }
    kanji::hun::dictionary dict;
    if (auto reason = kanji::hun::read_dictionary(kanji::places::kanji_hun, dict); !reason.empty())
        kanji::fileio::report("kanjipage", kanji::places::kanji_hun,
                              kanji::messages::tr("{1}; the text cells stay empty", {reason}));

    kanji::fileio::output_file page;
    std::string reason = page.open(page_path);
    if (reason.empty()) {
        reason = kanji::page::write_page(options, positions, dict,
                                         [&page](std::string_view piece) { return page.write(piece); });
        const std::string closed = page.close();
        if (reason.empty())
            reason = closed;
    }
    if (!reason.empty()) {
        kanji::fileio::report("kanjipage", page_path, reason);
        return 1;
    }
    return 0;
}
