/*
 * Builds an HTML table page and hands it to a sink piece by piece: the head, a row for each
 * position, then the tail. A non-empty string from the sink ends the writing at once and becomes
 * the result. The dictionary lines of a row pass one after another through a single buffer, where
 * they are cut and stripped of accents before being escaped. page_text runs the same writer with a
 * sink that gathers the pieces.
 */
#include "page/page_writer.h"

#include <algorithm>
#include <cstring>

#include "encodings/html_text.h"

namespace kanji::page {

namespace {

// The nine lowercase accented vowels, by their ISO 8859-2 (and
// Windows-1250) byte values; every other byte maps to itself.
constexpr std::array<unsigned char, 256> accent_map = [] {
    std::array<unsigned char, 256> map{};
    for (std::size_t b = 0; b < map.size(); ++b)
        map[b] = static_cast<unsigned char>(b);
    map[0xE1] = 'a'; // á
    map[0xE9] = 'e'; // é
    map[0xED] = 'i'; // í
    map[0xF3] = 'o'; // ó
    map[0xF5] = 'o'; // ő
    map[0xF6] = 'o'; // ö
    map[0xFA] = 'u'; // ú
    map[0xFB] = 'u'; // ű
    map[0xFC] = 'u'; // ü
    return map;
}();

} // namespace

void nonewline(line_buffer& s)
{
    auto* text = reinterpret_cast<char*>(s.data());
    // strlen needs the NUL already in place; the length is taken before any byte changes and
    // serves as the new end.
    const std::size_t length = kanji::hun::line_text(std::string_view(text, std::strlen(text))).size();
    for (std::size_t i = 0; i < length; ++i)
        s[i] = accent_map[s[i]];
    s[length] = 0;
}

namespace {

// Puts a dictionary line through `s` and `nonewline` and appends the result;
// a NUL in the line ends its text, as the terminator of `s` does.
void append_cell(std::string& out, line_buffer& s, std::string_view line)
{
    // At most line_max bytes are copied, which leaves the buffer's last byte for the NUL; a longer
    // line is cut.
    const std::size_t length = std::min(line.size(), kanji::hun::line_max);
    std::copy_n(line.begin(), length, s.begin());
    s[length] = 0;
    nonewline(s);
    const auto* text = reinterpret_cast<const char*>(s.data());
    // Measured anew, since nonewline may have moved the end forward.
    kanji::encodings::append_html(out, std::string_view(text, std::strlen(text)));
}

} // namespace

std::string write_page(const page_options& options, const std::vector<std::uint16_t>& positions,
                       const kanji::hun::dictionary& dict, const page_sink& out)
{
    std::string head = "<HTML>\n<META http-equiv=Content-Type content=text/html;CHARSET=x-sjis>\n<TITLE>";
    kanji::encodings::append_html(head, options.title);
    head += "</TITLE>\n<BODY>\n<TABLE BORDER=\"1\">\n";
    if (auto reason = out(head); !reason.empty())
        return reason;

    // The cell's opening is the same for every row, so it is built once, before the loop.
    std::string font = "<TD WIDTH=\"10\"><FONT SIZE=\"6\"";
    if (options.face) {
        font += " FACE=\"";
        kanji::encodings::append_html(font, *options.face);
        font += "\"";
    }
    font += ">";

    // Reused by every cell: each one writes its own NUL, so a longer line before it leaves nothing
    // visible.
    line_buffer s{};
    std::string row;
    for (const std::uint16_t p : positions) {
        const std::size_t first = kanji::hun::record_line(p);
        row.assign("<TR>\n");
        row += font;
        // The kanji goes out as its two raw table bytes, in the charset the head declares, without
        // escaping.
        row += static_cast<char>(kanji::table::lead_byte(p));
        row += static_cast<char>(kanji::table::trail_byte(p));
        row += "</FONT></TD>\n<TD WIDTH=\"80\">";
        append_cell(row, s, kanji::hun::dictionary_line(dict, first));
        row += "</TD>\n<TD WIDTH=\"200\">";
        append_cell(row, s, kanji::hun::dictionary_line(dict, first + 1));
        row += "</TD>\n<TD WIDTH=\"400\">";
        append_cell(row, s, kanji::hun::dictionary_line(dict, first + 2));
        row += "</TD>\n</TR>\n";
        if (auto reason = out(row); !reason.empty())
            return reason;
    }
    return out("</TABLE>\n</BODY>\n</HTML>\n");
}

std::string page_text(const page_options& options, const std::vector<std::uint16_t>& positions,
                      const kanji::hun::dictionary& dict)
{
    std::string page;
    write_page(options, positions, dict, [&page](std::string_view piece) {
        page.append(piece);
        return std::string();
    });
    return page;
}

} // namespace kanji::page
