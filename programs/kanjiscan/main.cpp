// kanjiscan: lists the table kanji of a Shift_JIS text into a list file.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "fileio/arguments.h"
#include "fileio/console.h"
#include "fileio/output_file.h"
#include "list/list_writer.h"
#include "messages/messages.h"
#include "scan/scan.h"

#ifdef __GLIBC__
#include <malloc.h>
#endif

int main(int argc, char** argv)
{
#ifdef __GLIBC__
    // One malloc arena for every thread: the scan's threads allocate little,
    // and a new arena costs each of them memory mappings as it starts, 1 to
    // 2 ms of a 256 MiB scan on a two-core machine.
    mallopt(M_ARENA_MAX, 1);
#endif
    kanji::fileio::binary_stdio();
    kanji::fileio::check_streams_at_exit("kanjiscan");
    const std::vector<std::string> args = kanji::fileio::arguments(argc, argv);
    if (args.size() < 3) {
        // The same words in every language; their á in the terminal's
        // encoding, and without a locale (or on Windows) the byte 0xE1 it
        // always was.
        kanji::fileio::print_stdout(
            kanji::messages::tr_fixed("Használat: kanjiscan <input.sjs> <output.lst>\n"));
        return -1;
    }
    const std::string input = args[1];
    const std::string output = args[2];
    // 128 KiB of lookup: on the heap, not the stack.
    auto sc = std::make_unique<kanji::scan::scanner>();
    // The input is read to its end before the output is touched, so a failed
    // read loses no file and input and output may be the same path.
    if (auto reason = kanji::scan::scan_file(input, *sc); !reason.empty()) {
        kanji::fileio::report("kanjiscan", input, reason);
        return 1;
    }
    if (sc->odd_byte != 0)
        kanji::fileio::report("kanjiscan", input, kanji::scan::odd_pair_warning(sc->odd_byte));
    if (auto reason = kanji::fileio::write_file(output, kanji::list::list_text(sc->recorded));
        !reason.empty()) {
        kanji::fileio::report("kanjiscan", output, reason);
        return 1;
    }
    return 0;
}
