#include "kanjidic_file/kanjidic.h"

#include <algorithm>
#include <cstring>

#include "encodings/euc_jp.h"
#include "fileio/read_blocks.h"
#include "messages/messages.h"

namespace kanji::kanjidic_file {

namespace {

constexpr unsigned char lf = 0x0A;
constexpr unsigned char cr = 0x0D;
// No real entry comes near this; a longer line is not KANJIDIC.
constexpr std::size_t longest_line = 64 * 1024;

int hex_digit(unsigned char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// A meaning goes into a Latin-2 text file line by line: only printable
// ASCII passes, so that no byte of it can end a line or the file's data.
std::string printable(std::string_view text)
{
    std::string out;
    for (const char c : text) {
        if (c >= 0x20 && c < 0x7F)
            out += c;
    }
    return out;
}

// The kana row of a reading's first kana, after an affix hyphen.
unsigned char reading_row(std::string_view token)
{
    std::size_t i = token[0] == '-' ? 1 : 0;
    if (i + 1 < token.size() && static_cast<unsigned char>(token[i]) >= 0x80)
        return static_cast<unsigned char>(token[i]);
    return 0;
}

// A field of one letter and digits (S8, G1), its digits kept in the first
// one of its kind.
bool take_fact(std::string_view token, char letter, std::string& fact)
{
    if (token.size() < 2 || token[0] != letter)
        return false;
    for (std::size_t i = 1; i < token.size(); ++i) {
        if (token[i] < '0' || token[i] > '9')
            return false;
    }
    if (fact.empty())
        fact = token.substr(1);
    return true;
}

} // namespace

bool parse_line(std::string_view line, std::uint32_t& code, entry& e)
{
    // The kanji in EUC-JP, a space, its JIS code in four hex digits.
    if (line.size() < 7 || line[2] != ' ' || (line.size() > 7 && line[7] != ' '))
        return false;
    std::uint32_t jis = 0;
    for (std::size_t i = 3; i < 7; ++i) {
        const int d = hex_digit(static_cast<unsigned char>(line[i]));
        if (d < 0)
            return false;
        jis = jis << 4 | static_cast<std::uint32_t>(d);
    }
    // EUC-JP is the JIS code with the high bits set: the two must agree.
    if (static_cast<unsigned char>(line[0]) != ((jis >> 8) | 0x80) ||
        static_cast<unsigned char>(line[1]) != ((jis & 0xFF) | 0x80))
        return false;
    code = jis_to_sjis(jis);
    if (code == 0)
        return false;

    e = entry{};
    e.found = true;
    bool names = false;
    std::size_t i = 7;
    while (i < line.size()) {
        if (line[i] == ' ') {
            ++i;
            continue;
        }
        if (line[i] == '{') {
            const std::size_t end = line.find('}', i);
            if (end == std::string_view::npos)
                return false;
            std::string meaning = printable(line.substr(i + 1, end - i - 1));
            if (!meaning.empty())
                e.meanings.push_back(std::move(meaning));
            i = end + 1;
            continue;
        }
        std::size_t end = line.find(' ', i);
        if (end == std::string_view::npos)
            end = line.size();
        const std::string_view token = line.substr(i, end - i);
        i = end;
        if (token == "T1" || token == "T2") {
            names = true;
            continue;
        }
        if (!names && (take_fact(token, 'S', e.strokes) || take_fact(token, 'G', e.grade) ||
                       take_fact(token, 'J', e.jlpt) || take_fact(token, 'F', e.frequency)))
            continue;
        const unsigned char row = reading_row(token);
        if (names || (row != encodings::katakana_row && row != encodings::hiragana_row))
            continue;
        (row == encodings::katakana_row ? e.on : e.kun).emplace_back(token);
    }
    return true;
}

int kanjidic::lacking() const
{
    return static_cast<int>(
        std::count_if(entries.begin(), entries.end(), [](const entry& e) { return !e.found; }));
}

namespace {

// Shift_JIS code to the first position holding it; built once, for every
// reader.
const std::vector<std::uint16_t>& position_of()
{
    static const std::vector<std::uint16_t> index = [] {
        std::vector<std::uint16_t> by_code(65536, 0);
        for (int p = kanji::table::kanji_count; p >= 1; --p)
            by_code[kanji::table::kanji_code(p)] = static_cast<std::uint16_t>(p);
        return by_code;
    }();
    return index;
}

} // namespace

kanjidic_reader::kanjidic_reader(kanjidic& dic) : dic_(dic) {}

void kanjidic_reader::take_line()
{
    if (!line_.empty() && static_cast<unsigned char>(line_.back()) == cr)
        line_.pop_back();
    std::uint32_t code = 0;
    entry e;
    if (!too_long_ && parse_line(line_, code, e)) {
        // 暦's one entry fills both of its records.
        for (int p = position_of()[code]; p != 0; p = kanji::table::same_code_after(p)) {
            if (!dic_.entries[static_cast<std::size_t>(p - 1)].found)
                dic_.entries[static_cast<std::size_t>(p - 1)] = e;
        }
    }
    line_.clear();
    too_long_ = false;
}

bool kanjidic_reader::feed(const unsigned char* data, std::size_t size)
{
    std::size_t i = 0;
    while (i < size) {
        const auto* end = static_cast<const unsigned char*>(std::memchr(data + i, lf, size - i));
        const std::size_t segment = end ? static_cast<std::size_t>(end - (data + i)) : size - i;
        if (!too_long_) {
            if (line_.size() + segment > longest_line)
                too_long_ = true;
            else
                line_.append(reinterpret_cast<const char*>(data + i), segment);
        }
        if (!end)
            break;
        take_line();
        i += segment + 1;
    }
    return true;
}

void kanjidic_reader::finish()
{
    if (!line_.empty() || too_long_)
        take_line();
}

std::string lacking_reason(int lacking)
{
    return kanji::messages::tr("not KANJIDIC, or not all of it: no entry for {1} of the {2} table positions",
                               {kanji::messages::number(static_cast<std::uint64_t>(lacking)),
                                kanji::messages::number(kanji::table::kanji_count)});
}

kanjidic parse_kanjidic(std::string_view bytes)
{
    kanjidic dic;
    kanjidic_reader reader(dic);
    kanji::fileio::feed_bytes(reader, bytes);
    reader.finish();
    return dic;
}

std::string read_kanjidic(const std::string& path, kanjidic& dic)
{
    kanjidic_reader reader(dic);
    std::string reason = kanji::fileio::read_into(path, reader);
    reader.finish();
    return reason;
}

} // namespace kanji::kanjidic_file
