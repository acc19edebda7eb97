#include "outputs.h"

#include "cards.h"
#include "file_io.h"

namespace kanjistudy {

namespace {

bool is_input(const std::string& path, const std::vector<std::string>& inputs)
{
    for (const std::string& input : inputs) {
        if (path == input || kanjiio::same_regular_file(path, input))
            return true;
    }
    return false;
}

// stem + extension, or stem + ".kanji" + extension where that is an input.
std::string free_name(std::string stem, const std::string& extension, const std::vector<std::string>& inputs)
{
    while (is_input(stem + extension, inputs))
        stem += ".kanji";
    return stem + extension;
}

} // namespace

output_names outputs_of(const std::string& text, const std::vector<std::string>& inputs)
{
    const std::string stem(kanjiio::without_extension(text));
    output_names names;
    names.page = free_name(stem, ".htm", inputs);
    names.cards = free_name(stem, ".cards.txt", inputs);
    names.title = std::string(kanjiio::file_name(text));
    names.tags = kanjicards::card_tags(stem + ".lst");
    return names;
}

} // namespace kanjistudy
