// What a path's name is made of, for outputs named after their input.

#include "fileio/path_names.h"
#include "fileio/platform.h"

namespace kanji::fileio {

// Splits and joins paths as plain text, without asking the file system; the views returned point
// into the caller's path, which must outlive them.
std::string_view file_name(std::string_view path)
{
    const std::size_t folder = path.find_last_of(platform::path_separators);
    return folder == std::string_view::npos ? path : path.substr(folder + 1);
}

std::string_view folder_of(std::string_view path)
{
    const std::size_t folder = path.find_last_of(platform::path_separators);
    return folder == std::string_view::npos ? std::string_view() : path.substr(0, folder);
}

std::string joined_path(std::string_view folder, std::string_view name)
{
    std::string out(folder);
    if (!out.empty() && out.back() != '/' && out.back() != platform::path_separator)
        out += platform::path_separator;
    out += name;
    return out;
}

std::string_view without_extension(std::string_view path)
{
    const std::string_view name = file_name(path);
    const std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos || dot == 0)
        return path;
    // The name is the path's tail, so the extension is cut from the end: "a.d/b.txt" has 9 bytes,
    // its name 5 with the dot at 1, and 9 - (5 - 1) = 5 leaves "a.d/b".
    return path.substr(0, path.size() - (name.size() - dot));
}

} // namespace kanji::fileio
