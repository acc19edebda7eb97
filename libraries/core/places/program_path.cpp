#include "places/program_path.h"

#include "fileio/path_names.h"
#include "fileio/utf16.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <climits>
#include <cstdlib>
#include <unistd.h>
#endif
#ifdef __APPLE__
#include <cstdint>
#include <mach-o/dyld.h>
#endif

namespace kanji::places {

namespace {

// The program's own path, or an empty string.
std::string program_path()
{
#ifdef _WIN32
    // The wide name, in UTF-8 as every path here is: the ANSI code page
    // could not hold a folder with a Japanese name.
    std::wstring wide(MAX_PATH, L'\0');
    for (;;) {
        const DWORD got = GetModuleFileNameW(nullptr, wide.data(), static_cast<DWORD>(wide.size()));
        if (got == 0)
            return {};
        if (got < wide.size()) {
            wide.resize(got);
            break;
        }
        wide.resize(wide.size() * 2);
    }
    return kanji::fileio::utf8_of(std::u16string(wide.begin(), wide.end()));
#elif defined(__APPLE__)
    // macOS has no /proc: the system's own call, which may give a path
    // through symlinks or with "..", made whole by realpath.
    std::uint32_t size = 0;
    _NSGetExecutablePath(nullptr, &size);
    std::string given(size, '\0');
    if (_NSGetExecutablePath(given.data(), &size) != 0)
        return {};
    char path[PATH_MAX];
    if (::realpath(given.c_str(), path) == nullptr)
        return {};
    return path;
#else
    char path[PATH_MAX];
    const ssize_t got = ::readlink("/proc/self/exe", path, sizeof path);
    if (got <= 0 || static_cast<std::size_t>(got) >= sizeof path)
        return {};
    return std::string(path, static_cast<std::size_t>(got));
#endif
}

} // namespace

std::string program_folder()
{
    return std::string(kanji::fileio::folder_of(program_path()));
}

std::string folder_path(std::string folder, std::string_view relative)
{
    while (relative.substr(0, 3) == "../" && !kanji::fileio::folder_of(folder).empty()) {
        folder.resize(kanji::fileio::folder_of(folder).size());
        relative.remove_prefix(3);
    }
    return kanji::fileio::joined_path(folder, relative);
}

std::string data_path(std::string_view name)
{
    const std::string folder = program_folder();
    if (folder.empty())
        return {};
    return folder_path(folder, std::string(KANJI_DATA_FROM_PROGRAM) + "/" + std::string(name));
}

} // namespace kanji::places
