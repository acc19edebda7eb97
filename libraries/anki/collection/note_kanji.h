// Which kanji a note holds: the table positions of the kanji in its fields'
// text, found by the characters' Unicode.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kanji::collection {

// The table's kanji by their Unicode: each position's Shift_JIS code as the
// system's code page 932 decodes it, as the cards write them.
class kanji_lookup {
public:
    // An empty string, or the reason the system cannot decode.
    std::string open();
    // The first position of a character of the first plane, or 0 for one
    // not in the table; the other of 暦's two through kanji::table::same_code_after.
    std::uint16_t position_of(std::uint32_t unicode) const
    {
        return unicode < 0x10000 && first_ ? (*first_)[unicode] : 0;
    }

private:
    std::unique_ptr<std::vector<std::uint16_t>> first_;
};

// Fields in notes.flds are separated by this byte.
inline constexpr char field_separator = '\x1f';

// The project's own notes carry a guid of this prefix and their kanji in
// their first field; the other fields quote a sentence and readings, whose
// kanji the note does not teach.
inline constexpr std::string_view own_guid_prefix = "kanjitools:";

// Appends the positions of the kanji in a note's text, both of 暦's, once
// for each time they occur: for the project's notes the kanji field, for any
// other note every field. Markup is not text: whatever stands between '<'
// and the next '>' of a field is passed over, so that a kanji in an image's
// name or a style does not count. Bytes that are not UTF-8 hold no kanji.
void note_positions(const kanji_lookup& lookup, std::string_view guid, std::string_view fields,
                    std::vector<std::uint16_t>& out);

} // namespace kanji::collection
