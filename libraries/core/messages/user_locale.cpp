#include "messages/user_locale.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#ifdef _WIN32
#include <windows.h>
#else
#include <iconv.h>
#include <langinfo.h>
#include <locale.h>
#endif

namespace kanji::messages {

namespace {

// A locale name's language: "hu" of "hu_HU.UTF-8@euro".
std::string_view language_part(std::string_view name)
{
    return name.substr(0, std::min(name.find_first_of("_.@"), name.size()));
}

bool is_c_locale(std::string_view name)
{
    return name.empty() || name == "C" || name == "POSIX";
}

language named(std::string_view name)
{
    return language_part(name) == "hu" ? language::hungarian : language::english;
}

#ifndef _WIN32

// A variable of the environment; none where it is unset or empty.
const char* variable(const char* name)
{
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0' ? value : nullptr;
}

// The locale name of a category, as setlocale(LC_ALL, "") takes it.
std::string category_name(const char* category)
{
    for (const char* name : {"LC_ALL", category, "LANG"}) {
        if (const char* value = variable(name))
            return value;
    }
    return "C";
}

// The user's LC_CTYPE and LC_MESSAGES, loaded beside the C locale that the
// programs' own byte-exact work keeps; none where they cannot be loaded,
// which leaves a program of the system in the C locale too.
locale_t user_locale()
{
    static const locale_t loc =
        newlocale(LC_CTYPE_MASK | LC_MESSAGES_MASK, "", static_cast<locale_t>(nullptr));
    return loc;
}

bool is_utf8(std::string_view codeset)
{
    return codeset == "UTF-8" || codeset == "utf8" || codeset == "UTF8" || codeset == "utf-8";
}

#endif

} // namespace

language language_of(std::string_view language_list, std::string_view messages_locale)
{
    if (is_c_locale(messages_locale))
        return language::english;
    if (language_list.empty())
        return named(messages_locale);
    while (!language_list.empty()) {
        const std::size_t end = std::min(language_list.find(':'), language_list.size());
        const std::string_view entry = language_list.substr(0, end);
        language_list.remove_prefix(std::min(end + 1, language_list.size()));
        if (entry == "C" || entry == "POSIX")
            return language::english;
        if (named(entry) == language::hungarian)
            return language::hungarian;
    }
    return language::english;
}

#ifdef _WIN32

settings settings_of_user()
{
    settings s;
    s.lang =
        PRIMARYLANGID(GetUserDefaultUILanguage()) == LANG_HUNGARIAN ? language::hungarian : language::english;
    // UTF-8 whatever the ANSI code page: the names in a message are any
    // character, which no code page holds all of, and a line must be of one
    // encoding. A console is given the line as UTF-16 (fileio/console.cpp);
    // a file or a pipe gets UTF-8, as Windows' own tools now write it.
    s.codeset = "UTF-8";
    return s;
}

std::optional<std::string> in_codeset(std::string_view utf8, const settings& s)
{
    const UINT page = s.codeset == "UTF-8" ? CP_UTF8 : static_cast<UINT>(std::atoi(s.codeset.c_str() + 2));
    if (page == CP_UTF8 || utf8.empty())
        return std::string(utf8);
    const int size = static_cast<int>(utf8.size());
    const int units = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), size, nullptr, 0);
    if (units <= 0)
        return std::nullopt;
    std::wstring wide(static_cast<std::size_t>(units), L'\0');
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), size, wide.data(), units);
    BOOL lost = FALSE;
    const int bytes =
        WideCharToMultiByte(page, WC_NO_BEST_FIT_CHARS, wide.data(), units, nullptr, 0, nullptr, &lost);
    if (bytes <= 0 || lost)
        return std::nullopt;
    std::string out(static_cast<std::size_t>(bytes), '\0');
    WideCharToMultiByte(page, WC_NO_BEST_FIT_CHARS, wide.data(), units, out.data(), bytes, nullptr, &lost);
    if (lost)
        return std::nullopt;
    return out;
}

std::string system_reason(int err)
{
    return std::strerror(err);
}

#else

settings settings_of_user()
{
    settings s;
    const locale_t loc = user_locale();
    if (loc == nullptr || is_c_locale(category_name("LC_CTYPE"))) {
        // The bytes of every earlier version: ISO 8859-2, the dictionary's.
        s.codeset = "ISO-8859-2";
        s.legacy = true;
    } else {
        s.codeset = nl_langinfo_l(CODESET, loc);
    }
    if (loc != nullptr) {
        const char* list = variable("LANGUAGE");
        s.lang = language_of(list != nullptr ? list : "", category_name("LC_MESSAGES"));
    }
    return s;
}

std::optional<std::string> in_codeset(std::string_view utf8, const settings& s)
{
    if (is_utf8(s.codeset))
        return std::string(utf8);
    const iconv_t cd = iconv_open(s.codeset.c_str(), "UTF-8");
    if (cd == reinterpret_cast<iconv_t>(-1))
        return std::nullopt;
    std::string out(utf8.size() * 4 + 16, '\0');
    char* in = const_cast<char*>(utf8.data());
    std::size_t in_left = utf8.size();
    char* to = out.data();
    std::size_t to_left = out.size();
    const bool whole = iconv(cd, &in, &in_left, &to, &to_left) != static_cast<std::size_t>(-1) &&
                       iconv(cd, nullptr, nullptr, &to, &to_left) != static_cast<std::size_t>(-1);
    iconv_close(cd);
    if (!whole)
        return std::nullopt;
    out.resize(out.size() - to_left);
    return out;
}

std::string system_reason(int err)
{
    // The locale's own strerror: its LC_MESSAGES language (glibc follows
    // LANGUAGE there too) in its LC_CTYPE codeset.
    const locale_t loc = user_locale();
    if (loc == nullptr || user_settings().legacy)
        return std::strerror(err);
    return strerror_l(err, loc);
}

#endif

} // namespace kanji::messages
