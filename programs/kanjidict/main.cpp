// kanjidict: builds a whole kanji.hun from KANJIDIC, with the lines of the
// own dictionaries in place of the generated ones, later files winning.
#include <string>
#include <vector>

#include "fileio/arguments.h"
#include "fileio/console.h"
#include "fileio/output_file.h"
#include "hun_build/build.h"
#include "hun_build/records.h"
#include "messages/messages.h"

int main(int argc, char** argv)
{
    kanji::fileio::binary_stdio();
    kanji::fileio::check_streams_at_exit("kanjidict");
    const std::vector<std::string> args = kanji::fileio::arguments(argc, argv);
    if (args.size() < 3) {
        kanji::fileio::print_stdout(
            kanji::messages::tr("Használat: kanjidict <kanjidic> <kanji.hun> [own.hun ...]\n"));
        return -1;
    }
    const std::string source = args[1];
    const std::string output = args[2];

    // Every input is read and checked before the output is touched.
    std::vector<std::string> lines;
    if (auto failed = kanji::hun_build::build_lines(
            source, std::vector<std::string>(args.begin() + 3, args.end()), lines)) {
        kanji::fileio::report("kanjidict", failed->path, failed->reason);
        return 1;
    }
    if (auto reason = kanji::fileio::write_file(output, kanji::hun_build::hun_text(lines)); !reason.empty()) {
        kanji::fileio::report("kanjidict", output, reason);
        return 1;
    }
    return 0;
}
