// kanjiprep: makes a Japanese text in UTF-8, UTF-16, Shift_JIS, EUC-JP or
// ISO-2022-JP the scanner's input: double-byte Shift_JIS and CR LF only.
#include <optional>
#include <string>
#include <vector>

#include "encoding/detect.h"
#include "fileio/file_io.h"
#include "convert/prep_file.h"
#include "messages/messages.h"

int main(int argc, char** argv)
{
    kanjiio::binary_stdio();
    kanjiio::check_streams_at_exit("kanjiprep");
    const std::vector<std::string> args = kanjiio::arguments(argc, argv);
    if (args.size() < 3) {
        kanjiio::print_stdout(
            kanjimsg::tr("Használat: kanjiprep <input> <output.sjs> "
                         "[UTF-8|UTF-16|UTF-16LE|UTF-16BE|SHIFT_JIS|EUC-JP|ISO-2022-JP]\n"));
        return -1;
    }
    const std::string input = args[1];
    const std::string output = args[2];
    std::optional<kanjiprep::encoding> given;
    if (args.size() > 3) {
        given = kanjiprep::encoding_named(args[3]);
        if (!given) {
            // The names that encoding_named() takes, in the message's words.
            kanjiio::report("kanjiprep", args[3],
                            kanjimsg::tr("unknown encoding; known are UTF-8, UTF-16 (or UTF-16LE, UTF-16BE), "
                                         "SHIFT_JIS (or CP932, SJIS), EUC-JP (or EUCJP), ISO-2022-JP"));
            return 1;
        }
    }
    kanjiprep::preparer p(given);
    if (auto failed = kanjiprep::prep_file(input, output, p)) {
        kanjiio::report("kanjiprep", failed->path, failed->reason);
        return 1;
    }
    for (const auto& line : kanjiprep::warnings(p))
        kanjiio::report("kanjiprep", input, line);
    return 0;
}
