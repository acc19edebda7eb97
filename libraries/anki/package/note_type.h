// The deck's note type, the same in every package: Anki matches a package's
// note type to the learner's by its id and keeps updating the notes made
// with it only while its fields' and templates' names stay as they are (a
// changed one comes in as a second note type, and the old notes are left
// alone), unless the import merges note types: then it matches fields by
// their ids and adds the new ones. So the ids, the field names and their
// order are fixed here for good, a new field only appended with an id of
// its own; the CSS and the templates' markup may change, with
// note_type_mod raised so that Anki takes the newer one.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace kanji::package {

inline constexpr std::int64_t note_type_id = 1765432100001;
inline constexpr std::int64_t template_id = 1765432100101;
// The writing card's template: its front is empty, so Anki makes no card
// of it, unless the note's writing field is filled.
inline constexpr std::int64_t writing_template_id = 1765432100102;
// When the note type last changed, in seconds.
inline constexpr std::int64_t note_type_mod = 1798243200;
inline constexpr std::string_view note_type_name = "Kandzsi";
inline constexpr std::string_view template_name = "Kandzsi";
inline constexpr std::string_view writing_template_name = "Írás";
// The parent deck of every text's deck: Kandzsi::NAME.
inline constexpr std::string_view parent_deck = "Kandzsi";

// The fields, in their order (ord), with their fixed ids.
enum field : std::size_t {
    kanji_field,
    meaning_field,
    on_field,
    kun_field,
    sentence_field,
    strokes_field,
    grade_field,
    jlpt_field,
    frequency_field,
    // What MeCab reads in the sentence: the word that holds the kanji, its
    // reading, and the sentence in Anki's furigana form.
    word_field,
    word_reading_field,
    furigana_field,
    // The writing card's cue, the word with the kanji left out (＿日 for
    // 毎): filled only for the learner who asks for the card.
    writing_field,
    field_count
};

struct field_info {
    std::string_view name;
    std::int64_t id;
};

inline constexpr std::array<field_info, field_count> fields{{
    {"Kandzsi", 1765432100011},
    {"Jelentés", 1765432100012},
    {"On-olvasat", 1765432100013},
    {"Kun-olvasat", 1765432100014},
    {"Mondat", 1765432100015},
    {"Vonásszám", 1765432100016},
    {"Évfolyam", 1765432100017},
    {"JLPT", 1765432100018},
    {"Gyakoriság", 1765432100019},
    {"Szó", 1765432100020},
    {"Szó olvasata", 1765432100021},
    {"Mondat olvasattal", 1765432100022},
    {"Írás", 1765432100023},
}};

// The card's front and back templates, the writing card's, and the note
// type's CSS.
extern const std::string_view front_template;
extern const std::string_view back_template;
extern const std::string_view writing_front_template;
extern const std::string_view writing_back_template;
extern const std::string_view card_css;

// A JSON string literal of UTF-8 text.
std::string json_string(std::string_view text);

// The note type as the collection's "models" column holds it (schema 11):
// a JSON object of one note type under its id, made once.
const std::string& models_json();

} // namespace kanji::package
