#include "cards/cards.h"

#include "encodings/decode.h"
#include "encodings/html_text.h"
#include "fileio/file_io.h"
#include "table/kanji_table.h"
#include "encodings/latin2.h"

namespace kanji::cards {

namespace {

// The length of the UTF-8 character at text[i], or 0 where none starts.
std::size_t utf8_length(std::string_view text, std::size_t i)
{
    const auto* p = reinterpret_cast<const unsigned char*>(text.data()) + i;
    const kanji::encodings::step s = kanji::encodings::decode_step(
        kanji::encodings::encoding::utf8, kanji::encodings::iso_mode::ascii, p, text.size() - i);
    const bool valid = s.kind == kanji::encodings::step::unit || s.kind == kanji::encodings::step::unicode ||
                       s.kind == kanji::encodings::step::unholdable;
    return valid ? s.used : 0;
}

void append_line_html(std::string& out, std::string_view line)
{
    for (const char c : kanji::hun::line_text(line)) {
        const std::uint32_t u = encodings::latin2_unicode(static_cast<unsigned char>(c));
        // A tab or a line end would end the field or the note.
        if (u == '\t')
            out += ' ';
        else if (u >= 0x20 && u != 0x7F)
            kanji::encodings::append_html(out, u);
    }
}

} // namespace

std::string text_tag(std::string_view list_path)
{
    // The path is UTF-8 on every system, as the tags need it.
    const std::string_view name = kanji::fileio::file_name(kanji::fileio::without_extension(list_path));
    std::string tag;
    for (std::size_t i = 0; i < name.size();) {
        const std::size_t n = utf8_length(name, i);
        const auto b = static_cast<unsigned char>(name[i]);
        if (n == 0 || b <= 0x20 || b == 0x7F || b == '"') {
            tag += '_';
            i += n == 0 ? 1 : n;
        } else {
            tag.append(name, i, n);
            i += n;
        }
    }
    return tag;
}

std::string card_tags(std::string_view list_path)
{
    const std::string tag = text_tag(list_path);
    return tag.empty() ? "kandzsi" : "kandzsi " + tag;
}

std::string line_html(const kanji::hun::dictionary& dict, std::size_t line)
{
    std::string out;
    append_line_html(out, kanji::hun::dictionary_line(dict, line));
    return out;
}

std::string record_html(const kanji::hun::dictionary& dict, std::uint16_t position)
{
    const std::size_t first = 3u * position - 2;
    return line_html(dict, first) + "<br>" + line_html(dict, first + 1) + "<br>" + line_html(dict, first + 2);
}

void each_note(const cards_input& in, kanji::encodings::system_decoder& decoder,
               const std::function<void(const card_note&)>& take)
{
    std::vector<bool> carded(65536, false);
    card_note note;
    for (const std::uint16_t p : in.positions) {
        const std::uint32_t code = kanji::table::kanji_code(p);
        if (carded[code])
            continue;
        carded[code] = true;
        note.position = p;
        note.unicode = decoder.unicode_of(static_cast<std::uint16_t>(code));
        note.sentence.clear();
        if (in.sentences != nullptr)
            note.sentence = sentence::sentence_html((*in.sentences)[p - 1u]);
        note.words = in.words != nullptr ? (*in.words)[p - 1u] : sentence_words{};
        take(note);
    }
}

std::string cards_text(const cards_input& in, kanji::encodings::system_decoder& decoder)
{
    std::string out(cards_head);
    each_note(in, decoder, [&](const card_note& note) {
        kanji::encodings::append_utf8(out, note.unicode);
        out += '\t';
        out += record_html(in.dict, note.position);
        if (in.sentences != nullptr) {
            out += "<br>";
            out += note.sentence;
        }
        out += '\t';
        out += in.tags;
        if (in.sentences != nullptr) {
            out += '\t';
            out += note.words.word;
            out += '\t';
            out += note.words.reading;
        }
        out += '\n';
    });
    return out;
}

} // namespace kanji::cards
