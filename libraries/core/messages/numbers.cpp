// Numbers in a message's language.
#include <string>

#include "messages/messages.h"
#include "messages/user_locale.h"

namespace kanji::messages {

namespace {

std::string grouped_by(std::uint64_t n, std::string_view separator, std::size_t from_digits)
{
    std::string digits = std::to_string(n);
    if (digits.size() < from_digits)
        return digits;
    for (std::size_t at = digits.size(); at > 3; at -= 3)
        digits.insert(at - 3, separator);
    return digits;
}

// The no-break space in the messages' codeset; a plain space where the
// codeset has none.
std::string hungarian_separator(const settings& s)
{
    return in_codeset("\u00A0", s).value_or(" ");
}

} // namespace

std::string number(std::uint64_t n)
{
    const settings& s = user_settings();
    if (s.lang == language::hungarian)
        return grouped_by(n, hungarian_separator(s), 5);
    return std::to_string(n);
}

std::string count(std::uint64_t n)
{
    const settings& s = user_settings();
    if (s.lang == language::hungarian)
        return grouped_by(n, hungarian_separator(s), 5);
    return grouped_by(n, ",", 4);
}

} // namespace kanji::messages
