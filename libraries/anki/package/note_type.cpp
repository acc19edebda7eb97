/*
 * Holds the card markup and the styling as raw strings, and builds from them and from the tables
 * in the header the JSON that describes the note type to Anki. make_models_json walks the fields
 * array and the two templates, passes their texts through json_string so that quotes and line
 * breaks survive, and joins the pieces; models_json keeps the one result for later callers. The
 * markup refers to fields by the names in the fields array, so a name must be spelled alike in
 * both places.
 */
#include "package/note_type.h"

#include "package/stroke_font.h"

namespace kanji::package {

// The front shows the first field alone. The "req" entry for template 0 in make_models_json names
// that same field, so the two have to change together.
const std::string_view front_template = R"(<div class="kanji" lang="ja">{{Kandzsi}}</div>)";

// A {{#X}} part is shown where field X is filled and a {{^X}} part where it is empty. So the
// sentence with readings is preferred, the plain one stands in only when there is none, and with
// both empty neither line appears. The furigana: filter turns Anki's bracketed readings into ruby
// text, which the .sentence ruby rt rules style. The kanji comes a second time at the end, under
// the strokes class, to be drawn in the stroke-order font.
const std::string_view back_template = R"({{FrontSide}}
<hr id="answer">
<div class="meaning">{{Jelentés}}</div>
<table class="readings">
{{#On-olvasat}}<tr><th>on-olvasat</th><td lang="ja">{{On-olvasat}}</td></tr>{{/On-olvasat}}
{{#Kun-olvasat}}<tr><th>kun-olvasat</th><td lang="ja">{{Kun-olvasat}}</td></tr>{{/Kun-olvasat}}
</table>
{{#Szó}}<div class="word" lang="ja">{{Szó}}{{#Szó olvasata}} <span class="word-reading">【{{Szó olvasata}}】</span>{{/Szó olvasata}}</div>{{/Szó}}
{{#Mondat olvasattal}}<div class="sentence" lang="ja">{{furigana:Mondat olvasattal}}</div>{{/Mondat olvasattal}}
{{^Mondat olvasattal}}{{#Mondat}}<div class="sentence" lang="ja">{{Mondat}}</div>{{/Mondat}}{{/Mondat olvasattal}}
<div class="facts">{{#Vonásszám}}<span>{{Vonásszám}} vonás</span>{{/Vonásszám}} {{#Évfolyam}}<span>{{Évfolyam}}</span>{{/Évfolyam}} {{#JLPT}}<span>régi JLPT {{JLPT}}</span>{{/JLPT}} {{#Gyakoriság}}<span>gyakorisági hely: {{Gyakoriság}}.</span>{{/Gyakoriság}}</div>
<div class="strokes" lang="ja">{{Kandzsi}}</div>)";

// The writing card asks for the kanji from what the back of the other
// card tells of it: the meanings, the readings, and the text's word with
// the kanji left out, which the writing field holds; the kanji is on its
// back, in the stroke-order font, with the sentence.
const std::string_view writing_front_template = R"({{#Írás}}<div class="meaning">{{Jelentés}}</div>
<table class="readings">
{{#On-olvasat}}<tr><th>on-olvasat</th><td lang="ja">{{On-olvasat}}</td></tr>{{/On-olvasat}}
{{#Kun-olvasat}}<tr><th>kun-olvasat</th><td lang="ja">{{Kun-olvasat}}</td></tr>{{/Kun-olvasat}}
</table>
{{#Szó}}<div class="word" lang="ja">{{Írás}}{{#Szó olvasata}} <span class="word-reading">【{{Szó olvasata}}】</span>{{/Szó olvasata}}</div>{{/Szó}}
<div class="ask">Írd le a kandzsit!</div>{{/Írás}})";

// FrontSide repeats the cue above the line. The sentence contains the kanji, so it can stand only
// on this side: on the front it would give the answer away. The choice between the furigana and
// the plain sentence is the one back_template makes.
const std::string_view writing_back_template = R"({{FrontSide}}
<hr id="answer">
<div class="strokes" lang="ja">{{Kandzsi}}</div>
{{#Mondat olvasattal}}<div class="sentence" lang="ja">{{furigana:Mondat olvasattal}}</div>{{/Mondat olvasattal}}
{{^Mondat olvasattal}}{{#Mondat}}<div class="sentence" lang="ja">{{Mondat}}</div>{{/Mondat}}{{/Mondat olvasattal}})";

// The kanji in a textbook or serif face where the system has one (Windows
// 10 and later, macOS, Linux with Noto or IPA fonts), else a Japanese
// sans-serif; lang="ja" makes Android's fallback pick its Japanese glyphs.
// Its stroke order in the package's font (stroke_font.h), else in a
// stroke-order font the system has, else in the kanji's own face: a card
// whose font is missing still shows the kanji.
constexpr std::string_view css_text = R"(@font-face {
  font-family: "Kandzsi vonassorrend";
  src: url("_kanjitools_strokes_4.003.ttf"), local("KanjiStrokeOrders");
}
.card {
  font-family: "Segoe UI", Roboto, "Noto Sans", "DejaVu Sans", Arial, sans-serif;
  font-size: 20px;
  line-height: 1.5;
  text-align: center;
  color: #1b1b1b;
  background-color: #fbfaf6;
  padding: 0 0.5em;
}
[lang="ja"] {
  font-family: "Yu Gothic", "Meiryo", "Hiragino Sans", "Hiragino Kaku Gothic ProN", "Noto Sans CJK JP",
    "Noto Sans JP", "IPAexGothic", "IPAGothic", "Droid Sans Japanese", sans-serif;
}
.kanji {
  font-family: "UD Digi Kyokasho N-R", "UD デジタル 教科書体 N-R", "Klee", "Hiragino Mincho ProN",
    "Yu Mincho", "YuMincho", "Noto Serif CJK JP", "Noto Serif JP", "IPAexMincho", "IPAMincho",
    "Yu Gothic", "Meiryo", "MS Gothic", "Hiragino Sans", "Noto Sans CJK JP", "Noto Sans JP",
    "IPAexGothic", "IPAGothic", "Droid Sans Japanese", sans-serif;
  font-size: 128px;
  line-height: 1.25;
}
.strokes {
  font-family: "Kandzsi vonassorrend", "KanjiStrokeOrders", "UD Digi Kyokasho N-R", "Klee",
    "Hiragino Mincho ProN", "Yu Mincho", "Noto Serif CJK JP", "IPAexMincho", "IPAMincho", "Yu Gothic",
    "Meiryo", "Hiragino Sans", "Noto Sans CJK JP", "IPAexGothic", "IPAGothic", "Droid Sans Japanese", sans-serif;
  font-size: 200px;
  line-height: 1.2;
  margin-top: 0.1em;
}
/* Mnemosyne wraps each field in a span of the field's font and size. */
.strokes * { font-family: inherit !important; font-size: inherit !important; }
.ask { font-size: 0.9em; color: #666; margin-top: 1em; }
.meaning { font-size: 1.1em; margin: 0.5em 0; }
.readings { margin: 0.5em auto; border-collapse: collapse; }
.readings th { font-weight: normal; font-size: 0.8em; color: #666; text-align: right; padding: 0.2em 0.6em; }
.readings td { font-size: 1.3em; text-align: left; padding: 0.2em 0.6em; }
.sentence { font-size: 1.1em; margin: 0.8em auto; max-width: 36em; line-height: 2.1; }
.sentence b { color: #a0153e; }
.sentence ruby rt { font-size: 0.55em; color: #666; }
.word { font-size: 1.3em; margin: 0.6em 0 0.2em; }
.word-reading { color: #444; }
.facts { font-size: 0.75em; color: #666; margin-top: 1em; }
.facts span { white-space: nowrap; margin: 0 0.4em; }
@media (max-width: 480px) {
  .card { font-size: 18px; }
  .kanji { font-size: 104px; }
  .strokes { font-size: 180px; }
}
.nightMode.card, .night_mode .card { color: #e6e6e6; background-color: #1f1f1f; }
.nightMode .readings th, .nightMode .facts, .night_mode .readings th, .night_mode .facts, .nightMode .ask, .night_mode .ask { color: #a8a8a8; }
.nightMode .sentence b, .night_mode .sentence b { color: #ff8fab; }
.nightMode .sentence ruby rt, .night_mode .sentence ruby rt, .nightMode .word-reading, .night_mode .word-reading { color: #b8b8b8; }
)";
// The styling names the package's font by its one name.
static_assert(css_text.find(stroke_font_media) != std::string_view::npos);
// The header declares this one as a plain extern constant, which could not be searched while
// compiling; the text is therefore kept in the constexpr css_text, where the assertion can read
// it.
const std::string_view card_css = css_text;

// Escapes the quote, the backslash and the control bytes below 0x20, and copies the other bytes as
// they are. UTF-8 therefore passes through unchanged, and the result is valid JSON only if the
// text was valid UTF-8. Empty text gives a pair of quotes.
std::string json_string(std::string_view text)
{
    static constexpr char hex[] = "0123456789abcdef";
    std::string out = "\"";
    for (const char c : text) {
        // Compared as unsigned: where char is signed, the bytes of a letter such as é are
        // negative, would count as less than 0x20 and would be taken for control characters.
        const auto b = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (b < 0x20) {
            out += "\\u00";
            out += hex[b >> 4];
            out += hex[b & 0xF];
        } else {
            out += c;
        }
    }
    return out + '"';
}

namespace {

// Joins the JSON by hand from constants alone, so each run gives the same text. Numbers go in
// directly; names, markup and CSS go through json_string.
std::string make_models_json()
{
    // The id is needed twice in the result, as the key of the outer object and as the note type's
    // own "id", and the two must agree.
    const std::string id = std::to_string(note_type_id);
    std::string flds;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        // The comma goes before each element but the first, since JSON allows none after the last.
        if (i != 0)
            flds += ',';
        // The ord is the index in the array, which is also the value of the field enum: Írás
        // stands at 12, as writing_field does. A field put in the middle would shift the ord of
        // those after it.
        flds += "{\"name\":" + json_string(fields[i].name) + ",\"ord\":" + std::to_string(i) +
                ",\"sticky\":false,\"rtl\":false,\"font\":\"Arial\",\"size\":20,\"description\":\"\","
                "\"plainText\":false,\"collapsed\":false,\"excludeFromSearch\":false,\"id\":" +
                std::to_string(fields[i].id) + ",\"tag\":null,\"preventDeletion\":false,\"media\":[]}";
    }
    // Makes one template's object. The empty bqfmt and bafmt leave the browser to use the card's
    // own front and back, and the null did names no deck of the template's own.
    const auto tmpl = [](std::string_view name, int ord, std::string_view front, std::string_view back,
                         std::int64_t id) {
        return "{\"name\":" + json_string(name) + ",\"ord\":" + std::to_string(ord) +
               ",\"qfmt\":" + json_string(front) + ",\"afmt\":" + json_string(back) +
               ",\"bqfmt\":\"\",\"bafmt\":\"\",\"did\":null,\"bfont\":\"\",\"bsize\":0,\"id\":" +
               std::to_string(id) + "}";
    };
    // The ords 0 and 1 are given by hand, and the "req" list below refers to the templates by
    // them, so a template added or moved has to be changed in both.
    const std::string tmpls = tmpl(template_name, 0, front_template, back_template, template_id) + "," +
                              tmpl(writing_template_name, 1, writing_front_template, writing_back_template,
                                   writing_template_id);
    // Type 0 is a standard note type, not a cloze one, and sortf 0 sorts by the kanji. "req" tells
    // which fields a card needs: template 0 needs field 0, and template 1 needs writing_field, so
    // its entry comes out as [1,"any",[12]], in step with the {{#Írás}} around the writing front.
    // The LaTeX texts are already escaped for JSON: four backslashes in the source are two in the
    // JSON and one in LaTeX.
    return "{\"" + id + "\":{\"id\":" + id + ",\"name\":" + json_string(note_type_name) +
           ",\"type\":0,\"mod\":" + std::to_string(note_type_mod) +
           ",\"usn\":0,\"sortf\":0,\"did\":null,\"tmpls\":[" + tmpls + "],\"flds\":[" + flds +
           "],\"css\":" + json_string(card_css) +
           ",\"latexPre\":\"\\\\documentclass[12pt]{article}\\n\\\\special{papersize=3in,5in}\\n"
           "\\\\usepackage[utf8]{inputenc}\\n\\\\usepackage{amssymb,amsmath}\\n\\\\pagestyle{empty}\\n"
           "\\\\setlength{\\\\parindent}{0in}\\n\\\\begin{document}\\n\",\"latexPost\":\"\\\\end{document}\","
           "\"latexsvg\":false,\"req\":[[0,\"any\",[0]],[1,\"any\",[" + std::to_string(writing_field) + "]]],\"tags\":[],\"vers\":[]}}";
}

} // namespace

// Builds the text on the first call and gives the same string to later ones, so a caller may keep
// the reference. A local static is initialised once even when threads arrive together.
const std::string& models_json()
{
    static const std::string json = make_models_json();
    return json;
}

} // namespace kanji::package
