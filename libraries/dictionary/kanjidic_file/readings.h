// The readings and facts of a kanji as the deck's fields show them, from
// KANJIDIC's entry: the on-readings in katakana and the kun-readings in
// hiragana, joined by "、", the okurigana after KANJIDIC's '.' in
// parentheses (ひと(つ)) and an affix's '-' kept (-どき); the kana decoded
// through the system's code page 932, as the cards' sentences are.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "encodings/system_code.h"
#include "kanjidic_file/kanjidic.h"

namespace kanji::kanjidic_file {

// One reading, given in EUC-JP, in UTF-8; bytes that are neither a
// double-byte character, '.' nor '-' are dropped.
std::string reading_text(std::string_view euc, kanji::encodings::system_decoder& decoder);

// Readings joined by "、".
std::string readings_text(const std::vector<std::string>& readings,
                          kanji::encodings::system_decoder& decoder);

// The deck's KANJIDIC at path, where there is one (an empty path names
// none): read whole, or a failure's warning.
struct found_kanjidic {
    bool found = false;
    kanji::kanjidic_file::kanjidic dic;
    std::string path;
    std::string warning_path;
    std::string warning;
};
found_kanjidic find_kanjidic(const std::string& path);

} // namespace kanji::kanjidic_file
