/*
 * Builds one record for each table position, stored at position - 1. The meaning comes from the
 * dictionary in either case; grade, level, rank and readings come from KANJIDIC when it is given.
 * Without it the numbers are left alone and the readings come from the dictionary too. Text is
 * made UTF-8 on the way, through the caller's decoder or line_utf8().
 */
#include "kanjiprogress/progress_facts.h"

#include "fileio/utf16.h"
#include "kanjidic_file/readings.h"
#include "table/kanji_table.h"

namespace kanji::kanjiprogress {

namespace {

// A KANJIDIC index field's digits; 0 where there are none.
int number_of(const std::string& digits)
{
    int n = 0;
    for (const char c : digits) {
        // One character that is no digit voids the whole field. The size test precedes the
        // multiplication, so n never passes 1000009 and cannot overflow.
        if (c < '0' || c > '9' || n > 100000)
            return 0;
        n = n * 10 + (c - '0');
    }
    return n;
}

// kanji.hun's "-" stands for no reading.
std::string joined(std::string a, std::string b)
{
    if (a == "-")
        a.clear();
    if (b == "-")
        b.clear();
    // With one side empty the sum is just the other, without a separator.
    if (a.empty() || b.empty())
        return a + b;
    return a + " · " + b;
}

} // namespace

std::vector<kanji_facts> facts_of(const kanji::kanjidic_file::kanjidic* kanjidic,
                                  const kanji::hun::dictionary& dict,
                                  kanji::encodings::system_decoder& decoder)
{
    std::vector<kanji_facts> facts(kanji::table::kanji_count);
    for (int p = 1; p <= kanji::table::kanji_count; ++p) {
        kanji_facts& f = facts[static_cast<std::size_t>(p - 1)];
        // A code that decodes to 0 leaves the character empty.
        if (const std::uint16_t u =
                decoder.unicode_of(static_cast<std::uint16_t>(kanji::table::kanji_code(p))))
            kanji::fileio::append_utf8(f.character, u);
        // A record's lines are used as two readings, then the meaning at + 2.
        const std::size_t record = kanji::hun::record_line(static_cast<std::size_t>(p));
        f.meaning = kanji::hun::line_utf8(kanji::hun::dictionary_line(dict, record + 2));
        if (kanjidic != nullptr) {
            const kanji::kanjidic_file::entry& e = kanjidic->entries[static_cast<std::size_t>(p - 1)];
            f.grade = number_of(e.grade);
            f.jlpt = number_of(e.jlpt);
            f.frequency = number_of(e.frequency);
            f.readings = joined(kanji::kanjidic_file::readings_text(e.on, decoder),
                                kanji::kanjidic_file::readings_text(e.kun, decoder));
        } else {
            f.readings = joined(kanji::hun::line_utf8(kanji::hun::dictionary_line(dict, record)),
                                kanji::hun::line_utf8(kanji::hun::dictionary_line(dict, record + 1)));
        }
    }
    return facts;
}

} // namespace kanji::kanjiprogress
