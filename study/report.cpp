#include "report.h"

namespace kanjistudy {

std::string grouped(std::size_t n)
{
    std::string digits = std::to_string(n);
    for (std::size_t at = digits.size(); at > 3; at -= 3)
        digits.insert(at - 3, 1, ',');
    return digits;
}

namespace {

// The dictionary's lines; with KANJIDIC's English meanings a line that
// says so and how to have the Hungarian ones.
std::string dictionary_text(const dictionary_facts& d)
{
    using source = dictionary_facts::source;
    switch (d.from) {
    case source::working: return "dictionary: kanji.hun in the working directory\n";
    case source::beside_program: return "dictionary: kanji.hun beside the program, " + d.path + "\n";
    case source::none: return "dictionary: none\n";
    case source::kanjidic: break;
    }
    std::string out = "dictionary: KANJIDIC, " + d.path;
    if (d.hungarian)
        return out + ", with the Hungarian meanings of " + d.meanings + "\n";
    out += ", with its English meanings\n";
    const std::string own =
        "make a kanji.hun in the working directory: kanjidict " + d.path + " kanji.hun hungarian.hun";
    if (d.meanings.empty())
        return out +
               "English meanings: the program's folder is unknown, so its Hungarian meanings were not "
               "looked for (for Hungarian ones, " +
               own + ")\n";
    return out + "English meanings: the Hungarian ones were not read from " + d.meanings +
           " (they come with the programs: install them, or put hungarian.hun there from the source's data "
           "folder; or " +
           own + ")\n";
}

} // namespace

std::string report_text(const report_facts& facts)
{
    std::string out = facts.page + ": the page of ";
    if (facts.new_kanji)
        out +=
            grouped(*facts.new_kanji) + " new kanji, of the " + grouped(facts.text_kanji) + " in the text\n";
    else
        out += "the text's " + grouped(facts.text_kanji) + " kanji\n";
    out += facts.cards + ": " + grouped(facts.cards_count) + (facts.cards_count == 1 ? " card" : " cards") +
           " for Anki\n";
    out += dictionary_text(facts.dictionary);
    return out;
}

} // namespace kanjistudy
