// kanjiprogress's command line:
//   kanjiprogress [--anki [NAME] | COLLECTION] [TEXT] [-o PAGE] [--known-interval DAYS]
// --anki and --known-interval as kanjinew and kanjistudy take them: an
// argument after --anki is its NAME where a TEXT follows too, or, alone,
// where it names no file (--anki=NAME always names one). A lone argument is the collection where its bytes
// are an Anki collection's, else the text, and the profile's collection is read as
// --anki reads it: a text dropped on the program comes without options.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kanji::kanjiprogress {

inline constexpr const char* default_page = "progress.htm";

struct options {
    // Whether the collection is the profile's, and the profile's name
    // (empty for the only one).
    bool anki = false;
    std::string profile;
    // A collection given by its path.
    std::string collection;
    std::string text;
    std::string page = default_page;
    std::uint32_t min_interval = 0;
};

// Tells a lone argument apart: true where the file's first bytes are a
// collection's.
using collection_test = bool (*)(const std::string& path);
// Whether a file of that name exists.
using existence_test = bool (*)(const std::string& path);

// args: the program's name first. None where the command line is not
// valid, no argument at all included (the usage text is then due).
std::optional<options> parse_arguments(std::vector<std::string> args, collection_test is_collection,
                                       existence_test exists);

} // namespace kanji::kanjiprogress
