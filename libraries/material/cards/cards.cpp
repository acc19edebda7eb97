/*
 * Writes a deck as tab-separated text, one row a note. each_note walks the chosen positions,
 * gathers what a note needs and hands it to a callback; cards_text is such a callback's owner and
 * lays the fields out after the head. The dictionary lines reach a row as HTML through
 * record_html. The tags are made apart from this, from the list's file name, and come in ready
 * with the input.
 */
#include "cards/cards.h"

#include "encodings/decode.h"
#include "encodings/html_text.h"
#include "encodings/utf8.h"
#include "fileio/path_names.h"
#include "fileio/utf16.h"
#include "table/kanji_table.h"

namespace kanji::cards {

namespace {

} // namespace

std::string text_tag(std::string_view list_path)
{
    // The path is UTF-8 on every system, as the tags need it.
    const std::string_view name = kanji::fileio::file_name(kanji::fileio::without_extension(list_path));
    std::string tag;
    for (std::size_t i = 0; i < name.size();) {
        const encodings::utf8::character c = encodings::utf8::char_at(name, i);
        const auto b = static_cast<unsigned char>(name[i]);
        // A space would split the tag in two, as card_tags puts one between tags; "my list"
        // becomes "my_list". Valid characters beyond ASCII pass unchanged.
        if (!c.valid() || b <= 0x20 || b == 0x7F || b == '"')
            tag += '_';
        else
            tag.append(name, i, c.size);
        i += c.size;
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
    kanji::encodings::append_html(out, kanji::hun::line_utf8(kanji::hun::dictionary_line(dict, line)));
    return out;
}

std::string record_html(const kanji::hun::dictionary& dict, std::uint16_t position)
{
    const std::size_t first = kanji::hun::record_line(position);
    return line_html(dict, first) + "<br>" + line_html(dict, first + 1) + "<br>" + line_html(dict, first + 2);
}

void each_note(const cards_input& in, kanji::encodings::system_decoder& decoder,
               const std::function<void(const card_note&)>& take)
{
    std::vector<bool> carded(65536, false);
    // One note object serves the whole loop, so a callback must copy what it wants to keep after
    // it returns.
    card_note note;
    for (const std::uint16_t p : in.positions) {
        const std::uint32_t code = kanji::table::kanji_code(p);
        // Two positions can share one code, as 暦 does; the one listed first gets the note.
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
        // The sentences, not the words, decide the column count: three without them, five with
        // them, the last two empty if no words were given.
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
