// The sentence rule read as plainly as possible, over the whole text held in
// memory: from the kanji's pair back and forth over the text's pairs, as
// the cards made them before they were found as the text streams by.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "encodings/html_text.h"
#include "encodings/system_code.h"
#include "sentence/sentence.h"

namespace kanjitest {

// The character of the pair at at as a card shows it; 0 for a line end.
inline std::uint32_t shown_char(std::string_view sjs, std::size_t at,
                                kanji::encodings::system_decoder& decoder)
{
    const auto b1 = static_cast<unsigned char>(sjs[at]);
    const auto b2 = static_cast<unsigned char>(sjs[at + 1]);
    if (b1 == 0x0D && b2 == 0x0A)
        return 0;
    const std::uint16_t u = decoder.unicode_of(static_cast<std::uint16_t>(b1 << 8 | b2));
    if (u == 0)
        return 0xFFFD;
    if (u >= 0xFF01 && u <= 0xFF5E)
        return u - 0xFF01 + 0x21;
    return u == 0x3000 ? ' ' : u;
}

inline bool ends_sentence(std::uint32_t u)
{
    return u == 0x3002 || u == '.' || u == '!' || u == '?';
}

// The sentence around the pair at offset, as its card's back shows it.
inline std::string whole_text_sentence(std::string_view sjs, std::size_t at,
                                       kanji::encodings::system_decoder& decoder)
{
    constexpr std::size_t context = 40;
    const auto char_at = [&](std::size_t i) { return shown_char(sjs, i, decoder); };
    const auto more_before = [&](std::size_t i) {
        for (; i >= 2; i -= 2) {
            const std::uint32_t u = char_at(i - 2);
            if (u != ' ')
                return u != 0 && !ends_sentence(u);
        }
        return false;
    };
    const auto more_after = [&](std::size_t i) {
        for (; i + 2 <= sjs.size(); i += 2) {
            const std::uint32_t u = char_at(i);
            if (u != ' ')
                return u != 0;
        }
        return false;
    };

    std::vector<std::uint32_t> lead;
    std::size_t i = at;
    for (; i >= 2 && lead.size() < context; i -= 2) {
        const std::uint32_t u = char_at(i - 2);
        if (u == 0 || ends_sentence(u))
            break;
        lead.insert(lead.begin(), u);
    }
    const bool cut_before = lead.size() == context && more_before(i);

    std::vector<std::uint32_t> tail;
    bool at_mark = false;
    std::size_t j = at + 2;
    for (; j + 2 <= sjs.size() && tail.size() < context && !at_mark; j += 2) {
        const std::uint32_t u = char_at(j);
        if (u == 0)
            break;
        tail.push_back(u);
        at_mark = ends_sentence(u);
    }
    const bool cut_after = !at_mark && tail.size() == context && more_after(j);

    if (!cut_before)
        lead.erase(lead.begin(),
                   std::find_if(lead.begin(), lead.end(), [](std::uint32_t u) { return u != ' '; }));
    if (!cut_after)
        while (!tail.empty() && tail.back() == ' ')
            tail.pop_back();

    std::string out = cut_before ? "\xE2\x80\xA6" : "";
    for (const std::uint32_t u : lead)
        kanji::encodings::append_html(out, u);
    out += "<b>";
    kanji::encodings::append_html(out, char_at(at));
    out += "</b>";
    for (const std::uint32_t u : tail)
        kanji::encodings::append_html(out, u);
    if (cut_after)
        out += "\xE2\x80\xA6";
    return out;
}

// The sentences of a scan's first appearances by position - 1, an empty one
// where the text lacks the character.
inline std::vector<std::string> whole_text_sentences(std::string_view sjs,
                                                     const std::vector<std::uint16_t>& recorded,
                                                     const std::vector<std::uint64_t>& offsets,
                                                     kanji::encodings::system_decoder& decoder)
{
    const std::vector<std::uint64_t> first = kanji::sentence::first_offsets(recorded, offsets);
    std::vector<std::string> out(first.size());
    for (std::size_t p = 0; p < first.size(); ++p)
        if (first[p] != kanji::sentence::not_in_text)
            out[p] = whole_text_sentence(sjs, static_cast<std::size_t>(first[p]), decoder);
    return out;
}

} // namespace kanjitest
