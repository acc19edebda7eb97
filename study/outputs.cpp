#include "outputs.h"

#include "cards.h"
#include "file_io.h"

namespace kanjistudy {

namespace {

#ifdef _WIN32
constexpr const char* folder_ends = "/\\:";
#else
constexpr const char* folder_ends = "/";
#endif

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

output_names outputs_of(const std::string& text, const std::vector<std::string>& inputs)
{
    const std::string stem(without_extension(text));
    output_names names;
    names.page = free_name(stem, ".htm", inputs);
    names.cards = free_name(stem, ".cards.txt", inputs);
    names.title = std::string(file_name(text));
    names.tags = kanjicards::card_tags(stem + ".lst");
    return names;
}

} // namespace kanjistudy
