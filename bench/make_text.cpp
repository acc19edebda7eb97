// Writes a deterministic synthetic Shift_JIS text of the given size: lines of
// mostly hiragana and katakana with table kanji, level-2 kanji and full-width
// punctuation, ending CR LF, as a large novel would look. The kind "sprinkled"
// puts an ASCII letter or digit among them now and then, as a text that was
// not prepared holds; "complete" opens with the whole table, so that the
// list is complete after 3,890 bytes; "kana" holds hiragana and katakana
// alone, so that no pair has a kanji's lead byte.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "table/kanji_table.h"

namespace {

// A small fixed generator, so that every run writes the same bytes.
struct lcg {
    std::uint64_t state = 0x2545F4914F6CDD1DULL;
    std::uint32_t operator()(std::uint32_t bound)
    {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<std::uint32_t>((state >> 33) % bound);
    }
};

void put_pair(std::string& out, unsigned lead, unsigned trail)
{
    out += static_cast<char>(lead);
    out += static_cast<char>(trail);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fputs("usage: make_text OUTPUT MEBIBYTES [clean|sprinkled|complete|kana]\n", stderr);
        return 2;
    }
    const char* kind_name = argc > 3 ? argv[3] : "clean";
    const bool sprinkled = std::strcmp(kind_name, "sprinkled") == 0;
    const bool complete = std::strcmp(kind_name, "complete") == 0;
    const bool kana = std::strcmp(kind_name, "kana") == 0;
    const unsigned long long target = std::strtoull(argv[2], nullptr, 10) << 20;
    std::FILE* f = std::fopen(argv[1], "wb");
    if (!f) {
        std::perror(argv[1]);
        return 1;
    }
    lcg rng;
    std::string line;
    unsigned long long written = 0;
    if (complete) {
        for (int p = 1; p <= kanji::table::kanji_count; ++p)
            put_pair(line, kanji::table::lead_byte(p), kanji::table::trail_byte(p));
    }
    while (written < target) {
        const unsigned chars = 20 + rng(60);
        for (unsigned i = 0; i < chars; ++i) {
            const unsigned kind = kana ? rng(70) : rng(100);
            if (sprinkled && rng(40) == 0)
                line += static_cast<char>("0123456789abcdefghijklmnopqrstuvwxyz"[rng(36)]);
            if (kind < 55) {
                put_pair(line, 0x82, 0x9F + rng(83)); // hiragana
            } else if (kind < 70) {
                put_pair(line, 0x83, 0x40 + rng(0x3F)); // katakana
            } else if (kind < 88) {
                // Common kanji far more often than rare ones; never the last
                // position, so that the list is never complete.
                const int p = 1 + static_cast<int>(rng(rng(4) == 0 ? kanji::table::kanji_count - 1 : 300));
                put_pair(line, kanji::table::lead_byte(p), kanji::table::trail_byte(p));
            } else if (kind < 93) {
                // Level-2 kanji: lead bytes 0x99-0x9F and 0xE0-0xE9.
                const unsigned lead = rng(2) == 0 ? 0x99 + rng(7) : 0xE0 + rng(10);
                put_pair(line, lead, 0x40 + rng(0x3F));
            } else {
                static const unsigned punctuation[] = {0x41, 0x42, 0x45, 0x75, 0x76, 0x40};
                put_pair(line, 0x81, punctuation[rng(6)]);
            }
        }
        line += "\r\n";
        if (std::fwrite(line.data(), 1, line.size(), f) != line.size()) {
            std::perror(argv[1]);
            return 1;
        }
        written += line.size();
        line.clear();
    }
    if (std::fclose(f) != 0) {
        std::perror(argv[1]);
        return 1;
    }
    return 0;
}
