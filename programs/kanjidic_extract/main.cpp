// kanjidic_extract: the lines of KANJIDIC that the deck needs, for the
// Windows archive, where no KANJIDIC is installed: one line for each
// character of the table, in the table's order, with the kanji, its JIS
// code, the fields S, G, J and F and the readings, in KANJIDIC's own format
// and encoding (EUC-JP), under a head of comment lines that credit it.
//
//     kanjidic_extract <kanjidic> <output>
#include <string>
#include <string_view>
#include <vector>

#include "fileio/console.h"
#include "fileio/output_file.h"
#include "fileio/read_blocks.h"
#include "kanjidic_file/kanjidic.h"
#include "table/kanji_table.h"

namespace {

constexpr std::string_view head =
    "# The lines of KANJIDIC for the 1,945 kanji of kanjistudy and kanjicards, cut to\n"
    "# their readings, strokes (S), school grade (G), old JLPT level (J) and\n"
    "# frequency rank (F). KANJIDIC is the property of the Electronic Dictionary\n"
    "# Research and Development Group, and is used in conformance with the Group's\n"
    "# licence (https://www.edrdg.org/edrdg/licence.html); this extract is under\n"
    "# the Creative Commons Attribution-ShareAlike 4.0 International licence.\n";

void add_field(std::string& line, char letter, const std::string& digits)
{
    if (!digits.empty())
        line += ' ' + std::string(1, letter) + digits;
}

} // namespace

int main(int argc, char** argv)
{
    kanji::fileio::binary_stdio();
    if (argc != 3) {
        kanji::fileio::print_stdout("usage: kanjidic_extract <kanjidic> <output>\n");
        return -1;
    }
    std::string bytes;
    if (auto reason = kanji::fileio::read_whole(argv[1], bytes); !reason.empty()) {
        kanji::fileio::report("kanjidic_extract", argv[1], reason);
        return 1;
    }
    std::vector<std::string> by_code(65536);
    for (std::size_t at = 0; at < bytes.size();) {
        std::size_t end = bytes.find('\n', at);
        if (end == std::string::npos)
            end = bytes.size();
        std::string_view line(bytes.data() + at, end - at);
        at = end + 1;
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        std::uint32_t code = 0;
        kanji::kanjidic_file::entry e;
        if (!kanji::kanjidic_file::parse_line(line, code, e) || !by_code[code].empty())
            continue;
        std::string cut(line.substr(0, 7));
        add_field(cut, 'S', e.strokes);
        add_field(cut, 'G', e.grade);
        add_field(cut, 'J', e.jlpt);
        add_field(cut, 'F', e.frequency);
        for (const std::string& r : e.on)
            cut += ' ' + r;
        for (const std::string& r : e.kun)
            cut += ' ' + r;
        by_code[code] = cut + '\n';
    }
    std::string out(head);
    std::vector<bool> written(65536, false);
    for (int p = 1; p <= kanji::table::kanji_count; ++p) {
        const std::uint32_t code = kanji::table::kanji_code(p);
        if (written[code])
            continue;
        written[code] = true;
        if (by_code[code].empty()) {
            kanji::fileio::report("kanjidic_extract", argv[1],
                                  "no entry for table position " + std::to_string(p));
            return 1;
        }
        out += by_code[code];
    }
    if (auto reason = kanji::fileio::write_file(argv[2], out); !reason.empty()) {
        kanji::fileio::report("kanjidic_extract", argv[2], reason);
        return 1;
    }
    return 0;
}
