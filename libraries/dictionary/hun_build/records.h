// The dictionary that kanjidict writes: kanji.hun's layout, record p in lines
// 3p-2 to 3p (the on-readings in capitals, the kun-readings, the English
// meanings), every line at most 255 bytes and ending CR LF.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "hun/hun.h"
#include "kanjidic_file/kanjidic.h"

namespace kanji::hun_build {

// Items joined by ", ", ending at the last whole item that fits in a line;
// a first item that alone is too long is cut.
std::string join_items(const std::vector<std::string>& items);

// The three lines of one record; a line without items holds "-".
std::vector<std::string> record_lines(const kanjidic_file::entry& e);

// All 5,835 lines, record by record.
std::vector<std::string> dictionary_lines(const kanjidic_file::kanjidic& dic);

// Each line of the user's own dictionary that holds at least one byte takes
// the place of the line with the same number, byte for byte.
void apply_own(std::vector<std::string>& lines, const kanji::hun::dictionary& own);

// The file's bytes: every line with a CR LF end.
std::string hun_text(const std::vector<std::string>& lines);

} // namespace kanji::hun_build
