#include "deck_notes.h"

#include "decode.h"
#include "readings.h"

namespace kanjideck {

std::string note_guid(std::uint32_t unicode)
{
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string digits;
    for (; unicode != 0 || digits.size() < 4; unicode >>= 4)
        digits.insert(digits.begin(), hex[unicode & 0xF]);
    return "kanjitools:" + digits;
}

std::vector<deck_note> deck_notes(const kanjicards::cards_input& cards, const kanjidict::kanjidic* kanjidic,
                                  kanjiprep::system_decoder& decoder)
{
    std::vector<deck_note> notes;
    kanjicards::each_note(cards, decoder, [&](const kanjicards::card_note& card) {
        deck_note note;
        note.guid = note_guid(card.unicode);
        kanjiprep::append_utf8(note.fields[kanji_field], card.unicode);
        const std::size_t first_line = 3u * card.position - 2;
        note.fields[meaning_field] = kanjicards::line_html(cards.dict, first_line + 2);
        note.fields[sentence_field] = card.sentence;
        note.fields[word_field] = card.words.word;
        note.fields[word_reading_field] = card.words.reading;
        note.fields[furigana_field] = card.words.furigana;
        note.tags = cards.tags;
        if (kanjidic != nullptr) {
            const kanjidict::entry& e = kanjidic->entries[card.position - 1u];
            note.fields[on_field] = readings_text(e.on, decoder);
            note.fields[kun_field] = readings_text(e.kun, decoder);
            note.fields[strokes_field] = e.strokes;
            note.fields[grade_field] = e.grade;
            note.fields[jlpt_field] = e.jlpt;
            note.fields[frequency_field] = e.frequency;
            if (!e.grade.empty())
                note.tags += " évfolyam_" + e.grade;
            if (!e.jlpt.empty())
                note.tags += " JLPT_" + e.jlpt;
        } else {
            note.fields[on_field] = kanjicards::line_html(cards.dict, first_line);
            note.fields[kun_field] = kanjicards::line_html(cards.dict, first_line + 1);
        }
        notes.push_back(std::move(note));
    });
    return notes;
}

} // namespace kanjideck
