// kanjiscan: lists the table kanji of a Shift_JIS text into a list file.
#include <memory>
#include <string_view>

#include "file_io.h"
#include "list_writer.h"
#include "scan.h"

int main(int argc, char** argv)
{
    kanjiio::binary_stdio();
    if (argc < 3) {
        kanjiio::print_stdout("Haszn\xE1lat: kanjiscan <input.sjs> <output.lst>\n");
        return -1;
    }
    const std::string input = argv[1];
    const std::string output = argv[2];
    // 128 KiB of lookup: on the heap, not the stack.
    auto sc = std::make_unique<kanjiscan::scanner>();
    // The input is read to its end before the output is touched, so a failed
    // read loses no file and input and output may be the same path.
    if (auto reason = kanjiscan::scan_file(input, *sc); !reason.empty()) {
        kanjiio::report("kanjiscan", input, reason);
        return 1;
    }
    if (sc->odd_byte != 0)
        kanjiio::report("kanjiscan", input, kanjiscan::odd_pair_warning(sc->odd_byte));
    if (auto reason = kanjiio::write_file(output, kanjilist::list_text(sc->recorded)); !reason.empty()) {
        kanjiio::report("kanjiscan", output, reason);
        return 1;
    }
    return 0;
}
