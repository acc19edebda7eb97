// Looking a message up and writing it in the user's encoding.
#include "messages/messages.h"

#include <atomic>

#include "messages/catalogue.h"
#include "messages/user_locale.h"

namespace kanji::messages {

namespace {

// Settings a test chose in place of the user's.
settings& test_settings()
{
    static settings s;
    return s;
}
std::atomic<bool> tested{false};

// Puts args in for {1} to {9}; any other brace stays as it is.
std::string fill_in(std::string_view text, std::initializer_list<std::string_view> args)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '{' && i + 2 < text.size() && text[i + 1] >= '1' && text[i + 1] <= '9' &&
            text[i + 2] == '}') {
            const auto k = static_cast<std::size_t>(text[i + 1] - '1');
            if (k < args.size()) {
                out.append(args.begin()[k]);
                i += 2;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

std::string message(std::string_view one, std::string_view many, std::uint64_t n,
                    std::initializer_list<std::string_view> args)
{
    const settings& s = user_settings();
    std::optional<std::string> text;
    if (s.lang == language::hungarian) {
        if (auto found = look_up(hungarian_catalogue(), one, n))
            text = in_codeset(*found, s);
    }
    // English where the catalogue lacks the message or the codeset cannot
    // hold its translation; English that it cannot hold either stays UTF-8.
    if (!text)
        text = in_codeset(n == 1 ? one : many, s);
    if (!text)
        text = std::string(n == 1 ? one : many);
    return fill_in(*text, args);
}

} // namespace

const settings& user_settings()
{
    if (tested.load())
        return test_settings();
    static const settings from_user = settings_of_user();
    return from_user;
}

void use_settings(const settings& s)
{
    test_settings() = s;
    tested.store(true);
}

std::string tr(std::string_view english, std::initializer_list<std::string_view> args)
{
    return message(english, english, 1, args);
}

std::string tr_fixed(std::string_view english)
{
#ifdef _WIN32
    settings fixed;
    fixed.codeset = "CP1250";
    if (auto bytes = in_codeset(english, fixed))
        return *bytes;
#endif
    return tr(english);
}

std::string tr_n(std::string_view one, std::string_view many, std::uint64_t n,
                 std::initializer_list<std::string_view> args)
{
    return message(one, many, n, args);
}

std::string tr_utf8(std::string_view english, std::initializer_list<std::string_view> args)
{
    if (user_settings().lang == language::hungarian) {
        if (auto found = look_up(hungarian_catalogue(), english))
            return fill_in(*found, args);
    }
    return fill_in(english, args);
}

} // namespace kanji::messages
