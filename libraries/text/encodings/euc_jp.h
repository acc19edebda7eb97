// The EUC-JP bytes that KANJIDIC's readings are made of: hiragana in row
// 0xA4 and katakana in row 0xA5, with the same trail byte for the same
// sound, and the long-vowel mark ー at 0xA1 0xBC. A kanji is two bytes of
// 0xA1-0xFE, its JIS X 0208 code with the high bits set.
#pragma once

namespace kanji::encodings {

inline constexpr unsigned char hiragana_row = 0xA4;
inline constexpr unsigned char katakana_row = 0xA5;
inline constexpr unsigned char symbol_row = 0xA1;
inline constexpr unsigned char long_mark = 0xBC;

} // namespace kanji::encodings
