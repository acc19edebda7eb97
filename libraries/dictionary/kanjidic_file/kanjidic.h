// Reading KANJIDIC, the EUC-JP kanji dictionary: one kanji a line, the kanji,
// its JIS X 0208 code in hex, index fields (ASCII letters and digits), the
// readings (on-readings in katakana, kun-readings in hiragana, '.' before
// the okurigana, '-' marking an affix), then after T1 or T2 the name
// readings, and the meanings, each in braces. Lines opening with '#' are
// comments; a line that does not have this form is skipped.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "table/jis_code.h"
#include "table/kanji_table.h"

namespace kanji::kanjidic_file {

// What a record is made of, each list in KANJIDIC's order, as KANJIDIC's
// bytes (the readings in EUC-JP).
struct entry {
    bool found = false;
    std::vector<std::string> on;
    std::vector<std::string> kun;
    std::vector<std::string> meanings;
    // The index fields S (strokes; the first, the right count), G (school
    // grade), J (old JLPT level) and F (frequency rank), as their digits;
    // empty where the line has none.
    std::string strokes;
    std::string grade;
    std::string jlpt;
    std::string frequency;
};

// The Shift_JIS code of a JIS X 0208 code, as for every program.
using kanji::table::jis_to_sjis;

// Parses one line without its line end. Returns false for a comment or a
// line that is not a KANJIDIC entry; else sets code to the kanji's Shift_JIS
// code and fills e.
bool parse_line(std::string_view line, std::uint32_t& code, entry& e);

// The entries of the table's positions, 暦 at both of its positions.
struct kanjidic {
    // Index 0 is position 1.
    std::vector<entry> entries = std::vector<entry>(kanji::table::kanji_count);

    // How many positions have no entry.
    int lacking() const;
};

// Splits KANJIDIC into lines block by block and keeps the first entry of
// each table kanji.
class kanjidic_reader {
public:
    explicit kanjidic_reader(kanjidic& dic);
    bool feed(const unsigned char* data, std::size_t size);
    void finish();

private:
    void take_line();

    kanjidic& dic_;
    std::string line_;
    bool too_long_ = false;
};

// Why a file lacking entries for some table positions is refused.
std::string lacking_reason(int lacking);

kanjidic parse_kanjidic(std::string_view bytes);
// Returns an empty string or the reason the file could not be read.
std::string read_kanjidic(const std::string& path, kanjidic& dic);

} // namespace kanji::kanjidic_file
