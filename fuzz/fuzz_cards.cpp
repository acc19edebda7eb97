// Arbitrary dictionaries, texts and lists of valid positions give a cards
// file that Anki reads as meant: valid UTF-8, the three head lines, then one
// note a line of three fields (five with a text: the word and its reading,
// by MeCab where its dictionary is installed), no CR, no control character but the tabs, no
// raw double quote, a back of three lines or, with a text, four, whose only
// markup is <br> and the <b> around the kanji. The sentences, found as the
// text streams by in fuzzer-chosen blocks, are those of the rule over the
// whole text. The same notes as Anki's package: one note a card, each field
// valid UTF-8 without Anki's field separator or a control character, the
// package a zip file that ends in its directory's end record. The sentence
// in furigana form is the sentence but for the readings in brackets and the
// spaces before them.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "cards/cards.h"
#include "cards/deck_cards.h"
#include "cards/sentence_words.h"
#include "hun/hun.h"
#include "model/whole_text_sentence.h"
#include "package/deck_notes.h"
#include "package/package.h"
#include "scan/scan.h"
#include "sentence/sentence.h"
#include "words/tagger.h"

namespace {

void check(bool ok)
{
    if (!ok)
        std::abort();
}

// Whether text is valid UTF-8 (no surrogates, nothing above U+10FFFF).
bool valid_utf8(std::string_view text)
{
    for (std::size_t i = 0; i < text.size();) {
        const auto b = static_cast<unsigned char>(text[i]);
        std::size_t n = b < 0x80                 ? 1
                        : b >= 0xC2 && b <= 0xDF ? 2
                        : b >= 0xE0 && b <= 0xEF ? 3
                        : b >= 0xF0 && b <= 0xF4 ? 4
                                                 : 0;
        if (n == 0 || i + n > text.size())
            return false;
        std::uint32_t u = n == 1 ? b : b & (0x7F >> n);
        for (std::size_t k = 1; k < n; ++k) {
            const auto c = static_cast<unsigned char>(text[i + k]);
            if ((c & 0xC0) != 0x80)
                return false;
            u = u << 6 | (c & 0x3F);
        }
        const std::uint32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
        if (u < least[n] || u > 0x10FFFF || (u >= 0xD800 && u <= 0xDFFF))
            return false;
        i += n;
    }
    return true;
}

// Checks that a back line's only markup is the four entities and, in a
// sentence that is not empty, one <b>...</b>.
void check_markup(std::string_view line, bool sentence)
{
    std::string text(line);
    if (sentence && !text.empty()) {
        const std::size_t open = text.find("<b>");
        const std::size_t close = text.find("</b>");
        check(open != std::string::npos && close != std::string::npos && open < close);
        text.erase(close, 4);
        text.erase(open, 3);
    }
    for (std::size_t i = 0; i < text.size(); ++i) {
        check(text[i] != '<' && text[i] != '>');
        if (text[i] == '&') {
            bool entity = false;
            for (const std::string_view e : {"&amp;", "&lt;", "&gt;", "&quot;"})
                entity = entity || std::string_view(text).substr(i, e.size()) == e;
            check(entity);
        }
    }
}

void check_sentences(std::string_view text, std::size_t block, kanji::encodings::system_decoder& decoder)
{
    const auto sc = std::make_unique<kanji::scan::scanner>();
    kanji::scan::scan_start(*sc);
    kanji::sentence::sentence_finder finder(decoder);
    for (std::size_t at = 0; at < text.size(); at += block)
        kanji::sentence::scan_for_sentences(*sc, finder, text.substr(at, block));
    finder.finish();
    check(sc->record_offsets.size() == finder.sentences().size());
    for (std::size_t i = 0; i < sc->record_offsets.size(); ++i)
        check(kanji::sentence::sentence_html(finder.sentences()[i]) ==
              kanjitest::whole_text_sentence(text, static_cast<std::size_t>(sc->record_offsets[i]), decoder));
}

// A sentence field with its bold tags and spaces left out; furigana: with
// its bracketed readings too, else with its own brackets written as the
// furigana field writes them.
std::string without_readings(std::string_view field, bool furigana)
{
    std::string out;
    for (std::size_t at = 0; at < field.size(); ++at) {
        if (field.substr(at).starts_with("<b>") || field.substr(at).starts_with("</b>")) {
            at = field.find('>', at);
        } else if (furigana && field[at] == '[') {
            at = field.find(']', at);
            check(at != std::string_view::npos);
        } else if (field[at] == '[' || field[at] == ']') {
            out += field[at] == '[' ? "&#91;" : "&#93;";
        } else if (field[at] != ' ') {
            out += field[at];
        }
    }
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 3)
        return 0;
    // The first byte gives the number of positions, two bytes each; the
    // next two how much of the rest is the dictionary, the rest the text
    // (none when the first byte is odd).
    const std::size_t count = data[0] / 2;
    const bool with_text = data[0] % 2 == 0;
    std::size_t dict_size = static_cast<std::size_t>(data[1]) << 8 | data[2];
    const std::size_t block = 1 + dict_size % 127;
    data += 3;
    size -= 3;
    std::vector<std::uint16_t> positions;
    for (std::size_t i = 0; i < count && size >= 2; ++i, data += 2, size -= 2)
        positions.push_back(
            static_cast<std::uint16_t>((data[0] << 8 | data[1]) % kanji::table::kanji_count + 1));
    dict_size = std::min(dict_size, size);
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const kanji::hun::dictionary dict = kanji::hun::parse_dictionary(bytes.substr(0, dict_size));
    const std::string_view text = bytes.substr(dict_size);

    static kanji::encodings::system_decoder decoder;
    static const bool opened = decoder.open().empty();
    check(opened);
    const std::vector<kanji::sentence::plain_sentence> sentences =
        kanji::sentence::text_sentences(text, decoder);
    check_sentences(text, block, decoder);
    static kanji::words::model mecab;
    const std::vector<kanji::cards::sentence_words> words =
        kanji::cards::words_by_position(mecab, positions, sentences, 1);
    const kanji::cards::cards_input in{positions, dict, kanji::cards::card_tags(text.substr(0, 20)),
                                       with_text ? &sentences : nullptr, with_text ? &words : nullptr};
    for (std::size_t p = 0; p < words.size(); ++p)
        if (!words[p].furigana.empty())
            check(without_readings(words[p].furigana, true) ==
                  without_readings(kanji::sentence::sentence_html(sentences[p]), false));
    const std::string cards = kanji::cards::cards_text(in, decoder);

    check(valid_utf8(cards));
    check(cards.starts_with(kanji::cards::cards_head));
    std::string_view rest = std::string_view(cards).substr(kanji::cards::cards_head.size());
    check(rest.empty() || rest.back() == '\n');
    while (!rest.empty()) {
        const std::string_view note = rest.substr(0, rest.find('\n'));
        rest.remove_prefix(note.size() + 1);
        std::vector<std::string_view> fields;
        for (std::size_t start = 0;;) {
            const std::size_t tab = note.find('\t', start);
            fields.push_back(note.substr(start, tab - start));
            if (tab == std::string_view::npos)
                break;
            start = tab + 1;
        }
        check(fields.size() == (with_text ? 5u : 3u));
        check(!fields[0].empty() && fields[0][0] != '#');
        for (const std::string_view field : fields) {
            for (const char c : field)
                check(static_cast<unsigned char>(c) >= 0x20 && c != 0x7F && c != '"');
        }
        std::vector<std::string_view> lines;
        for (std::string_view back = fields[1];;) {
            const std::size_t br = back.find("<br>");
            lines.push_back(back.substr(0, br));
            if (br == std::string_view::npos)
                break;
            back.remove_prefix(br + 4);
        }
        check(lines.size() == (with_text ? 4u : 3u));
        for (std::size_t i = 0; i < lines.size(); ++i)
            check_markup(lines[i], i == 3);
        check(fields[2].starts_with("kandzsi") &&
              fields[2].find_first_of("\t\r\n") == std::string_view::npos);
    }

    const std::vector<kanji::package::deck_note> notes =
        kanji::package::deck_notes(kanji::cards::deck_cards(in, decoder), in.tags, nullptr, decoder);
    check(notes.size() == static_cast<std::size_t>(std::count(cards.begin(), cards.end(), '\n')) - 3);
    for (const kanji::package::deck_note& note : notes) {
        for (const std::string& field : note.fields) {
            check(valid_utf8(field));
            for (const char c : field)
                check(static_cast<unsigned char>(c) >= 0x20 && c != 0x7F);
        }
    }
    kanji::package::package_file made;
    check(kanji::package::package_bytes(notes,
                                        kanji::package::deck_name(kanji::cards::text_tag(text.substr(0, 20))),
                                        1765929600, nullptr, made)
              .empty());
    const std::string& package = made.bytes;
    check(package.starts_with("PK\x03\x04") && package.size() > 22 &&
          package.compare(package.size() - 22, 4, "PK\x05\x06") == 0);
    return 0;
}
