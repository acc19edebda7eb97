// Arbitrary bytes as KANJIDIC: no crash, every line written is at most 255
// bytes, the file reads back as exactly its lines, and cut into two blocks
// anywhere the input reads as it does whole.
//
// A record is made from its entry alone, and most entries of an input are
// the empty entry: the whole dictionary of empty entries is checked once,
// and each input builds and checks only the records of the entries it
// filled. Two reads that give the same entries give the same lines. The two
// dictionaries are emptied and read into again for each input, rather than
// made anew.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "hun/hun.h"
#include "hun_build/records.h"
#include "kanjidic_file/kanjidic.h"

namespace {

void check(bool ok)
{
    if (!ok)
        std::abort();
}

// Lines of at most 255 bytes that the file made of them reads back as.
void check_lines(const std::vector<std::string>& lines)
{
    for (const std::string& line : lines)
        check(line.size() <= kanji::hun::line_max);
    check(kanji::hun::parse_dictionary(kanji::hun_build::hun_text(lines)).lines == lines);
}

bool same_entry(const kanji::kanjidic_file::entry& a, const kanji::kanjidic_file::entry& b)
{
    return a.found == b.found && a.on == b.on && a.kun == b.kun && a.meanings == b.meanings;
}

// The dictionary of an input that fills no entry, checked whole.
bool empty_dictionary_checked()
{
    const auto lines = kanji::hun_build::dictionary_lines(kanji::kanjidic_file::kanjidic{});
    check(lines.size() == kanji::hun::dictionary_lines);
    check_lines(lines);
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool empty_checked = empty_dictionary_checked();
    (void)empty_checked;

    static kanji::kanjidic_file::kanjidic dic;
    static kanji::kanjidic_file::kanjidic split;
    const kanji::kanjidic_file::entry empty;
    std::fill(dic.entries.begin(), dic.entries.end(), empty);
    std::fill(split.entries.begin(), split.entries.end(), empty);

    kanji::kanjidic_file::kanjidic_reader whole(dic);
    whole.feed(data, size);
    whole.finish();
    std::vector<std::string> filled;
    for (const kanji::kanjidic_file::entry& e : dic.entries) {
        if (same_entry(e, empty))
            continue;
        const auto record = kanji::hun_build::record_lines(e);
        check(record.size() == 3);
        filled.insert(filled.end(), record.begin(), record.end());
    }
    check_lines(filled);

    kanji::kanjidic_file::kanjidic_reader reader(split);
    const std::size_t cut = size == 0 ? 0 : data[0] % (size + 1);
    reader.feed(data, cut);
    reader.feed(data + cut, size - cut);
    reader.finish();
    check(split.entries.size() == dic.entries.size());
    for (std::size_t i = 0; i < dic.entries.size(); ++i)
        check(same_entry(split.entries[i], dic.entries[i]));
    return 0;
}
