/*
 * Splits a dictionary's bytes into numbered lines and reads text back out of them.
 * dictionary_reader takes the bytes in blocks of any size: feed() carries an unfinished line from
 * one block to the next, and finish() must follow the last block to store a line that no LF ended.
 * Lines are stored as raw bytes; line_text() and line_utf8() trim and convert them only when they
 * are read.
 */
#include "hun/hun.h"

#include <algorithm>
#include <cstring>

#include "encodings/latin2.h"
#include "fileio/read_blocks.h"
#include "fileio/utf16.h"
#include "messages/messages.h"

namespace kanji::hun {

namespace {

constexpr unsigned char cr = 0x0D;
constexpr unsigned char lf = 0x0A;
constexpr unsigned char eof_mark = 0x1A;

} // namespace

void dictionary_reader::end_line(bool at_lf)
{
    // length_ counts the whole line, while line_ holds at most line_max + 1 bytes of it. For "abc"
    // CR LF it is 4, and dropping the CR leaves 3; a longer line is cut to line_max.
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
        // Searched for only up to the LF, so a mark in a later line waits until the lines before
        // it are stored.
        const auto* mark = static_cast<const unsigned char*>(std::memchr(start, eof_mark, segment));
        const std::size_t used = mark ? static_cast<std::size_t>(mark - start) : segment;
        if (used > 0) {
            // One byte past line_max is kept so that a CR before the LF can
            // still be told from text when the line is exactly full.
            const std::size_t room = line_max + 1 - line_.size();
            line_.append(reinterpret_cast<const char*>(start), std::min(used, room));
            length_ += used;
            // Left alone when the segment is empty, so a CR that ends one block still counts when
            // the next block begins with its LF.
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

// Without the length check, input ending in LF would gain an empty last line. A second call does
// nothing, which lets callers finish even after a mark or the line limit has ended the reading.
void dictionary_reader::finish()
{
    if (done_)
        return;
    done_ = true;
    if (length_ > 0 && dict_.lines.size() < dictionary_lines)
        end_line(false);
}

dictionary parse_dictionary(std::string_view bytes)
{
    dictionary dict;
    dictionary_reader reader(dict);
    kanji::fileio::feed_bytes(reader, bytes);
    reader.finish();
    return dict;
}

std::string read_dictionary(const std::string& path, dictionary& dict)
{
    dict.lines.clear();
    dictionary_reader reader(dict);
    std::string reason = kanji::fileio::read_into(path, reader);
    reader.finish();
    // Lines read before the failure are dropped, so a caller never gets part of a dictionary.
    if (!reason.empty())
        dict.lines.clear();
    return reason;
}

std::string_view line_text(std::string_view line)
{
    line = line.substr(0, line.find('\0'));
    const std::size_t cr_at = line.find(static_cast<char>(cr));
    if (cr_at == std::string_view::npos)
        return line;
    // Trailing spaces go only where a CR was found: "ab", two spaces and a CR give "ab", but
    // without the CR the spaces stay.
    line = line.substr(0, cr_at);
    while (!line.empty() && line.back() == ' ')
        line.remove_suffix(1);
    return line;
}

// n counts from 1. A number out of range gives an empty view, just as an empty line does. The view
// points into dict and lasts only while its lines are unchanged.
std::string_view dictionary_line(const dictionary& dict, std::size_t n)
{
    return n >= 1 && n <= dict.lines.size() ? std::string_view(dict.lines[n - 1]) : std::string_view();
}

std::string read_first_dictionary(const std::vector<std::string>& paths, dictionary& dict,
                                  std::vector<search_warning>& warnings)
{
    // A missing file is passed over silently; one that exists but cannot be read leaves a warning.
    // The result is the path used, not a reason as from read_dictionary().
    for (const std::string& path : paths) {
        if (path.empty() || !kanji::fileio::path_exists(path))
            continue;
        if (auto reason = read_dictionary(path, dict); !reason.empty()) {
            warnings.push_back({path, kanji::messages::tr("{1}; looking for another dictionary", {reason})});
            continue;
        }
        return path;
    }
    dict = {};
    return {};
}

std::string line_utf8(std::string_view line)
{
    std::string out;
    for (const char c : line_text(line)) {
        const std::uint32_t u = kanji::encodings::latin2_unicode(static_cast<unsigned char>(c));
        if (u == '\t')
            out += ' ';
        else if (u >= 0x20 && u != 0x7F)
            kanji::fileio::append_utf8(out, u);
    }
    return out;
}

} // namespace kanji::hun
