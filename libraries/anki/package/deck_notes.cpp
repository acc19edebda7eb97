/*
 * Builds one deck_note for each card, in the cards' order, copying the card's texts and adding
 * what follows from the character: its guid, its UTF-8 form and, on request, a blanked word for
 * the writing card. With KANJIDIC the readings, facts and extra tags come from the entry at the
 * card's position; without it the card's own reading lines are used.
 */
#include "package/deck_notes.h"

#include "encodings/decode.h"
#include "kanjidic_file/readings.h"

namespace kanji::package {

std::string note_guid(std::uint32_t unicode)
{
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string digits;
    for (; unicode != 0 || digits.size() < 4; unicode >>= 4)
        digits.insert(digits.begin(), hex[unicode & 0xF]);
    // The prefix must stay equal to own_guid_prefix in collection/note_kanji.h, by which
    // note_positions knows these notes. U+4E00 gives "kanjitools:4E00".
    return "kanjitools:" + digits;
}

std::string grade_text(std::string_view grade)
{
    // KANJIDIC's G1 to G6 are the years of elementary school, G8 the kanji
    // of secondary school, G9 and G10 the kanji for names: a bare number
    // would read as a class of a Hungarian school.
    if (grade.size() == 1 && grade[0] >= '1' && grade[0] <= '6')
        return "általános iskola " + std::string(grade) + ". osztály";
    if (grade == "8")
        return "alsó középiskola";
    if (grade == "9" || grade == "10")
        return "névkandzsi";
    // Any other value, an empty one too, goes through unchanged.
    return std::string(grade);
}

std::string writing_cue(std::string_view word, std::uint32_t unicode)
{
    static constexpr std::string_view blank = "＿";
    if (word.empty())
        return std::string(blank);
    std::string kanji;
    kanji::encodings::append_utf8(kanji, unicode);
    std::string out;
    for (std::size_t at = 0; at < word.size();) {
        // Trying every byte is sound, as a UTF-8 character never matches from the middle of
        // another: for 校 in 学校 the three bytes of 学 are copied singly, then 校 is replaced, giving
        // 学＿.
        if (word.substr(at).starts_with(kanji)) {
            out += blank;
            at += kanji.size();
        } else {
            out += word[at++];
        }
    }
    return out;
}

std::vector<deck_note> deck_notes(const std::vector<kanji_card>& cards, std::string_view tags,
                                  const kanji::kanjidic_file::kanjidic* kanjidic,
                                  kanji::encodings::system_decoder& decoder, bool writing)
{
    std::vector<deck_note> notes;
    notes.reserve(cards.size());
    for (const kanji_card& card : cards) {
        deck_note note;
        note.unicode = card.unicode;
        note.guid = note_guid(card.unicode);
        kanji::encodings::append_utf8(note.fields[kanji_field], card.unicode);
        note.fields[meaning_field] = card.meaning;
        note.fields[sentence_field] = card.sentence;
        note.fields[word_field] = card.word;
        note.fields[word_reading_field] = card.word_reading;
        note.fields[furigana_field] = card.furigana;
        // Otherwise the field stays empty, and write_rows in package/anki2.cpp adds no writing
        // card.
        if (writing)
            note.fields[writing_field] = writing_cue(card.word, card.unicode);
        note.tags = tags;
        if (kanjidic != nullptr) {
            // Positions count from 1, entries from 0: position 1 reads entries[0]. A card's
            // position must be set, since 0 would wrap round to a huge index.
            const kanji::kanjidic_file::entry& e = kanjidic->entries[card.position - 1u];
            note.fields[on_field] = kanjidic_file::readings_text(e.on, decoder);
            note.fields[kun_field] = kanjidic_file::readings_text(e.kun, decoder);
            note.fields[strokes_field] = e.strokes;
            note.fields[grade_field] = grade_text(e.grade);
            note.fields[jlpt_field] = e.jlpt;
            note.fields[frequency_field] = e.frequency;
            // The tag takes the raw grade, since the spaces in grade_text's words would split it
            // into several tags.
            if (!e.grade.empty())
                note.tags += " évfolyam_" + e.grade;
            if (!e.jlpt.empty())
                note.tags += " JLPT_" + e.jlpt;
        } else {
            note.fields[on_field] = card.on_line;
            note.fields[kun_field] = card.kun_line;
        }
        notes.push_back(std::move(note));
    }
    return notes;
}

} // namespace kanji::package
