/*
 * Turns the bytes of a list file and of a dictionary into an HTML table with one row a position.
 * Two readers take their input in blocks of any size, keep a half-read number or line between
 * calls to feed, and need finish at the end, since the last one may have no byte after it. What
 * they gather goes to write_page, which hands the page to a sink in pieces. Failures travel as
 * strings, an empty one meaning success.
 */
#include "page.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "file_io.h"

namespace kanjipage {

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

constexpr unsigned char cr = 0x0D;
constexpr unsigned char lf = 0x0A;
constexpr unsigned char eof_mark = 0x1A;

// The C locale's isspace, without consulting any locale.
constexpr bool is_space(unsigned char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}
constexpr bool is_digit(unsigned char c)
{
    return c >= '0' && c <= '9';
}

// Beyond this a number is out of every range that matters; stop growing it.
constexpr long long value_cap = 1LL << 40;

} // namespace

void nonewline(line_buffer& s)
{
    // The loop has no bound of its own: it relies on a NUL or CR in the buffer, which append_cell
    // provides. "ab  \rcd" becomes "ab", while "ab  " with no CR keeps its spaces.
    std::size_t i = 0;
    for (; s[i] != 0 && s[i] != cr; ++i)
        s[i] = accent_map[s[i]];
    if (s[i] == cr) {
        s[i] = 0;
        while (i > 0 && s[i - 1] == ' ')
            s[--i] = 0;
    }
}

std::string list_reader::what_is_read() const
{
    return have_count_ ? "position " + std::to_string(positions.size() + 1) : std::string("the count");
}

bool list_reader::take_number()
{
    // done_ is set first so that each failing return leaves the reader stopped; the successful
    // paths set it again from what is still to come.
    in_number_ = false;
    done_ = true;
    if (!has_digits_) {
        reason_ = what_is_read() + " is not a number";
        return false;
    }
    const long long v = negative_ ? -value_ : value_;
    if (!have_count_) {
        if (overflow_ || v > INT_MAX || v < INT_MIN) {
            reason_ = "the count is out of range";
            return false;
        }
        have_count_ = true;
        count_ = v;
        // A count of zero or less is a complete list with no positions and no reason, so nothing
        // after it is read.
        done_ = count_ <= 0;
        return !done_;
    }
    // The range is checked before the cast, since a larger value would be cut to 16 bits and could
    // pass for another position: 65537 would become 1.
    if (overflow_ || v < 1 || v > kanji::kanji_count) {
        reason_ = what_is_read() + " is out of range 1 to " + std::to_string(kanji::kanji_count);
        return false;
    }
    positions.push_back(static_cast<std::uint16_t>(v));
    done_ = static_cast<long long>(positions.size()) == count_;
    return !done_;
}

bool list_reader::feed(const unsigned char* data, std::size_t size)
{
    for (std::size_t i = 0; i < size && !done_; ++i) {
        const unsigned char c = data[i];
        if (in_number_) {
            if (is_digit(c)) {
                has_digits_ = true;
                // The test comes before the multiplication, so value_ stays under 1.1e13 and
                // cannot overflow. A number that ends just past the cap leaves overflow_ false but
                // still fails take_number's range checks.
                if (value_ < value_cap)
                    value_ = value_ * 10 + (c - '0');
                else
                    overflow_ = true;
                continue;
            }
            // The byte that ends a number starts what follows it, unless
            // the list is complete: then it is never looked at.
            if (!take_number())
                break;
        }
        // The byte that ended a number falls through to here: in "2 7-5" the minus ends 7 and
        // starts -5, which is then refused as position 2.
        if (is_space(c))
            continue;
        if (c == '+' || c == '-' || is_digit(c)) {
            in_number_ = true;
            negative_ = c == '-';
            has_digits_ = is_digit(c);
            overflow_ = false;
            value_ = has_digits_ ? c - '0' : 0;
            continue;
        }
        done_ = true;
        reason_ = what_is_read() + " is not a number";
    }
    return !done_;
}

std::string list_reader::finish()
{
    if (!done_ && in_number_)
        take_number();
    if (done_)
        return reason_;
    // With "3 10 20" the count is 3 and two positions are stored, so the reason reads "position 3
    // of 3 is missing".
    done_ = true;
    if (!have_count_)
        reason_ = "the count is missing";
    else
        reason_ = what_is_read() + " of " + std::to_string(count_) + " is missing";
    return reason_;
}

std::string parse_list(std::string_view text, std::vector<std::uint16_t>& positions)
{
    list_reader reader;
    reader.feed(reinterpret_cast<const unsigned char*>(text.data()), text.size());
    std::string reason = reader.finish();
    positions = std::move(reader.positions);
    return reason;
}

std::string read_list(const std::string& path, std::vector<std::uint16_t>& positions)
{
    list_reader reader;
    std::string reason = kanjiio::read_blocks(
        path, [&reader](const unsigned char* data, std::size_t size) { return reader.feed(data, size); });
    if (reason.empty())
        reason = reader.finish();
    positions = std::move(reader.positions);
    return reason;
}

void dictionary_reader::end_line(bool at_lf)
{
    // length_ counts the whole line while line_ keeps at most 256 bytes, so the CR comes off the
    // length before the cut: 255 bytes of text and a CR give 256, less 1, and all the text stays.
    std::size_t length = length_;
    if (at_lf && last_cr_)
        --length;
    dict_.lines.emplace_back(line_, 0, std::min(length, line_max));
    line_.clear();
    length_ = 0;
    last_cr_ = false;
}

bool dictionary_reader::feed(const unsigned char* data, std::size_t size)
{
    std::size_t i = 0;
    while (!done_ && i < size) {
        const unsigned char* start = data + i;
        const auto* end = static_cast<const unsigned char*>(std::memchr(start, lf, size - i));
        const std::size_t segment = end ? static_cast<std::size_t>(end - start) : size - i;
        const auto* mark = static_cast<const unsigned char*>(std::memchr(start, eof_mark, segment));
        const std::size_t used = mark ? static_cast<std::size_t>(mark - start) : segment;
        if (used > 0) {
            // One byte past line_max is kept so that a CR before the LF can
            // still be told from text when the line is exactly full.
            const std::size_t room = line_max + 1 - line_.size();
            line_.append(reinterpret_cast<const char*>(start), std::min(used, room));
            length_ += used;
            // An empty segment leaves last_cr_ alone, so a CR that ended one block still counts
            // when the next block begins with the LF.
            last_cr_ = start[used - 1] == cr;
        }
        if (mark) {
            finish();
            break;
        }
        if (!end)
            break;
        end_line(true);
        i += segment + 1;
        if (dict_.lines.size() >= dictionary_lines)
            done_ = true;
    }
    return !done_;
}

void dictionary_reader::finish()
{
    // feed calls this at the 0x1A mark and the caller calls it again at the end; the second call
    // must add nothing.
    if (done_)
        return;
    done_ = true;
    // Zero length means the data ended right after an LF, so "a\n" gives one line, not two.
    if (length_ > 0 && dict_.lines.size() < dictionary_lines)
        end_line(false);
}

dictionary parse_dictionary(std::string_view bytes)
{
    dictionary dict;
    dictionary_reader reader(dict);
    reader.feed(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    reader.finish();
    return dict;
}

std::string read_dictionary(const std::string& path, dictionary& dict)
{
    dict.lines.clear();
    dictionary_reader reader(dict);
    std::string reason = kanjiio::read_blocks(
        path, [&reader](const unsigned char* data, std::size_t size) { return reader.feed(data, size); });
    reader.finish();
    if (!reason.empty())
        dict.lines.clear();
    return reason;
}

std::string_view dictionary_line(const dictionary& dict, std::size_t n)
{
    // The view points into dict, so it holds while dict's lines are unchanged.
    return n >= 1 && n <= dict.lines.size() ? std::string_view(dict.lines[n - 1]) : std::string_view();
}

void append_escaped(std::string& out, std::string_view text)
{
    // Byte by byte is enough for Shift-JIS text as well: trail bytes begin at 0x40, above all four
    // characters.
    for (const char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += c;
        }
    }
}

namespace {

// Puts a dictionary line through `s` and `nonewline` and appends the result;
// a NUL in the line ends its text, as the terminator of `s` does.
void append_cell(std::string& out, line_buffer& s, std::string_view line)
{
    // At most 255 bytes are copied, so the NUL has room in the 256-byte buffer; what an earlier
    // cell left behind it is not read.
    const std::size_t length = std::min(line.size(), line_max);
    std::copy_n(line.begin(), length, s.begin());
    s[length] = 0;
    nonewline(s);
    const auto* text = reinterpret_cast<const char*>(s.data());
    append_escaped(out, std::string_view(text, std::strlen(text)));
}

} // namespace

std::string write_page(const page_options& options, const std::vector<std::uint16_t>& positions,
                       const dictionary& dict, const page_sink& out)
{
    std::string head = "<HTML>\n<META http-equiv=Content-Type content=text/html;CHARSET=x-sjis>\n<TITLE>";
    append_escaped(head, options.title);
    head += "</TITLE>\n<BODY>\n<TABLE BORDER=\"1\">\n";
    if (auto reason = out(head); !reason.empty())
        return reason;

    std::string font = "<TD WIDTH=\"10\"><FONT SIZE=\"6\"";
    if (options.face) {
        font += " FACE=\"";
        append_escaped(font, *options.face);
        font += "\"";
    }
    font += ">";

    line_buffer s{};
    std::string row;
    for (const std::uint16_t p : positions) {
        const std::size_t first = 3u * p - 2;
        row.assign("<TR>\n");
        row += font;
        row += static_cast<char>(kanji::lead_byte(p));
        row += static_cast<char>(kanji::trail_byte(p));
        row += "</FONT></TD>\n<TD WIDTH=\"80\">";
        append_cell(row, s, dictionary_line(dict, first));
        row += "</TD>\n<TD WIDTH=\"200\">";
        append_cell(row, s, dictionary_line(dict, first + 1));
        row += "</TD>\n<TD WIDTH=\"400\">";
        append_cell(row, s, dictionary_line(dict, first + 2));
        row += "</TD>\n</TR>\n";
        if (auto reason = out(row); !reason.empty())
            return reason;
    }
    return out("</TABLE>\n</BODY>\n</HTML>\n");
}

std::string page_text(const page_options& options, const std::vector<std::uint16_t>& positions,
                      const dictionary& dict)
{
    std::string page;
    // This sink has no failure to report, so write_page's result can be ignored.
    write_page(options, positions, dict, [&page](std::string_view piece) {
        page.append(piece);
        return std::string();
    });
    return page;
}

} // namespace kanjipage
