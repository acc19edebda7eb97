#include "fileio/explorer.h"

#ifdef _WIN32
#include <conio.h>
#include <windows.h>
#include <shellapi.h>
#endif

#include "fileio/console.h"
#include "fileio/utf16.h"
#include "messages/messages.h"

namespace kanji::fileio {

#ifdef _WIN32

namespace {

// Whether a standard handle is the console itself, not a pipe or a file.
bool is_console(DWORD which)
{
    DWORD mode = 0;
    return GetConsoleMode(GetStdHandle(which), &mode) != 0;
}

} // namespace

bool own_console()
{
    // A console that holds no other process was made for this one: a
    // command prompt would be the other. Redirected streams mean a script
    // or a test, which must not be kept waiting.
    DWORD processes[2];
    return GetConsoleProcessList(processes, 2) == 1 && is_console(STD_INPUT_HANDLE) &&
           is_console(STD_OUTPUT_HANDLE);
}

std::string open_in_browser(const std::string& page)
{
    // The shell wants the whole path, as Explorer gave the text's.
    const std::u16string name = kanji::fileio::utf16_of(page);
    std::wstring wide(name.begin(), name.end());
    std::wstring full(MAX_PATH, L'\0');
    for (;;) {
        const DWORD got =
            GetFullPathNameW(wide.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
        if (got == 0)
            break; // the path as it is, then
        if (got < full.size()) {
            wide.assign(full.data(), got);
            break;
        }
        full.resize(got);
    }
    const auto result = reinterpret_cast<INT_PTR>(
        ShellExecuteW(nullptr, L"open", wide.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
    // ShellExecute's own convention: above 32 is success.
    return result > 32 ? std::string()
                       : kanji::messages::tr("no browser opened it (error {1})", {std::to_string(result)});
}

void wait_for_key()
{
    kanji::fileio::print_stdout(kanji::messages::tr("Press a key to close this window.\n"));
    _getch();
}

#else

bool own_console()
{
    return false;
}

std::string open_in_browser(const std::string&)
{
    return {};
}

void wait_for_key() {}

#endif

void show_page_and_wait(std::string_view program, const std::string& page)
{
    if (!page.empty()) {
        if (auto reason = open_in_browser(page); !reason.empty())
            report(program, page, reason);
    }
    wait_for_key();
}

} // namespace kanji::fileio
