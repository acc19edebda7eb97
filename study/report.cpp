#include "report.h"

#include "messages.h"

namespace kanjistudy {

std::string grouped(std::size_t n)
{
    std::string digits = std::to_string(n);
    // TRANSLATORS: what stands between the thousands of a number, as in 1,945.
    const std::string separator = kanjimsg::tr(",");
    for (std::size_t at = digits.size(); at > 3; at -= 3)
        digits.insert(at - 3, separator);
    return digits;
}

std::string report_text(const report_facts& facts)
{
    const std::string kanji = grouped(facts.text_kanji);
    std::string out = facts.new_kanji
                          ? kanjimsg::tr("{1}: the page of {2} new kanji, of the {3} in the text\n",
                                         {facts.page, grouped(*facts.new_kanji), kanji})
                          : kanjimsg::tr("{1}: the page of the text's {2} kanji\n", {facts.page, kanji});
    out += kanjimsg::tr_n("{1}: {2} card for Anki\n", "{1}: {2} cards for Anki\n", facts.cards_count,
                          {facts.cards, grouped(facts.cards_count)});
    out += kanjimsg::tr("dictionary: {1}\n", {facts.dictionary});
    return out;
}

} // namespace kanjistudy
