#include "kanjiprogress/progress_facts.h"

#include "fileio/file_io.h"
#include "table/kanji_table.h"
#include "encodings/latin2.h"
#include "kanjidic_file/readings.h"

namespace kanji::kanjiprogress {

namespace {

// A KANJIDIC index field's digits; 0 where there are none.
int number_of(const std::string& digits)
{
    int n = 0;
    for (const char c : digits) {
        if (c < '0' || c > '9' || n > 100000)
            return 0;
        n = n * 10 + (c - '0');
    }
    return n;
}

// A dictionary line as its cell shows it, its 8-bit text in UTF-8.
std::string hun_text(const kanji::hun::dictionary& dict, std::size_t line)
{
    std::string out;
    for (const char c : kanji::hun::line_text(kanji::hun::dictionary_line(dict, line))) {
        const std::uint32_t u = kanji::encodings::latin2_unicode(static_cast<unsigned char>(c));
        if (u >= 0x20 && u != 0x7F && u != 0xFFFD)
            kanji::fileio::append_utf8(out, u);
    }
    return out;
}

// kanji.hun's "-" stands for no reading.
std::string joined(std::string a, std::string b)
{
    if (a == "-")
        a.clear();
    if (b == "-")
        b.clear();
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
        if (const std::uint16_t u =
                decoder.unicode_of(static_cast<std::uint16_t>(kanji::table::kanji_code(p))))
            kanji::fileio::append_utf8(f.character, u);
        const auto record = static_cast<std::size_t>(3 * p - 2);
        f.meaning = hun_text(dict, record + 2);
        if (kanjidic != nullptr) {
            const kanji::kanjidic_file::entry& e = kanjidic->entries[static_cast<std::size_t>(p - 1)];
            f.grade = number_of(e.grade);
            f.jlpt = number_of(e.jlpt);
            f.frequency = number_of(e.frequency);
            f.readings = joined(kanji::kanjidic_file::readings_text(e.on, decoder),
                                kanji::kanjidic_file::readings_text(e.kun, decoder));
        } else {
            f.readings = joined(hun_text(dict, record), hun_text(dict, record + 1));
        }
    }
    return facts;
}

} // namespace kanji::kanjiprogress
