// A whole dictionary as kanjidict builds it, for kanjidict, which writes it,
// and for the programs that build one in memory when the user has none.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace kanji::hun_build {

// A failure, and the file it concerns.
struct build_failure {
    std::string path;
    std::string reason;
};

// KANJIDIC's 5,835 lines with the lines of each own dictionary over them,
// in the order given, so that a later file's line wins over an earlier
// one's. Every file is read and checked; the first failure stops the build.
std::optional<build_failure> build_lines(const std::string& kanjidic_path,
                                         const std::vector<std::string>& own_paths,
                                         std::vector<std::string>& lines);

} // namespace kanji::hun_build
