// Kana as the cards write a word's reading: in hiragana, whatever script
// the dictionary gives it in.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kanji::words {

// Whether a character is kana: hiragana, katakana or the prolonged sound
// mark ー and the iteration marks ゝゞヽヾ.
bool is_kana(std::uint32_t unicode);

// Whether a character is written with kanji: a CJK ideograph, or 々 and 〆,
// which stand for one; such a character takes a reading above it.
bool is_kanji(std::uint32_t unicode);

// UTF-8 text with its katakana ァ-ヶ (and ヽヾ) made hiragana ぁ-ゖ (ゝゞ);
// ー, ヷ-ヺ, which hiragana lacks, and everything else unchanged.
std::string hiragana(std::string_view text);


} // namespace kanji::words
