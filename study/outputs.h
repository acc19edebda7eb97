// Where kanjistudy writes, beside the text: for dir/NAME.ext the page
// dir/NAME.htm and the cards dir/NAME.cards.txt, and what they are called
// inside (the page's title, the cards' tags).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kanjistudy {

struct output_names {
    std::string page;
    std::string cards;
    // The page's title: the text's file name.
    std::string title;
    // The cards' tags: those of a list named NAME.lst, so the tag is NAME.
    std::string tags;
};

// An output that would be one of the inputs, by name or as the same file
// (a saved web page article.htm), gets ".kanji" before its extension
// instead (article.kanji.htm), as often as it takes.
output_names outputs_of(const std::string& text, const std::vector<std::string>& inputs);

} // namespace kanjistudy
