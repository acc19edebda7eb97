// kanjiprogress's command line:
//   kanjiprogress [--anki NAME | COLLECTION] [TEXT] [-o PAGE] [--known-interval DAYS]
// A lone argument is the collection where its bytes are an Anki
// collection's, else the text; without a collection the profile is found
// as --anki finds it (the only one, where there is one).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kanjiprogress {

inline constexpr const char* default_page = "progress.htm";

struct options {
    // --anki NAME: the profile's name; empty for the only profile.
    std::string profile;
    // A collection given by its path; empty where the profile's is read.
    std::string collection;
    std::string text;
    std::string page = default_page;
    std::uint32_t min_interval = 0;
};

// Tells a lone argument apart: true where the file's first bytes are a
// collection's.
using collection_test = bool (*)(const std::string& path);

// args: the program's name first. None where the command line is not
// valid (the usage text is then due).
std::optional<options> parse_arguments(const std::vector<std::string>& args, collection_test is_collection);

} // namespace kanjiprogress
