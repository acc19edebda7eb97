#include "detect.h"

#include <algorithm>
#include <array>

namespace kanjiprep {

namespace {

// Whether every character of the stretch decodes.
bool valid_in(encoding e, std::string_view text)
{
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    std::size_t i = 0;
    while (i < text.size()) {
        const step s = decode_step(e, iso_mode::ascii, p + i, text.size() - i);
        if (s.kind == step::more)
            return true;
        if (s.kind == step::invalid)
            return false;
        i += s.used;
    }
    return true;
}

bool iso_2022_jp(std::string_view text)
{
    if (std::any_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; }))
        return false;
    for (const std::string_view escape : {"\x1B$B", "\x1B$@", "\x1B(J"}) {
        if (text.find(escape) != std::string_view::npos)
            return true;
    }
    return false;
}

} // namespace

encoding detect(std::string_view stretch, bool at_start)
{
    if (at_start && stretch.substr(0, 3) == "\xEF\xBB\xBF")
        return encoding::utf8;
    stretch = stretch.substr(0, detect_window);
    if (iso_2022_jp(stretch))
        return encoding::iso_2022_jp;
    if (valid_in(encoding::utf8, stretch))
        return encoding::utf8;
    if (valid_in(encoding::euc_jp, stretch))
        return encoding::euc_jp;
    return encoding::shift_jis;
}

std::optional<encoding> encoding_named(std::string_view name)
{
    std::string upper(name);
    std::transform(upper.begin(), upper.end(), upper.begin(),
                   [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; });
    struct known {
        std::string_view name;
        encoding e;
    };
    static constexpr std::array<known, 7> names = {{
        {"UTF-8", encoding::utf8},
        {"SHIFT_JIS", encoding::shift_jis},
        {"CP932", encoding::shift_jis},
        {"SJIS", encoding::shift_jis},
        {"EUC-JP", encoding::euc_jp},
        {"EUCJP", encoding::euc_jp},
        {"ISO-2022-JP", encoding::iso_2022_jp},
    }};
    for (const auto& k : names) {
        if (k.name == upper)
            return k.e;
    }
    return std::nullopt;
}

std::string_view name_of(encoding e)
{
    switch (e) {
    case encoding::utf8: return "UTF-8";
    case encoding::shift_jis: return "Shift_JIS";
    case encoding::euc_jp: return "EUC-JP";
    case encoding::iso_2022_jp: return "ISO-2022-JP";
    }
    return "";
}

} // namespace kanjiprep
