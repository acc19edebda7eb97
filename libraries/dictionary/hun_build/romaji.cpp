#include "hun_build/romaji.h"

#include <array>
#include <cstddef>
#include <vector>

#include "encodings/euc_jp.h"

namespace kanji::hun_build {

namespace {

// Small kana that change the syllable before them.
constexpr unsigned char small_tsu = 0xC3;
constexpr unsigned char small_ya = 0xE3;
constexpr unsigned char small_yu = 0xE5;
constexpr unsigned char small_yo = 0xE7;
constexpr unsigned char syllabic_n = 0xF3;

// The romaji of each kana by its trail byte, from 0xA1; small vowels and
// small wa stand for their sound and are joined to the syllable before.
constexpr unsigned char first_trail = 0xA1;
// clang-format off
constexpr std::array<const char*, 86> kana = {
    "a",  "a",  "i",  "i",   "u",  "u",  "e",   "e",   "o",  "o",  // A1 ぁあぃいぅうぇえぉお
    "ka", "ga", "ki", "gi",  "ku", "gu", "ke",  "ge",  "ko", "go", // AB かがきぎくぐけげこご
    "sa", "za", "shi", "ji", "su", "zu", "se",  "ze",  "so", "zo", // B5 さざしじすずせぜそぞ
    "ta", "da", "chi", "ji", "",   "tsu", "zu", "te",  "de", "to", // BF ただちぢっつづてでと
    "do", "na", "ni", "nu",  "ne", "no", "ha",  "ba",  "pa", "hi", // C9 どなにぬねのはばぱひ
    "bi", "pi", "fu", "bu",  "pu", "he", "be",  "pe",  "ho", "bo", // D3 びぴふぶぷへべぺほぼ
    "po", "ma", "mi", "mu",  "me", "mo", "ya",  "ya",  "yu", "yu", // DD ぽまみむめもゃやゅゆ
    "yo", "yo", "ra", "ri",  "ru", "re", "ro",  "wa",  "wa", "i",  // E7 ょよらりるれろゎわゐ
    "e",  "wo", "n",  "vu",  "ka", "ke",                           // F1 ゑをんヴヵヶ
};
// clang-format on

constexpr bool is_small_vowel(unsigned char trail)
{
    return trail <= 0xA9 && trail % 2 == 1;
}

constexpr bool is_vowel(char c)
{
    return c == 'a' || c == 'i' || c == 'u' || c == 'e' || c == 'o';
}

// One sound of the reading: a kana's romaji, or '.', '-' as they stand.
struct sound {
    std::string text;
    unsigned char trail = 0; // 0 for '.', '-'
};

// Joins a small ya, yu or yo to the i-syllable before it: kya, sha, cha, ja.
std::string with_small_y(const std::string& before, const char* y)
{
    if (before.size() < 2 || before.back() != 'i')
        return before + y;
    const std::string stem = before.substr(0, before.size() - 1);
    if (stem == "sh" || stem == "ch" || stem == "j")
        return stem + (y + 1);
    return stem + y;
}

// Joins a small vowel to the syllable before it, in place of its vowel.
std::string with_small_vowel(const std::string& before, const char* vowel)
{
    if (before.empty())
        return vowel;
    std::string stem = before;
    if (is_vowel(stem.back()))
        stem.pop_back();
    if (stem == "ts" || stem == "f" || stem == "v" || stem.empty())
        return stem.empty() ? std::string("w") + vowel : stem + vowel;
    return stem + vowel;
}

} // namespace

std::string romaji(std::string_view reading, bool capitals)
{
    // First the sounds, each small kana joined to the one before it.
    std::vector<sound> sounds;
    for (std::size_t i = 0; i < reading.size(); ++i) {
        const auto b = static_cast<unsigned char>(reading[i]);
        if (b == '.' || b == '-') {
            sounds.push_back({std::string(1, static_cast<char>(b)), 0});
            continue;
        }
        if (b < 0x80 || i + 1 >= reading.size())
            continue;
        const auto trail = static_cast<unsigned char>(reading[++i]);
        if (b == encodings::symbol_row && trail == encodings::long_mark) {
            // ー: the vowel of the sound before, if it ends in one.
            if (!sounds.empty() && !sounds.back().text.empty() && is_vowel(sounds.back().text.back()))
                sounds.back().text += sounds.back().text.back();
            continue;
        }
        if ((b != encodings::hiragana_row && b != encodings::katakana_row) || trail < first_trail ||
            trail >= first_trail + kana.size())
            continue;
        const char* r = kana[trail - first_trail];
        const bool after_kana =
            !sounds.empty() && sounds.back().trail != 0 && sounds.back().trail != small_tsu;
        if ((trail == small_ya || trail == small_yu || trail == small_yo) && after_kana) {
            sounds.back().text = with_small_y(sounds.back().text, r);
        } else if (is_small_vowel(trail) && after_kana) {
            sounds.back().text = with_small_vowel(sounds.back().text, r);
        } else {
            sounds.push_back({r, trail});
        }
    }

    std::string out;
    bool open = false;
    for (std::size_t k = 0; k < sounds.size(); ++k) {
        const sound& s = sounds[k];
        const sound* next = k + 1 < sounds.size() ? &sounds[k + 1] : nullptr;
        if (s.trail == 0) {
            if (s.text == "." && !open) {
                out += '(';
                open = true;
            } else if (s.text == "-") {
                if (open) {
                    out += ')';
                    open = false;
                }
                out += '-';
            }
            continue;
        }
        if (s.trail == small_tsu) {
            // Doubles the consonant that follows; tch before ch; at the end
            // or before a vowel it keeps its own sound.
            if (next && next->trail != 0 && !next->text.empty() && !is_vowel(next->text[0]) &&
                next->trail != syllabic_n)
                out += next->text.compare(0, 2, "ch") == 0 ? 't' : next->text[0];
            else
                out += "tsu";
            continue;
        }
        out += s.text;
        if (s.trail == syllabic_n && next && next->trail != 0 && !next->text.empty() &&
            (is_vowel(next->text[0]) || next->text[0] == 'y'))
            out += '\'';
    }
    if (open)
        out += ')';
    if (capitals) {
        for (char& c : out) {
            if (c >= 'a' && c <= 'z')
                c = static_cast<char>(c - 'a' + 'A');
        }
    }
    return out;
}

} // namespace kanji::hun_build
