#include "console.h"

#ifdef _WIN32
#include <conio.h>
#include <windows.h>
#include <shellapi.h>
#endif

#include "file_io.h"
#include "messages.h"

namespace kanjistudy {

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
    // The narrow name is in the code page the file functions take; the
    // shell wants the whole path, as Explorer gave the text's.
    const int size = MultiByteToWideChar(CP_ACP, 0, page.c_str(), -1, nullptr, 0);
    if (size <= 0)
        return kanjimsg::tr("cannot name the page to the browser");
    std::wstring wide(static_cast<std::size_t>(size), L'\0');
    MultiByteToWideChar(CP_ACP, 0, page.c_str(), -1, wide.data(), size);
    std::wstring full(MAX_PATH, L'\0');
    const DWORD got = GetFullPathNameW(wide.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
    if (got > 0 && got < full.size())
        wide = full.c_str();
    const auto result = reinterpret_cast<INT_PTR>(
        ShellExecuteW(nullptr, L"open", wide.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
    // ShellExecute's own convention: above 32 is success.
    return result > 32 ? std::string()
                       : kanjimsg::tr("no browser opened it (error {1})", {std::to_string(result)});
}

void wait_for_key()
{
    kanjiio::print_stdout(kanjimsg::tr("Press a key to close this window.\n"));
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

} // namespace kanjistudy
