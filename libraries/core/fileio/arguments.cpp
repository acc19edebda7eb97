// The command line in UTF-8.
#include "fileio/arguments.h"
#include "fileio/utf16.h"

#ifdef _WIN32
#include <windows.h>
#include <shellapi.h>
#endif

namespace kanji::fileio {

#ifdef _WIN32

namespace {

static_assert(sizeof(wchar_t) == sizeof(char16_t));

std::u16string_view as_utf16(const wchar_t* text)
{
    return reinterpret_cast<const char16_t*>(text);
}

} // namespace

std::vector<std::string> arguments(int argc, char** argv)
{
    // The narrow argv holds the arguments in the ANSI code page, each
    // character that page lacks a '?': a Japanese name is lost there.
    int count = 0;
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
    if (wide == nullptr)
        return std::vector<std::string>(argv, argv + argc);
    std::vector<std::string> args;
    for (int i = 0; i < count; ++i)
        args.push_back(utf8_of(as_utf16(wide[i])));
    LocalFree(wide);
    return args;
}

std::string argument_bytes(std::string_view utf8)
{
    // As the system made the narrow command line: characters that the page
    // lacks become its nearest ones, or '?'.
    const std::u16string text = utf16_of(utf8);
    const auto* units = reinterpret_cast<const wchar_t*>(text.data());
    const int size =
        WideCharToMultiByte(CP_ACP, 0, units, static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    if (size <= 0)
        return {};
    std::string bytes(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_ACP, 0, units, static_cast<int>(text.size()), bytes.data(), size, nullptr,
                        nullptr);
    return bytes;
}

#else

std::vector<std::string> arguments(int argc, char** argv)
{
    return std::vector<std::string>(argv, argv + argc);
}

std::string argument_bytes(std::string_view utf8)
{
    return std::string(utf8);
}

#endif

bool take_flag(std::vector<std::string>& args, std::string_view flag, bool& given)
{
    std::size_t count = 0;
    std::size_t kept = args.empty() ? 0 : 1;
    for (std::size_t i = 1; i < args.size(); ++i) {
        if (args[i] == flag) {
            ++count;
        } else {
            if (kept != i)
                args[kept] = std::move(args[i]);
            ++kept;
        }
    }
    args.resize(kept);
    given = count > 0;
    return count <= 1;
}

} // namespace kanji::fileio
