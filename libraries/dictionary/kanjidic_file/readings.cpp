/*
 * Makes display text of KANJIDIC's readings and loads the file they come from. A reading is walked
 * byte by byte, its marks turned into parentheses and hyphens and its kana decoded through the
 * caller's decoder, and the results are then joined into one string. Loading gives either a
 * complete dictionary or an empty one, with a warning if a file was there but could not be used.
 */
#include "kanjidic_file/readings.h"

#include "encodings/decode.h"
#include "fileio/read_blocks.h"
#include "fileio/utf16.h"

namespace kanji::kanjidic_file {

std::string reading_text(std::string_view euc, kanji::encodings::system_decoder& decoder)
{
    std::string out;
    bool okurigana = false;
    const auto* bytes = reinterpret_cast<const unsigned char*>(euc.data());
    for (std::size_t i = 0; i < euc.size();) {
        const unsigned char b = bytes[i];
        // Only the first '.' opens a parenthesis; a further one while it is open is dropped below.
        // ひと.つ gives ひと(つ), closed after the loop.
        if (b == '.' && !okurigana) {
            out += '(';
            okurigana = true;
        } else if (b == '-') {
            if (okurigana) {
                out += ')';
                okurigana = false;
            }
            out += '-';
        }
        // '.' and '-', already written above, step on here too, along with the ASCII bytes that
        // are dropped.
        if (b < 0x80) {
            ++i;
            continue;
        }
        const kanji::encodings::step s = kanji::encodings::decode_step(
            kanji::encodings::encoding::euc_jp, kanji::encodings::iso_mode::ascii, bytes + i, euc.size() - i);
        if (s.kind == kanji::encodings::step::unit &&
            kanji::encodings::unit::is_code(static_cast<std::uint16_t>(s.value))) {
            if (const std::uint16_t u = decoder.unicode_of(static_cast<std::uint16_t>(s.value)))
                kanji::encodings::append_utf8(out, u);
        }
        // A character cut short at the reading's end is dropped with it.
        i += s.kind == kanji::encodings::step::more ? euc.size() - i : s.used;
    }
    if (okurigana)
        out += ')';
    return out;
}

std::string readings_text(const std::vector<std::string>& readings, kanji::encodings::system_decoder& decoder)
{
    std::string out;
    for (const std::string& r : readings) {
        const std::string text = reading_text(r, decoder);
        if (text.empty())
            continue;
        // Testing the output and not the index keeps a skipped first reading from leaving a
        // separator in front.
        if (!out.empty())
            out += "、";
        out += text;
    }
    return out;
}

found_kanjidic find_kanjidic(const std::string& path)
{
    found_kanjidic found;
    // No file is no failure: found stays false and the warning empty.
    if (path.empty() || !kanji::fileio::path_exists(path))
        return found;
    if (auto reason = kanji::kanjidic_file::read_kanjidic(path, found.dic); !reason.empty()) {
        found.warning = reason;
    } else if (const int lacking = found.dic.lacking(); lacking != 0) {
        found.warning = kanji::kanjidic_file::lacking_reason(lacking);
    } else {
        found.found = true;
        found.path = path;
        return found;
    }
    found.warning_path = path;
    // Drops whatever was read before the failure; the fresh value again has an entry for each
    // position, none of them found.
    found.dic = {};
    return found;
}

} // namespace kanji::kanjidic_file
