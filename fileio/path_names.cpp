// What a path's name is made of, for outputs named after their input.
#include "file_io.h"

namespace kanjiio {

namespace {

#ifdef _WIN32
constexpr const char* folder_ends = "/\\:";
#else
constexpr const char* folder_ends = "/";
#endif

} // namespace

std::string_view file_name(std::string_view path)
{
    const std::size_t folder = path.find_last_of(folder_ends);
    return folder == std::string_view::npos ? path : path.substr(folder + 1);
}

std::string_view without_extension(std::string_view path)
{
    const std::string_view name = file_name(path);
    const std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos || dot == 0)
        return path;
    return path.substr(0, path.size() - (name.size() - dot));
}

} // namespace kanjiio
