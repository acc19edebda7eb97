/*
 * Renders the whole page as one string from the facts, the learner's progress and, optionally, a
 * text's kanji. page_text() first makes one cell for each distinct kanji and counts states and
 * known ones, then hands the cells to the by_ functions, which give each cell a key that
 * make_grouping() turns into titled groups. The sections are written one after the other, and the
 * style shows the one whose radio button is checked. Ids and class numbers made in the code must
 * therefore match those in the style and the script.
 */
#include "kanjiprogress/progress_page.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "encodings/html_text.h"
#include "messages/messages.h"
#include "table/kanji_table.h"

namespace kanji::kanjiprogress {

namespace {

using kanji::collection::card_state;
using kanji::messages::tr_utf8;

// Sizes the counters in page_text() and bounds the legend's loop, so it has to cover the
// card_state values, as the classes s0 to s4 do in the style.
constexpr std::size_t state_count = 5;

// The enumerator's own value serves as index into by_state and as the number of the CSS class;
// reordering card_state would change the colours.
std::size_t state_index(card_state s)
{
    return static_cast<std::size_t>(s);
}

std::string escaped(std::string_view text)
{
    std::string out;
    kanji::encodings::append_html(out, text, kanji::encodings::apostrophe);
    return out;
}

// An empty whole gives 0% instead of a division by zero; 999 of 1000 gives 99%.
std::string percent(std::size_t part, std::size_t whole)
{
    // Rounded down, so that 100% means every one.
    return std::to_string(whole == 0 ? 0 : part * 100 / whole) + "%";
}

std::string known_of(std::size_t known, std::size_t total)
{
    return tr_utf8("{1} of {2} ({3})", {std::to_string(known), std::to_string(total), percent(known, total)});
}

// A cell: a table position, its state and whether it counts as known.
struct cell {
    // Counted from 1: facts are read at position - 1, but by_position and in_text at position
    // itself.
    int position = 0;
    card_state state = card_state::absent;
    bool known = false;
};

struct group {
    std::string title;
    std::vector<cell> cells;
};

// The id names the section, and with "g-" before it the radio button. The style lists these ids
// one by one, so a new grouping needs its selectors there too.
struct grouping {
    std::string id;
    std::string label;
    std::vector<group> groups;
};

// Groups keyed 0 to count - 1 in that order, empty ones left out.
grouping make_grouping(std::string id, std::string label, const std::vector<std::string>& titles,
                       const std::vector<cell>& cells, const std::vector<std::size_t>& keys)
{
    // keys runs parallel to cells, and each key must be below titles.size(), because neither is
    // checked here.
    grouping g{std::move(id), std::move(label), {}};
    std::vector<group> all(titles.size());
    for (std::size_t i = 0; i < titles.size(); ++i)
        all[i].title = titles[i];
    // Cells are appended in the order given, so a caller that wants another order within the
    // groups sorts them first.
    for (std::size_t i = 0; i < cells.size(); ++i)
        all[keys[i]].cells.push_back(cells[i]);
    for (group& one : all) {
        if (!one.cells.empty())
            g.groups.push_back(std::move(one));
    }
    return g;
}

grouping by_grade(const page_input& in, const std::vector<cell>& cells)
{
    std::vector<std::string> titles;
    for (int grade = 1; grade <= 6; ++grade)
        titles.push_back(tr_utf8("Grade {1}", {std::to_string(grade)}));
    titles.push_back(tr_utf8("Secondary school"));
    titles.push_back(tr_utf8("No school grade"));
    std::vector<std::size_t> keys;
    for (const cell& c : cells) {
        const int grade = in.facts[static_cast<std::size_t>(c.position - 1)].grade;
        // Grades 1 to 6 take keys 0 to 5, so grade 3 goes to key 2. Grade 8 takes key 6, the
        // secondary school title, and any other value, 0 included, goes to key 7.
        keys.push_back(grade >= 1 && grade <= 6 ? static_cast<std::size_t>(grade - 1) : grade == 8 ? 6 : 7);
    }
    return make_grouping("grade", tr_utf8("By school grade"), titles, cells, keys);
}

grouping by_jlpt(const page_input& in, const std::vector<cell>& cells)
{
    std::vector<std::string> titles;
    // Titles run from level 4 down to 1, and the keys below have to mirror that: level 4 gives key
    // 0, level 1 gives key 3, and no usable level gives key 4.
    for (int level = 4; level >= 1; --level)
        titles.push_back(tr_utf8("JLPT level {1}", {std::to_string(level)}));
    titles.push_back(tr_utf8("No JLPT level"));
    std::vector<std::size_t> keys;
    for (const cell& c : cells) {
        const int level = in.facts[static_cast<std::size_t>(c.position - 1)].jlpt;
        keys.push_back(level >= 1 && level <= 4 ? static_cast<std::size_t>(4 - level) : 4);
    }
    return make_grouping("jlpt", tr_utf8("By JLPT level"), titles, cells, keys);
}

constexpr int band = 500;

// Takes the cells by value because it sorts them; the caller's list stays in the table's order.
grouping by_frequency(const page_input& in, std::vector<cell> cells)
{
    // Kanji without a rank get a number meant to exceed the real ones, which puts them last. The
    // sort is stable, so they keep the table's order among themselves.
    const auto rank = [&in](const cell& c) {
        const int f = in.facts[static_cast<std::size_t>(c.position - 1)].frequency;
        return f > 0 ? f : 1 << 30;
    };
    // The most frequent first, within a band too.
    std::stable_sort(cells.begin(), cells.end(),
                     [&](const cell& a, const cell& b) { return rank(a) < rank(b); });
    int highest = 0;
    for (const cell& c : cells)
        highest = std::max(highest, in.facts[static_cast<std::size_t>(c.position - 1)].frequency);
    // Rounded up to whole bands: a highest rank of 2500 gives 5 bands, 2501 gives 6. With no ranks
    // at all it is 0, and only the last title remains.
    const auto bands = static_cast<std::size_t>((highest + band - 1) / band);
    std::vector<std::string> titles;
    for (std::size_t b = 0; b < bands; ++b)
        titles.push_back(tr_utf8("Frequency rank {1} to {2}",
                                 {std::to_string(b * band + 1), std::to_string((b + 1) * band)}));
    titles.push_back(tr_utf8("No frequency rank"));
    std::vector<std::size_t> keys;
    for (const cell& c : cells) {
        const int f = in.facts[static_cast<std::size_t>(c.position - 1)].frequency;
        // Ranks start at 1, hence the - 1: rank 500 still falls in band 0 and rank 501 in band 1.
        // The key equal to bands is the title for no rank.
        keys.push_back(f > 0 ? static_cast<std::size_t>((f - 1) / band) : bands);
    }
    return make_grouping("frequency", tr_utf8("By frequency"), titles, cells, keys);
}

std::string state_name(card_state s)
{
    switch (s) {
    case card_state::absent: return tr_utf8("not in Anki");
    case card_state::fresh: return tr_utf8("new");
    case card_state::learning: return tr_utf8("learning");
    case card_state::young:
        return tr_utf8("interval under {1} days", {kanji::messages::number(kanji::collection::mature_days)});
    case card_state::mature:
        return tr_utf8("interval of {1} days or more",
                       {kanji::messages::number(kanji::collection::mature_days)});
    }
    // Reached only by a value outside the enumerators; the switch has no default.
    return {};
}

// The cell's details, on hover (its title) and on a tap (the script shows
// the title): the kanji and its meaning, its readings, its state.
std::string details(const page_input& in, const cell& c)
{
    const kanji_facts& f = in.facts[static_cast<std::size_t>(c.position - 1)];
    const kanji::collection::kanji_progress& p =
        in.progress->by_position[static_cast<std::size_t>(c.position)];
    std::string text = f.character;
    if (!f.meaning.empty())
        text += " " + f.meaning;
    if (!f.readings.empty())
        text += "\n" + f.readings;
    text += "\n";
    // Only these two states show their interval in days; the others show the state's name.
    if (p.state == card_state::young || p.state == card_state::mature)
        text += tr_utf8("interval: {1} days", {std::to_string(p.interval)});
    else
        text += state_name(p.state);
    // Line breaks are replaced after the escaping, as the ampersand of the reference would
    // otherwise be escaped itself. The browser turns the reference back into a line break in the
    // title, and the box that the script fills keeps it through white-space:pre-line.
    std::string out;
    for (const char ch : escaped(text)) {
        if (ch == '\n')
            out += "&#10;";
        else
            out += ch;
    }
    return out;
}

// The rules with :checked~ reach only later siblings, so the radio buttons have to stand before
// the nav and the sections, all under the same parent. Printing hides the nav and the details box
// and leaves the chosen grouping.
constexpr std::string_view style = R"(<style>
*{-webkit-print-color-adjust:exact;print-color-adjust:exact}
body{font-family:sans-serif;margin:1em auto;max-width:60em;padding:0 .5em;color:#222;background:#fff}
h1{font-size:1.4em;margin:.2em 0}
h2{font-size:1.05em;margin:1em 0 .3em;break-after:avoid}
h2 .n{font-weight:normal;color:#555}
.sum{font-size:1.1em;margin:.3em 0}
.legend{display:flex;flex-wrap:wrap;gap:.3em 1.2em;padding:0;margin:.6em 0;list-style:none}
.legend li{display:flex;align-items:center;gap:.4em}
.sw{display:inline-block;width:1.1em;height:1.1em;border:1px solid #999}
.framed{outline:3px solid #000;outline-offset:-3px}
input.g{position:absolute;opacity:0;pointer-events:none}
nav{display:flex;flex-wrap:wrap;gap:.4em;margin:.6em 0}
nav label{border:1px solid #888;border-radius:.3em;padding:.3em .7em;cursor:pointer}
.grouping{display:none}
#g-grade:checked~#grade,#g-jlpt:checked~#jlpt,#g-frequency:checked~#frequency,#g-all:checked~#all{display:block}
#g-grade:checked~nav [for=g-grade],#g-jlpt:checked~nav [for=g-jlpt],#g-frequency:checked~nav [for=g-frequency]{background:#222;color:#fff}
.grid{display:grid;grid-template-columns:repeat(auto-fill,minmax(2.3em,1fr));gap:2px}
.k{display:flex;align-items:center;justify-content:center;height:2.3em;font-size:1.25em;cursor:pointer;
font-family:"Noto Sans CJK JP","IPAGothic","IPAexGothic","Yu Gothic","Meiryo","MS Gothic",sans-serif}
.s0{background:#e9e9e9;color:#888}.s1{background:#9ecae1}.s2{background:#fdae6b}.s3{background:#a1d99b}
.s4{background:#238b45;color:#fff}
#d{position:fixed;left:.5em;right:.5em;bottom:.5em;max-width:30em;margin:auto;padding:.6em 1em;
background:#fffbe6;border:1px solid #888;white-space:pre-line;font-size:1.1em;box-shadow:0 2px 6px #0004}
@page{size:A4;margin:12mm}
@media print{body{max-width:none;margin:0;font-size:9pt}nav,#d{display:none}.k{height:2em;font-size:1.1em}}
</style>
)";

// One listener on the document serves all the cells. The title is set as textContent, so it is
// shown as plain text and not parsed as markup; a click outside a cell hides the box.
constexpr std::string_view script = R"(<script>
document.addEventListener('click',function(e){var c=e.target.closest('.k'),d=document.getElementById('d');
if(!c){d.hidden=true;return}d.textContent=c.title;d.hidden=false});
</script>
)";

// in_text is indexed by position and so needs one entry more than the table has kanji. Titles
// arrive unescaped and are escaped here.
void append_grouping(std::string& out, const page_input& in, const grouping& g,
                     const std::vector<bool>& in_text)
{
    out += "<section class=\"grouping\" id=\"" + g.id + "\">\n";
    for (const group& one : g.groups) {
        std::size_t known = 0;
        for (const cell& c : one.cells)
            known += c.known ? 1 : 0;
        out += "<h2>" + escaped(one.title) + " <span class=\"n\">" +
               escaped(known_of(known, one.cells.size())) + "</span></h2>\n<div class=\"grid\">";
        for (const cell& c : one.cells) {
            out += "<span class=\"k s" + std::to_string(state_index(c.state));
            if (in_text[static_cast<std::size_t>(c.position)])
                out += " framed";
            out += "\" title=\"" + details(in, c) + "\">";
            kanji::encodings::append_html(out, in.facts[static_cast<std::size_t>(c.position - 1)].character);
            out += "</span>";
        }
        out += "</div>\n";
    }
    out += "</section>\n";
}

// The position of the cell that shows this position's kanji.
int cell_of(int position)
{
    if (kanji::table::first_of_its_code(position))
        return position;
    int p = 1;
    // Needs no upper bound: at the latest, p reaches position itself, whose code is equal.
    while (kanji::table::kanji_code(p) != kanji::table::kanji_code(position))
        ++p;
    return p;
}

} // namespace

// in.progress must be set and in.facts must cover the whole table, as both are indexed unchecked.
// in.text and totals may be null: the first leaves out the text's line and frames, the second only
// the returned counts.
std::string page_text(const page_input& in, page_totals* totals)
{
    // Each kanji once: 暦, which the table holds twice, at its first position.
    std::vector<cell> cells;
    std::array<std::size_t, state_count> by_state{};
    std::size_t known = 0;
    for (int p = 1; p <= kanji::table::kanji_count; ++p) {
        if (!kanji::table::first_of_its_code(p))
            continue;
        const kanji::collection::kanji_progress& k = in.progress->by_position[static_cast<std::size_t>(p)];
        const cell c{p, k.state, kanji::collection::known(k, in.min_interval)};
        cells.push_back(c);
        ++by_state[state_index(c.state)];
        known += c.known ? 1 : 0;
    }

    // The text's kanji, by the position of their cell.
    std::vector<bool> in_text(kanji::table::kanji_count + 1, false);
    std::size_t text_kanji = 0;
    std::size_t text_known = 0;
    if (in.text != nullptr) {
        for (const std::uint16_t p0 : *in.text) {
            const int p = cell_of(p0);
            // A kanji that occurs again, or under its second position, is counted once, so the
            // text's totals are of different kanji and not of characters.
            if (in_text[static_cast<std::size_t>(p)])
                continue;
            in_text[static_cast<std::size_t>(p)] = true;
            ++text_kanji;
            text_known += kanji::collection::known(in.progress->by_position[static_cast<std::size_t>(p)],
                                                   in.min_interval)
                              ? 1
                              : 0;
        }
    }
    // The number of kanji is that of the cells, which is smaller than the table's count by its
    // repeated codes.
    if (totals != nullptr)
        *totals = {cells.size(), known, text_kanji, text_known};

    std::vector<grouping> groupings;
    if (in.grouped) {
        groupings.push_back(by_grade(in, cells));
        groupings.push_back(by_jlpt(in, cells));
        groupings.push_back(by_frequency(in, cells));
    } else {
        // All keys are 0, which puts the cells into the single group. The label may be empty
        // because a lone grouping gets no nav to show it in.
        groupings.push_back(make_grouping("all", "", {tr_utf8("All kanji, in the table's order")}, cells,
                                          std::vector<std::size_t>(cells.size(), 0)));
    }

    const std::string title = tr_utf8("Where you stand");
    std::string out;
    // Only an estimate, about 160 bytes a cell in each grouping plus the fixed parts; a longer
    // page just makes the string grow.
    out.reserve(groupings.size() * cells.size() * 160 + 8192);
    // The page is Hungarian where its words are.
    out += "<!DOCTYPE html>\n<html lang=\"" + std::string(title == "Where you stand" ? "en" : "hu") +
           "\">\n<head>\n<meta charset=\"utf-8\">\n"
           "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n<title>" +
           escaped(title) + "</title>\n";
    out += style;
    out += "</head>\n<body>\n<h1>" + escaped(title) + "</h1>\n";
    out += "<p class=\"sum\" id=\"sum\">" +
           escaped(tr_utf8("You know {1} kanji", {known_of(known, cells.size())})) + "</p>\n";
    if (in.text != nullptr) {
        out += "<p class=\"sum\" id=\"text\"><span class=\"sw framed\"></span> " +
               escaped(tr_utf8("{1}: known {2} of the text's {3} kanji ({4})",
                               {in.text_name, std::to_string(text_known), std::to_string(text_kanji),
                                percent(text_known, text_kanji)})) +
               "</p>\n";
    }
    // With 0 no interval was asked for, and the sentence is left out.
    if (in.min_interval > 0) {
        out += "<p>" +
               escaped(tr_utf8("A kanji counts as known once its interval is {1} days or more.",
                               {std::to_string(in.min_interval)})) +
               "</p>\n";
    }
    out += "<ul class=\"legend\">\n";
    // Turns the index back into a card_state, the reverse of state_index(). States without any
    // kanji are listed too, with a count of 0.
    for (std::size_t s = 0; s < state_count; ++s) {
        out += "<li id=\"state" + std::to_string(s) + "\"><span class=\"sw s" + std::to_string(s) +
               "\"></span>" + escaped(state_name(static_cast<card_state>(s))) + ": " +
               std::to_string(by_state[s]) + "</li>\n";
    }
    out += "</ul>\n";
    // The switch: a radio button a grouping, the first checked, so that
    // CSS alone shows the chosen one.
    for (std::size_t i = 0; i < groupings.size(); ++i) {
        out += "<input class=\"g\" type=\"radio\" name=\"grouping\" id=\"g-" + groupings[i].id + "\"";
        if (i == 0)
            out += " checked";
        out += ">\n";
    }
    // With one grouping there is nothing to switch, but its radio button is still written, since
    // the style shows a section only while its button is checked.
    if (groupings.size() > 1) {
        out += "<nav>";
        for (const grouping& g : groupings)
            out += "<label for=\"g-" + g.id + "\">" + escaped(g.label) + "</label>";
        out += "</nav>\n";
    }
    for (const grouping& g : groupings)
        append_grouping(out, in, g, in_text);
    // The box that the script looks up by its id; it starts hidden and is filled at the first
    // click on a cell.
    out += "<div id=\"d\" hidden></div>\n";
    out += script;
    out += "</body>\n</html>\n";
    return out;
}

} // namespace kanji::kanjiprogress
