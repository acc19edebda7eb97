// File names in messages: a name is the user's, and may hold anything a
// file system takes, an escape sequence or a line end included. Written
// raw, such a name would recolour the terminal or forge a line of its own.
#include "fileio/shown_name.h"
#include "fileio/utf16.h"

#include "messages/messages.h"

namespace kanji::fileio {

namespace {

// How many bytes from name[i] on show as they are: a printable ASCII
// character, a UTF-8 character that is no C1 control and no surrogate, or
// under an 8-bit codeset a byte from 0xA0 on; 0 where name[i] must be
// escaped.
std::size_t shown_at(std::string_view name, std::size_t i, bool utf8_codeset)
{
    const auto b = static_cast<unsigned char>(name[i]);
    if (b < 0x80)
        return b >= 0x20 && b != 0x7F ? 1 : 0;
    char32_t u = 0;
    if (const std::size_t length = utf8_character(name, i, u); length > 0)
        return u >= 0xA0 && (u < 0xD800 || u > 0xDFFF) ? length : 0;
    return !utf8_codeset && b >= 0xA0 ? 1 : 0;
}

void append_escaped(std::string& out, unsigned char b)
{
    static constexpr char letters[] = "abtnvfr"; // \a (7) to \r (13)
    out += '\\';
    if (b >= 7 && b <= 13) {
        out += letters[b - 7];
        return;
    }
    out += static_cast<char>('0' + (b >> 6));
    out += static_cast<char>('0' + (b >> 3 & 7));
    out += static_cast<char>('0' + (b & 7));
}

} // namespace

std::string shown_name(std::string_view name)
{
    const bool utf8_codeset =
        kanji::messages::user_settings().codeset == "UTF-8" && !kanji::messages::user_settings().legacy;
    std::size_t i = 0;
    while (i < name.size()) {
        const std::size_t length = shown_at(name, i, utf8_codeset);
        if (length == 0)
            break;
        i += length;
    }
    if (i == name.size())
        return std::string(name);

    // The whole name in single quotes, as the shell writes a name that needs
    // them: each run of escaped bytes leaves the quotes for a $'...' of its
    // own, and a quote of the name is '\''.
    std::string out = "'";
    bool escaping = false;
    for (i = 0; i < name.size();) {
        const std::size_t length = shown_at(name, i, utf8_codeset);
        if (length == 0) {
            if (!escaping)
                out += "'$'";
            escaping = true;
            append_escaped(out, static_cast<unsigned char>(name[i++]));
            continue;
        }
        if (escaping)
            out += "''";
        escaping = false;
        if (name[i] == '\'')
            out += "'\\''";
        else
            out.append(name.substr(i, length));
        i += length;
    }
    out += '\'';
    return out;
}

} // namespace kanji::fileio
