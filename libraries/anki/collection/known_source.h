// Where kanjinew and kanjistudy take the known kanji from, when that is the
// learner's Anki: the options that say so, and the known positions of the
// collection they lead to.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kanji::collection {

struct known_options {
    // --anki, with the profile's name where one follows.
    bool anki = false;
    std::string profile;
    // --known-interval DAYS: known only from DAYS days of interval on.
    bool interval_given = false;
    std::uint32_t min_interval = 0;
};

// The longest interval --known-interval takes: Anki's own limit is 100 years.
inline constexpr std::uint32_t longest_interval = 36500;

// Takes --anki [NAME] (or --anki=NAME) and --known-interval DAYS (or
// --known-interval=DAYS) out of args, the program's name first. The
// argument after --anki is its NAME only where the program would still have
// its plain arguments without it: plain_with_anki, the number it takes with
// --anki, so that "--anki story.txt" reads the text. False where an option
// is malformed (DAYS not a whole number up to longest_interval, or given
// twice), for the usage text.
bool take_known_options(std::vector<std::string>& args, std::size_t plain_with_anki, known_options& out);

// Whether the file at path opens as a collection does (its first bytes),
// in is_collection; an empty string, or the reason it cannot be read.
std::string opens_as_collection(const std::string& path, bool& is_collection);

// How reading the known set went, for "program: path: ..." lines: where it
// failed and why, or the warnings of a read that did not fail, and where.
struct known_report {
    std::string path;
    std::string reason;
    std::vector<std::string> warnings;
};

// The known positions of the collection at path, or where options.anki is
// set of the profile's (path then becomes the collection's; a failure of
// the search names "--anki" as its path). Both of 暦's positions where it
// is known. An empty reason on success.
known_report read_known(const known_options& options, std::string& path, std::vector<std::uint16_t>& known);

} // namespace kanji::collection
