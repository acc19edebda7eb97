// Where the running program is, for the files installed beside it.
#pragma once

#include <string>
#include <string_view>

namespace kanji::places {

// The folder that holds the running program, in UTF-8 as every path here
// is; empty where the system does not tell.
std::string program_folder();

// A path relative to folder, each leading "../" taking the folder's last
// part away, so that /usr/bin and ../share/x give /usr/share/x.
std::string folder_path(std::string folder, std::string_view relative);

// Where a data file installed with the programs (kanji_data_files) is, for
// the running program, installed or in the build tree; empty where
// program_folder() is.
std::string data_path(std::string_view name);

} // namespace kanji::places
