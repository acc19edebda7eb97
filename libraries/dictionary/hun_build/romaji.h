// KANJIDIC's readings in ASCII: modified Hepburn as learners know it (shi,
// chi, tsu, fu, ji; ぢ ji and づ zu; を wo; long vowels spelled out, kou and
// juu; ー repeats the vowel before it; っ doubles the next consonant, tch
// before ch; ん is n, n' before a vowel or y).
#pragma once

#include <string>
#include <string_view>

namespace kanji::hun_build {

// The romaji of one reading, given in EUC-JP: kana, with '.' before the
// okurigana, which come out in parentheses, and '-' marking an affix, which
// stays. Capitals for on-readings. Bytes that are not kana, '.' or '-' are
// dropped.
std::string romaji(std::string_view reading, bool capitals);

} // namespace kanji::hun_build
