/*
 * Turns KANJIDIC entries into the text of a dictionary. Each entry gives three lines, its readings
 * passing through romaji before they are joined, and the entries keep their order, so a line's
 * index alone ties it to its record. The user's own lines have to go in before hun_text, which
 * makes one string of them all.
 */
#include "hun_build/records.h"

#include <algorithm>

#include "hun_build/romaji.h"

namespace kanji::hun_build {

std::string join_items(const std::vector<std::string>& items)
{
    std::string line;
    for (const std::string& item : items) {
        if (item.empty())
            continue;
        const std::size_t room = kanji::hun::line_max - line.size();
        if (line.empty()) {
            line.assign(item, 0, std::min(item.size(), room));
        } else if (item.size() + 2 <= room) {
            // The 2 is the separator: with 250 bytes in the line room is 5, so a 3-byte item still
            // fits and a 4-byte one ends the list.
            line.append(", ").append(item);
        } else {
            // Stopping here, instead of trying shorter items further on, keeps the line an
            // unbroken start of the list.
            break;
        }
    }
    return line;
}

namespace {

// A line with nothing to say holds "-", as the sample dictionary writes for
// a kanji with no reading of its own, so that no cell of a page is empty.
std::string or_dash(std::string line)
{
    return line.empty() ? std::string("-") : line;
}

} // namespace

std::vector<std::string> record_lines(const kanjidic_file::entry& e)
{
    std::vector<std::string> on;
    std::vector<std::string> kun;
    for (const std::string& r : e.on)
        on.push_back(romaji(r, true));
    for (const std::string& r : e.kun)
        kun.push_back(romaji(r, false));
    return {or_dash(join_items(on)), or_dash(join_items(kun)), or_dash(join_items(e.meanings))};
}

std::vector<std::string> dictionary_lines(const kanjidic_file::kanjidic& dic)
{
    std::vector<std::string> lines;
    lines.reserve(kanji::hun::dictionary_lines);
    for (const kanjidic_file::entry& e : dic.entries) {
        for (std::string& line : record_lines(e))
            lines.push_back(std::move(line));
    }
    return lines;
}

void apply_own(std::vector<std::string>& lines, const kanji::hun::dictionary& own)
{
    // An own dictionary may have fewer lines than the built one; those past its end stay as built.
    const std::size_t n = std::min(lines.size(), own.lines.size());
    for (std::size_t i = 0; i < n; ++i) {
        if (!own.lines[i].empty())
            lines[i] = own.lines[i];
    }
}

std::string hun_text(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines)
        text.append(line).append("\r\n");
    return text;
}

} // namespace kanji::hun_build
