// Arbitrary bytes as KANJIDIC: no crash, every line written is at most 255
// bytes, the file reads back as exactly its lines, and cut into two blocks
// anywhere the input reads as it does whole.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "hun.h"
#include "kanjidic.h"
#include "records.h"

namespace {

void check(bool ok)
{
    if (!ok)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto dic = kanjidict::parse_kanjidic(text);
    const auto lines = kanjidict::dictionary_lines(dic);
    check(lines.size() == kanjihun::dictionary_lines);
    for (const std::string& line : lines)
        check(line.size() <= kanjihun::line_max);
    check(kanjihun::parse_dictionary(kanjidict::hun_text(lines)).lines == lines);

    kanjidict::kanjidic split;
    kanjidict::kanjidic_reader reader(split);
    const std::size_t cut = size == 0 ? 0 : data[0] % (size + 1);
    reader.feed(data, cut);
    reader.feed(data + cut, size - cut);
    reader.finish();
    check(kanjidict::dictionary_lines(split) == lines);
    return 0;
}
