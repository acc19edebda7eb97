// kanjinew: the kanji of a text's list that a list of known kanji lacks, as
// a list file of their own for kanjipage.
#include <cstdint>
#include <string>
#include <vector>

#include "difference.h"
#include "file_io.h"
#include "list_reader.h"
#include "list_writer.h"
#include "messages.h"

int main(int argc, char** argv)
{
    kanjiio::binary_stdio();
    kanjiio::check_streams_at_exit("kanjinew");
    const std::vector<std::string> args = kanjiio::arguments(argc, argv);
    if (args.size() < 4) {
        kanjiio::print_stdout(kanjimsg::tr("Használat: kanjinew <text.lst> <known.lst> <new.lst>\n"));
        return -1;
    }
    const std::string text_path = args[1];
    const std::string known_path = args[2];
    const std::string new_path = args[3];

    // Both lists are read and checked before the output is touched, so a bad
    // list loses no file and any of the three paths may be the same.
    const auto read = [](const std::string& path, std::vector<std::uint16_t>& positions) {
        const std::string reason = kanjilist::read_list(path, positions);
        if (!reason.empty())
            kanjiio::report("kanjinew", path, reason);
        return reason.empty();
    };
    std::vector<std::uint16_t> text;
    std::vector<std::uint16_t> known;
    if (!read(text_path, text) || !read(known_path, known))
        return 1;
    const std::string bytes = kanjilist::list_text(kanjinew::new_positions(text, known));
    if (auto reason = kanjiio::write_file(new_path, bytes); !reason.empty()) {
        kanjiio::report("kanjinew", new_path, reason);
        return 1;
    }
    return 0;
}
