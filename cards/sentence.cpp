#include "sentence.h"

#include <algorithm>
#include <memory>

#include "field.h"
#include "kanji_table.h"
#include "scan.h"

namespace kanjicards {

namespace {

constexpr std::uint32_t replacement = 0xFFFD;
constexpr std::uint32_t ideographic_space = 0x3000;

// The characters of a pair as the card shows them; 0 for a line end.
std::uint32_t pair_unicode(std::string_view sjs, std::size_t at, kanjiprep::system_decoder& decoder)
{
    const auto b1 = static_cast<unsigned char>(sjs[at]);
    const auto b2 = static_cast<unsigned char>(sjs[at + 1]);
    if (b1 == 0x0D && b2 == 0x0A)
        return 0;
    const std::uint16_t u = decoder.unicode_of(static_cast<std::uint16_t>(b1 << 8 | b2));
    if (u == 0)
        return replacement;
    // What kanjiprep made full-width goes back to ASCII.
    if (u >= 0xFF01 && u <= 0xFF5E)
        return u - 0xFF01 + 0x21;
    if (u == ideographic_space)
        return ' ';
    return u;
}

// 。．！？ (the ASCII ones come full-width from kanjiprep and are given back).
bool ends_sentence(std::uint32_t u)
{
    return u == 0x3002 || u == '.' || u == '!' || u == '?';
}

} // namespace

std::vector<std::uint64_t> first_offsets(const std::vector<std::uint16_t>& recorded,
                                         const std::vector<std::uint64_t>& offsets)
{
    std::vector<std::uint64_t> first(kanji::kanji_count, not_in_text);
    for (std::size_t i = 0; i < recorded.size() && i < offsets.size(); ++i)
        first[recorded[i] - 1u] = offsets[i];
    // A character's first appearance is the earliest record of its
    // positions (暦's second position is recorded after its first).
    for (int p = 1; p <= kanji::kanji_count; ++p) {
        if (!kanji::first_of_its_code(p) || kanji::same_code_after(p) == 0)
            continue;
        std::uint64_t earliest = not_in_text;
        for (int q = p; q != 0; q = kanji::same_code_after(q))
            earliest = std::min(earliest, first[q - 1u]);
        for (int q = p; q != 0; q = kanji::same_code_after(q))
            first[q - 1u] = earliest;
    }
    return first;
}

std::vector<std::uint64_t> scan_offsets(std::string_view sjs)
{
    // 128 KiB of lookup: on the heap.
    auto sc = std::make_unique<kanjiscan::scanner>();
    kanjiscan::scan_start(*sc);
    kanjiscan::scan_block(*sc, reinterpret_cast<const unsigned char*>(sjs.data()), sjs.size());
    return first_offsets(sc->recorded, sc->record_offsets);
}

std::string sentence_html(std::string_view sjs, std::uint64_t offset, kanjiprep::system_decoder& decoder)
{
    const std::size_t at = static_cast<std::size_t>(offset);
    if (at % 2 != 0 || at + 2 > sjs.size())
        return {};
    const auto char_at = [&](std::size_t i) { return pair_unicode(sjs, i, decoder); };
    // Whether the sentence goes on past the pair at i, spaces aside: spaces
    // at its ends are dropped, so they alone make no cut.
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
    for (; i >= 2 && lead.size() < context_chars; i -= 2) {
        const std::uint32_t u = char_at(i - 2);
        if (u == 0 || ends_sentence(u))
            break;
        lead.insert(lead.begin(), u);
    }
    const bool cut_before = lead.size() == context_chars && more_before(i);

    std::vector<std::uint32_t> tail;
    bool at_mark = false;
    std::size_t j = at + 2;
    for (; j + 2 <= sjs.size() && tail.size() < context_chars && !at_mark; j += 2) {
        const std::uint32_t u = char_at(j);
        if (u == 0)
            break;
        tail.push_back(u);
        at_mark = ends_sentence(u);
    }
    const bool cut_after = !at_mark && tail.size() == context_chars && more_after(j);

    if (!cut_before)
        lead.erase(lead.begin(),
                   std::find_if(lead.begin(), lead.end(), [](std::uint32_t u) { return u != ' '; }));
    if (!cut_after)
        while (!tail.empty() && tail.back() == ' ')
            tail.pop_back();

    std::string out;
    if (cut_before)
        out += "\xE2\x80\xA6"; // …
    for (const std::uint32_t u : lead)
        append_html(out, u);
    out += "<b>";
    append_html(out, char_at(at));
    out += "</b>";
    for (const std::uint32_t u : tail)
        append_html(out, u);
    if (cut_after)
        out += "\xE2\x80\xA6";
    return out;
}

} // namespace kanjicards
