// What a path's name is made of, for outputs named after their input and
// for the places the programs look in.
#pragma once

#include <string>
#include <string_view>

namespace kanji::fileio {

// The name of a path without its folder (on Windows also without a drive).
std::string_view file_name(std::string_view path);

// The path's folder part, without the separator that ends it; empty for a
// name alone.
std::string_view folder_of(std::string_view path);

// A name in a folder: folder, the system's separator unless the folder
// already ends in one (or is empty), then name.
std::string joined_path(std::string_view folder, std::string_view name);

// The path without its extension: from the last '.' of the file name, unless
// that dot opens the name (".profile" has none).
std::string_view without_extension(std::string_view path);

} // namespace kanji::fileio
