// stroke_font: the cards' stroke-order font, made when the programs are
// built: Debian's font cut to the glyphs of the table's kanji, gzipped as
// the packages take it.
//
//     stroke_font <KanjiStrokeOrders.ttf> <output.ttf.gz>
#include <string>
#include <vector>

#include "fileio/console.h"
#include "fileio/output_file.h"
#include "fileio/read_blocks.h"
#include "font_subset/font_subset.h"
#include "package/stroke_font.h"

// Each step hands back a reason, empty on success, and the first failure ends the run with 1; a
// wrong argument count gives -1. The font is cut and compressed in memory and the output written
// last, so a failure before that leaves an existing output file as it was.
int main(int argc, char** argv)
{
    kanji::fileio::binary_stdio();
    if (argc != 3) {
        kanji::fileio::print_stdout("usage: stroke_font <font.ttf> <output.ttf.gz>\n");
        return -1;
    }
    const std::string font_path = argv[1];
    const std::string out_path = argv[2];
    std::string font;
    if (auto reason = kanji::fileio::read_whole(font_path, font); !reason.empty()) {
        kanji::fileio::report("stroke_font", font_path, reason);
        return 1;
    }
    std::vector<std::uint32_t> unicodes;
    if (auto reason = kanji::font_subset::table_unicodes(unicodes); !reason.empty()) {
        // table_unicodes() takes no path, so its failure is reported under the output's name.
        kanji::fileio::report("stroke_font", out_path, reason);
        return 1;
    }
    std::string cut;
    std::string gzip;
    // The version comes from the package's header, so the font made here and other code using that
    // constant agree on it.
    if (auto reason = kanji::font_subset::subset(font, unicodes, kanji::package::stroke_font_version, cut);
        !reason.empty()) {
        kanji::fileio::report("stroke_font", font_path, reason);
        return 1;
    }
    if (auto reason = kanji::font_subset::gzip_bytes(cut, gzip); !reason.empty()) {
        kanji::fileio::report("stroke_font", out_path, reason);
        return 1;
    }
    if (auto reason = kanji::fileio::write_file(out_path, gzip); !reason.empty()) {
        kanji::fileio::report("stroke_font", out_path, reason);
        return 1;
    }
    return 0;
}
