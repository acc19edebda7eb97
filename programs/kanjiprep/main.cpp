// kanjiprep: makes a Japanese text in UTF-8, UTF-16, Shift_JIS, EUC-JP or
// ISO-2022-JP the scanner's input: double-byte Shift_JIS and CR LF only.
#include <optional>
#include <string>
#include <vector>

#include "convert/prep_file.h"
#include "encodings/detect.h"
#include "fileio/arguments.h"
#include "fileio/console.h"
#include "messages/messages.h"

// Runs in one order: arguments, named encoding, conversion, warnings. Status is -1 for missing
// arguments, 1 for an unknown encoding name or a failed conversion, and 0 otherwise, warnings
// included.
int main(int argc, char** argv)
{
    kanji::fileio::binary_stdio();
    kanji::fileio::check_streams_at_exit("kanjiprep");
    const std::vector<std::string> args = kanji::fileio::arguments(argc, argv);
    // The program's name is args[0], so three entries mean that both input and output were given.
    if (args.size() < 3) {
        kanji::fileio::print_stdout(
            kanji::messages::tr("Használat: kanjiprep <input> <output.sjs> "
                                "[UTF-8|UTF-16|UTF-16LE|UTF-16BE|SHIFT_JIS|EUC-JP|ISO-2022-JP]\n"));
        return -1;
    }
    const std::string input = args[1];
    const std::string output = args[2];
    // Stays empty when the third argument is left out, and the preparer then gets no encoding.
    std::optional<kanji::encodings::encoding> given;
    if (args.size() > 3) {
        given = kanji::encodings::encoding_named(args[3]);
        if (!given) {
            // The names that encoding_named() takes, in the message's words.
            kanji::fileio::report(
                "kanjiprep", args[3],
                kanji::messages::tr("unknown encoding; known are UTF-8, UTF-16 (or UTF-16LE, UTF-16BE), "
                                    "SHIFT_JIS (or CP932, SJIS), EUC-JP (or EUCJP), ISO-2022-JP"));
            return 1;
        }
    }
    kanji::convert::preparer p(given);
    // A set result means failure and carries its own path, so the message names that path instead
    // of assuming the input.
    if (auto failed = kanji::convert::prep_file(input, output, p)) {
        kanji::fileio::report("kanjiprep", failed->path, failed->reason);
        return 1;
    }
    // Read from the same preparer after the conversion has run through it.
    for (const auto& line : kanji::convert::warnings(p))
        kanji::fileio::report("kanjiprep", input, line);
    return 0;
}
