// kanjidict: builds a whole kanji.hun from KANJIDIC, with the lines of the
// own dictionaries in place of the generated ones, later files winning.
#include <string>

#include "file_io.h"
#include "hun.h"
#include "kanjidic.h"
#include "records.h"

int main(int argc, char** argv)
{
    kanjiio::binary_stdio();
    if (argc < 3) {
        kanjiio::print_stdout("Haszn\xE1lat: kanjidict <kanjidic> <kanji.hun> [own.hun ...]\n");
        return -1;
    }
    const std::string source = argv[1];
    const std::string output = argv[2];

    // Every input is read and checked before the output is touched.
    kanjidict::kanjidic dic;
    if (auto reason = kanjidict::read_kanjidic(source, dic); !reason.empty()) {
        kanjiio::report("kanjidict", source, reason);
        return 1;
    }
    if (const int lacking = dic.lacking(); lacking > 0) {
        kanjiio::report("kanjidict", source, kanjidict::lacking_reason(lacking));
        return 1;
    }
    std::vector<std::string> lines = kanjidict::dictionary_lines(dic);
    // In argument order, so that a later file's line wins over an earlier
    // one's; every file is read before the output is touched.
    for (int i = 3; i < argc; ++i) {
        const std::string own_path = argv[i];
        kanjihun::dictionary own;
        if (auto reason = kanjihun::read_dictionary(own_path, own); !reason.empty()) {
            kanjiio::report("kanjidict", own_path, reason);
            return 1;
        }
        kanjidict::apply_own(lines, own);
    }
    if (auto reason = kanjiio::write_file(output, kanjidict::hun_text(lines)); !reason.empty()) {
        kanjiio::report("kanjidict", output, reason);
        return 1;
    }
    return 0;
}
