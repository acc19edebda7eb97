#include "collection/note_kanji.h"

#include "encodings/system_code.h"
#include "encodings/utf8.h"
#include "table/kanji_table.h"

namespace kanji::collection {

std::string kanji_lookup::open()
{
    kanji::encodings::system_decoder decoder;
    if (std::string reason = decoder.open(); !reason.empty())
        return reason;
    auto first = std::make_unique<std::vector<std::uint16_t>>(0x10000, 0);
    for (int p = 1; p <= kanji::table::kanji_count; ++p) {
        if (!kanji::table::first_of_its_code(p))
            continue;
        const std::uint16_t u = decoder.unicode_of(static_cast<std::uint16_t>(kanji::table::kanji_code(p)));
        if (u != 0)
            (*first)[u] = static_cast<std::uint16_t>(p);
    }
    first_ = std::move(first);
    return {};
}

namespace {

// Every table kanji is a character of three bytes in UTF-8; nothing else
// needs decoding.
void text_positions(const kanji_lookup& lookup, std::string_view text, std::vector<std::uint16_t>& out)
{
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t n = text.size();
    for (std::size_t i = 0; i + 2 < n; ++i) {
        if (!kanji::encodings::utf8::is_three(p[i]))
            continue;
        const kanji::encodings::utf8::lead l = kanji::encodings::utf8::lead_of(p[i]);
        if (p[i + 1] < l.lo || p[i + 1] > l.hi || !kanji::encodings::utf8::is_continuation(p[i + 2]))
            continue;
        const std::uint16_t first =
            lookup.position_of(kanji::encodings::utf8::three_of(p[i], p[i + 1], p[i + 2]));
        for (int q = first; q != 0; q = kanji::table::same_code_after(q))
            out.push_back(static_cast<std::uint16_t>(q));
        i += 2;
    }
}

// One field, its markup passed over. A '<' with no '>' after it in the field
// is text, as is everything after it: once one such '<' is met, no later one
// can close either, so the field is searched once.
void field_positions(const kanji_lookup& lookup, std::string_view field, std::vector<std::uint16_t>& out)
{
    std::size_t from = 0;
    while (from < field.size()) {
        const std::size_t open = field.find('<', from);
        const std::size_t close = open == std::string_view::npos ? open : field.find('>', open + 1);
        if (close == std::string_view::npos) {
            text_positions(lookup, field.substr(from), out);
            return;
        }
        text_positions(lookup, field.substr(from, open - from), out);
        from = close + 1;
    }
}

} // namespace

void note_positions(const kanji_lookup& lookup, std::string_view guid, std::string_view fields,
                    std::vector<std::uint16_t>& out)
{
    const bool own = guid.starts_with(own_guid_prefix);
    std::size_t from = 0;
    while (true) {
        const std::size_t end = fields.find(field_separator, from);
        field_positions(lookup, fields.substr(from, end == std::string_view::npos ? end : end - from), out);
        if (own || end == std::string_view::npos)
            return;
        from = end + 1;
    }
}

} // namespace kanji::collection
