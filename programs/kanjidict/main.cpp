// kanjidict: builds a whole kanji.hun from KANJIDIC, with the lines of the
// own dictionaries in place of the generated ones, later files winning.
#include <string>
#include <vector>

#include "hun_build/build.h"
#include "fileio/file_io.h"
#include "hun_build/records.h"
#include "messages/messages.h"

int main(int argc, char** argv)
{
    kanjiio::binary_stdio();
    kanjiio::check_streams_at_exit("kanjidict");
    const std::vector<std::string> args = kanjiio::arguments(argc, argv);
    if (args.size() < 3) {
        kanjiio::print_stdout(kanjimsg::tr("Használat: kanjidict <kanjidic> <kanji.hun> [own.hun ...]\n"));
        return -1;
    }
    const std::string source = args[1];
    const std::string output = args[2];

    // Every input is read and checked before the output is touched.
    std::vector<std::string> lines;
    if (auto failed =
            kanjidict::build_lines(source, std::vector<std::string>(args.begin() + 3, args.end()), lines)) {
        kanjiio::report("kanjidict", failed->path, failed->reason);
        return 1;
    }
    if (auto reason = kanjiio::write_file(output, kanjidict::hun_text(lines)); !reason.empty()) {
        kanjiio::report("kanjidict", output, reason);
        return 1;
    }
    return 0;
}
