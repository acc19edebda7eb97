#include "readings.h"

#include "decode.h"
#include "file_io.h"
#include "jis_code.h"

namespace kanjideck {

std::string reading_text(std::string_view euc, kanjiprep::system_decoder& decoder)
{
    std::string out;
    bool okurigana = false;
    for (std::size_t i = 0; i < euc.size(); ++i) {
        const auto b = static_cast<unsigned char>(euc[i]);
        if (b >= 0xA1 && b <= 0xFE && i + 1 < euc.size()) {
            const auto t = static_cast<unsigned char>(euc[i + 1]);
            ++i;
            if (t < 0xA1 || t == 0xFF)
                continue;
            const std::uint32_t sjs =
                kanji::jis_to_sjis(static_cast<std::uint32_t>(b & 0x7F) << 8 | (t & 0x7F));
            if (const std::uint16_t u = sjs == 0 ? 0 : decoder.unicode_of(static_cast<std::uint16_t>(sjs)))
                kanjiprep::append_utf8(out, u);
        } else if (b == '.' && !okurigana) {
            out += '(';
            okurigana = true;
        } else if (b == '-') {
            if (okurigana) {
                out += ')';
                okurigana = false;
            }
            out += '-';
        }
    }
    if (okurigana)
        out += ')';
    return out;
}

std::string readings_text(const std::vector<std::string>& readings, kanjiprep::system_decoder& decoder)
{
    std::string out;
    for (const std::string& r : readings) {
        const std::string text = reading_text(r, decoder);
        if (text.empty())
            continue;
        if (!out.empty())
            out += "、";
        out += text;
    }
    return out;
}

found_kanjidic find_kanjidic(const std::string& path)
{
    found_kanjidic found;
    if (path.empty() || !kanjiio::path_exists(path))
        return found;
    if (auto reason = kanjidict::read_kanjidic(path, found.dic); !reason.empty()) {
        found.warning = reason;
    } else if (const int lacking = found.dic.lacking(); lacking != 0) {
        found.warning = kanjidict::lacking_reason(lacking);
    } else {
        found.found = true;
        found.path = path;
        return found;
    }
    found.warning_path = path;
    found.dic = {};
    return found;
}

} // namespace kanjideck
