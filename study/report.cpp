#include "report.h"

namespace kanjistudy {

std::string grouped(std::size_t n)
{
    std::string digits = std::to_string(n);
    for (std::size_t at = digits.size(); at > 3; at -= 3)
        digits.insert(at - 3, 1, ',');
    return digits;
}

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
    out += facts.package + ": " + grouped(facts.notes_count) + (facts.notes_count == 1 ? " note" : " notes") +
           " in Anki's deck " + facts.deck +
           " (open it with a double-click, or in Anki with File > Import)\n";
    out += "dictionary: " + facts.dictionary + "\n";
    if (!facts.readings.empty())
        out += "readings: KANJIDIC, " + facts.readings + "\n";
    else if (!facts.readings_place.empty())
        out += "readings: kanji.hun's romanized lines (no KANJIDIC at " + facts.readings_place + ")\n";
    else
        out += "readings: kanji.hun's romanized lines (no KANJIDIC)\n";
    return out;
}

} // namespace kanjistudy
