// Where kanjistudy writes, beside the text: for dir/NAME.ext the page
// dir/NAME.htm, the cards dir/NAME.cards.txt and Anki's package
// dir/NAME.apkg, and what they are called inside (the page's title, the
// cards' tags, the package's deck).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "package/package.h"

namespace kanji::kanjistudy {

struct output_names {
    std::string page;
    std::string cards;
    std::string package;
    // The page's title: the text's file name.
    std::string title;
    // The cards' tags: those of a list named NAME.lst, so the tag is NAME.
    std::string tags;
    // The package's deck: Kandzsi::NAME.
    std::string deck;
};

// An output that would be one of the inputs, by name or as the same file
// (a saved web page article.htm), gets ".kanji" before its extension
// instead (article.kanji.htm), as often as it takes; so does a package
// that Anki would take for a whole collection (collection.kanji.apkg), but
// backup-NAME.apkg, which Anki takes for one whatever follows, becomes
// kanji-backup-NAME.apkg.
output_names outputs_of(const std::string& text, const std::vector<std::string>& inputs);

// A failed output, and why.
struct write_failure {
    std::string path;
    std::string reason;
};

// Writes the page, the cards and the package (those whose path is not
// empty), made before, all replaced together: none
// takes its name before all are written and on disk, so that a failure
// leaves the old ones; never in place, where a folder that takes no new
// file would get one output without the others.
std::optional<write_failure> write_outputs(const std::string& page_path, const std::string& page,
                                           const std::string& cards_path, const std::string& cards,
                                           const std::string& package_path,
                                           const kanji::package::package_file& package);

} // namespace kanji::kanjistudy
