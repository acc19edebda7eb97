// The progress page's cells, groups and totals, read back from its HTML
// against what the test put in: each kanji once in each grouping, in the
// group its facts name, coloured by its state, and every count.
#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <string>
#include <vector>

#include "kanjiprogress/progress_options.h"
#include "kanjiprogress/progress_page.h"
#include "table/kanji_table.h"

namespace {

using kanji::collection::card_state;

// A spread of facts and states that puts kanji in every group and state:
// grades 1-6, 8 and none, levels 4-1 and none, ranks over five bands and
// none, intervals on both sides of 21 days.
struct fixture {
    kanji::collection::collection_progress progress;
    kanji::kanjiprogress::page_input in;

    fixture()
    {
        // Positions count from 1, so this vector has an unused entry 0. The facts are pushed
        // without one, so position p sits at facts[p - 1] but at by_position[p].
        progress.by_position.resize(kanji::table::kanji_count + 1);
        for (int p = 1; p <= kanji::table::kanji_count; ++p) {
            kanji::kanjiprogress::kanji_facts f;
            // A stand-in character that tells the positions apart: U+4E00 + p.
            const std::uint32_t u = 0x4E00 + static_cast<std::uint32_t>(p);
            // The three UTF-8 bytes of u, which stays between U+0800 and U+FFFF for these
            // positions. Position 1 is U+4E01 and gives E4 B8 81; the first test decodes the same
            // bytes back to the position.
            f.character = {static_cast<char>(0xE0 | (u >> 12)), static_cast<char>(0x80 | ((u >> 6) & 0x3F)),
                           static_cast<char>(0x80 | (u & 0x3F))};
            const int g = p % 8;
            // Remainders 1 to 6 are the grade itself, 7 becomes 8 and 0 stays 0, so position 7 has
            // grade 8 and position 8 has none.
            f.grade = g == 7 ? 8 : g; // 0 for none
            f.jlpt = p % 5;
            // Position 1 gets rank 8, position 343 rank 2 and position 11 none. As 7 shares no
            // factor with 2400, no two ranked positions here get the same rank, and the order test
            // can compute the rank again from the position alone.
            f.frequency = p % 11 == 0 ? 0 : (p * 7) % 2400 + 1;
            f.meaning.push_back('m');
            f.meaning += std::to_string(p);
            in.facts.push_back(f);
            auto& k = progress.by_position[static_cast<std::size_t>(p)];
            k.state = static_cast<card_state>(p % 5);
            // Young intervals stay within 0 to 20 and mature ones start above 21, so a bound of 21
            // splits the two states cleanly: position 3 is young at 3 days, position 4 mature at
            // 25. The other states have 0 and fail that bound.
            k.interval = k.state == card_state::young    ? p % 21
                         : k.state == card_state::mature ? 21 + p % 50
                                                         : 0;
        }
        // 暦's second position holds what its first does, as the reader gives it.
        progress.by_position[1534] = progress.by_position[480];
        // A pointer into this same object: a copied fixture would still point at the progress of
        // the one it was copied from, so each test builds its own in place.
        in.progress = &progress;
    }
};

// One kanji's span as found in the HTML, with the grouping and group it stood under. The state is
// the digit of its s0 to s4 class, and the title keeps its character references undecoded.
struct parsed_cell {
    std::string grouping;
    std::string group;
    int state;
    bool framed;
    std::string character;
    std::string title;
};

// The page's cells, grouping by grouping, and each group's count line.
struct parsed_page {
    std::vector<parsed_cell> cells;
    std::map<std::string, std::string> counts; // "grouping/group" -> "k of n (p%)"
};

// The grouping is taken by value because it is built upon: "grade" and "Grade 1" give "grade/Grade
// 1", and the caller's string is left as it was.
std::string key_of(std::string grouping, const std::string& group)
{
    grouping += '/';
    grouping += group;
    return grouping;
}

// Walks the page once from front to back. A cell does not name its group, so the last section and
// heading seen are remembered and given to the cells that follow. Markup that departs from the
// pattern is passed over without an error, which is why the tests check the number of cells first.
parsed_page parse(const std::string& page)
{
    parsed_page out;
    const std::regex token(
        R"re(<section class="grouping" id="([a-z]+)">|<h2>([^<]*) <span class="n">([^<]*)</span></h2>|<span class="k s([0-4])( framed)?" title="([^"]*)">([^<]*)</span>)re");
    std::string grouping, group;
    for (auto it = std::sregex_iterator(page.begin(), page.end(), token); it != std::sregex_iterator();
         ++it) {
        const std::smatch& m = *it;
        // One alternative of the pattern matches at a time, and its captures tell which. The test
        // is on matched and not on the text, since a heading with an empty name would still be a
        // heading.
        if (m[1].matched) {
            grouping = m[1];
        } else if (m[2].matched) {
            group = m[2];
            // A second heading with the same key would overwrite the first one's line here.
            out.counts[key_of(grouping, group)] = m[3];
        } else {
            // The title comes before the character in the markup but after it in parsed_cell,
            // hence m[7] ahead of m[6].
            out.cells.push_back({grouping, group, std::stoi(m[4]), m[5].matched, m[7], m[6]});
        }
    }
    return out;
}

std::string expected_grade(int grade)
{
    if (grade >= 1 && grade <= 6)
        return "Grade " + std::to_string(grade);
    return grade == 8 ? "Secondary school" : "No school grade";
}

std::string expected_jlpt(int level)
{
    return level == 0 ? "No JLPT level" : "JLPT level " + std::to_string(level);
}

std::string expected_band(int rank)
{
    // Rank 0 has to leave first: (0 - 1) / 500 rounds towards zero, which would put the unranked
    // in the band from 1 to 500.
    if (rank == 0)
        return "No frequency rank";
    // Bands begin at 1, not 0, so rank 500 gives b = 0 and "1 to 500", while rank 501 gives b = 1
    // and "501 to 1000".
    const int b = (rank - 1) / 500;
    return "Frequency rank " + std::to_string(b * 500 + 1) + " to " + std::to_string(b * 500 + 500);
}

// The percentage is rounded down, so 2 of 3 reads 66%. The total must not be 0; in the model a key
// is made only together with its first kanji.
std::string count_line(int known, int total)
{
    return std::to_string(known) + " of " + std::to_string(total) + " (" +
           std::to_string(known * 100 / total) + "%)";
}

TEST(ProgressPage, EveryKanjiOnceInItsGroupWithItsStateAndTheCounts)
{
    // Bound 0 judges a kanji by its state, bound 21 by its interval. Position 3, young at 3 days,
    // is known under the first and not under the second.
    for (const std::uint32_t bound : {0u, 21u}) {
        fixture f;
        f.in.min_interval = bound;
        kanji::kanjiprogress::page_totals totals;
        const parsed_page page = parse(kanji::kanjiprogress::page_text(f.in, &totals));

        std::map<std::string, std::map<int, int>> seen;   // grouping -> position -> times
        std::map<std::string, std::pair<int, int>> model; // "grouping/group" -> known, total
        int known_all = 0;
        for (int p = 1; p <= kanji::table::kanji_count; ++p) {
            if (p == 1534)
                continue; // 暦 once
            const auto& facts = f.in.facts[static_cast<std::size_t>(p - 1)];
            const auto& k = f.progress.by_position[static_cast<std::size_t>(p)];
            const bool known = bound == 0 ? k.state != card_state::absent && k.state != card_state::fresh
                                          : k.interval >= bound;
            known_all += known;
            // Each kanji is counted once in each of the three groupings, so its known flag goes
            // into three entries of the model but only once into known_all.
            for (const std::string& key :
                 {key_of("grade", expected_grade(facts.grade)), key_of("jlpt", expected_jlpt(facts.jlpt)),
                  key_of("frequency", expected_band(facts.frequency))}) {
                model[key].first += known;
                ++model[key].second;
            }
        }
        // Stops the test here if cells are missing or the pattern no longer fits the page, before
        // the checks on single cells.
        ASSERT_EQ(page.cells.size(), 3u * 1944);
        for (const parsed_cell& c : page.cells) {
            // The stand-in character names the position.
            const auto b = reinterpret_cast<const unsigned char*>(c.character.data());
            const int p =
                static_cast<int>(((b[0] & 0x0F) << 12 | (b[1] & 0x3F) << 6 | (b[2] & 0x3F)) - 0x4E00);
            // An assertion rather than an expectation, because p indexes the facts just below.
            // Position 1534 is refused since its kanji is shown under its first position, 480.
            ASSERT_TRUE(p >= 1 && p <= kanji::table::kanji_count && p != 1534) << c.character;
            ++seen[c.grouping][p];
            const auto& facts = f.in.facts[static_cast<std::size_t>(p - 1)];
            const std::string expected_group = c.grouping == "grade"  ? expected_grade(facts.grade)
                                               : c.grouping == "jlpt" ? expected_jlpt(facts.jlpt)
                                                                      : expected_band(facts.frequency);
            EXPECT_EQ(c.group, expected_group) << p;
            // The class digit is the numeric value of card_state, which the fixture set to p % 5.
            EXPECT_EQ(c.state, p % 5) << p;
            EXPECT_FALSE(c.framed);
        }
        for (const auto& [grouping, positions] : seen) {
            EXPECT_EQ(positions.size(), 1944u) << grouping;
            for (const auto& [p, times] : positions)
                EXPECT_EQ(times, 1) << grouping << " " << p;
        }
        EXPECT_EQ(seen.size(), 3u);
        // Equal sizes, together with every model key being found by at() below, mean the page has
        // no group beyond those expected.
        ASSERT_EQ(page.counts.size(), model.size());
        for (const auto& [key, kt] : model)
            EXPECT_EQ(page.counts.at(key), count_line(kt.first, kt.second)) << key;
        // The totals count a kanji once, although the page shows it in three groupings.
        EXPECT_EQ(totals.kanji, 1944u);
        EXPECT_EQ(totals.known, static_cast<std::size_t>(known_all));
    }
}

TEST(ProgressPage, GroupsInOrderAndTheMostFrequentFirst)
{
    fixture f;
    const parsed_page page = parse(kanji::kanjiprogress::page_text(f.in));
    std::vector<std::string> groups;
    int last_rank = 0;
    for (const parsed_cell& c : page.cells) {
        // A group is noted whenever it differs from the one before, so a group split in two and
        // taken up again later would be listed twice and fail the comparison.
        if (groups.empty() || groups.back() != key_of(c.grouping, c.group))
            groups.push_back(key_of(c.grouping, c.group));
        if (c.grouping == "frequency" && c.group != "No frequency rank") {
            // The fixture's meaning is "m" and the position, and the character's bytes before it
            // are none of them an "m". From "m1&#10;" stoi reads 1 and stops at the ampersand,
            // giving rank 8.
            const int rank = std::stoi(c.title.substr(c.title.find('m') + 1)) * 7 % 2400 + 1;
            EXPECT_GE(rank, last_rank);
            // Not reset between bands, so the ranks must rise through the whole grouping and not
            // just inside one band.
            last_rank = rank;
        }
    }
    // JLPT levels run from 4 down to 1, and in each grouping the kanji without a value come last.
    const std::vector<std::string> expected = {"grade/Grade 1",
                                               "grade/Grade 2",
                                               "grade/Grade 3",
                                               "grade/Grade 4",
                                               "grade/Grade 5",
                                               "grade/Grade 6",
                                               "grade/Secondary school",
                                               "grade/No school grade",
                                               "jlpt/JLPT level 4",
                                               "jlpt/JLPT level 3",
                                               "jlpt/JLPT level 2",
                                               "jlpt/JLPT level 1",
                                               "jlpt/No JLPT level",
                                               "frequency/Frequency rank 1 to 500",
                                               "frequency/Frequency rank 501 to 1000",
                                               "frequency/Frequency rank 1001 to 1500",
                                               "frequency/Frequency rank 1501 to 2000",
                                               "frequency/Frequency rank 2001 to 2500",
                                               "frequency/No frequency rank"};
    EXPECT_EQ(groups, expected);
}

TEST(ProgressPage, TheTextsKanjiFramedAndCounted)
{
    fixture f;
    // 暦 at both positions is one kanji of the text; position 5 twice too.
    // States: p % 5, so 5 and 480 are absent, 3 young and 9 mature.
    const std::vector<std::uint16_t> text = {5, 3, 480, 1534, 5, 9};
    f.in.text = &text;
    f.in.text_name = "a<b>.txt";
    kanji::kanjiprogress::page_totals totals;
    const std::string html = kanji::kanjiprogress::page_text(f.in, &totals);
    EXPECT_EQ(totals.text_kanji, 4u);
    // Positions 3 and 9. The bound is left at its default, and position 3 counts as known with an
    // interval of only 3 days.
    EXPECT_EQ(totals.text_known, 2u);
    std::map<std::string, int> framed;
    for (const parsed_cell& c : parse(html).cells) {
        // Takes the meaning out of the title, between the first space and the first line break
        // reference, such as "m480".
        if (c.framed)
            ++framed[c.title.substr(c.title.find(' ') + 1, c.title.find("&#10;") - c.title.find(' ') - 1)];
    }
    // Each framed kanji appears three times, once per grouping. 暦 goes by its first position, so
    // there is no m1534.
    EXPECT_EQ(framed, (std::map<std::string, int>{{"m3", 3}, {"m480", 3}, {"m5", 3}, {"m9", 3}}));
    EXPECT_NE(html.find("a&lt;b&gt;.txt: known 2 of the text&#39;s 4 kanji (50%)"), std::string::npos);
}

TEST(ProgressPage, OutsideTextEscapedAndDetailsInTheTitle)
{
    fixture f;
    f.in.facts[0].meaning = "<script>alert(\"x\")</script> & 'y'";
    f.in.facts[0].readings = "ジン、ニン · ひと";
    f.progress.by_position[1] = {card_state::mature, 34};
    const std::string html = kanji::kanjiprogress::page_text(f.in);
    EXPECT_EQ(html.find("<script>alert"), std::string::npos);
    // The whole title in one piece: character and meaning, readings, then interval, parted by line
    // break references. It also shows each character escaped once, as an ampersand replaced after
    // the angle brackets would give "&amp;lt;".
    EXPECT_NE(
        html.find("title=\"\xE4\xB8\x81 &lt;script&gt;alert(&quot;x&quot;)&lt;/script&gt; &amp; &#39;y&#39;"
                  "&#10;ジン、ニン · ひと&#10;interval: 34 days\""),
        std::string::npos);
}

TEST(ProgressPage, WithoutFactsOneGroupInTableOrder)
{
    fixture f;
    f.in.grouped = false;
    const std::string html = kanji::kanjiprogress::page_text(f.in);
    const parsed_page page = parse(html);
    ASSERT_EQ(page.cells.size(), 1944u);
    EXPECT_EQ(page.counts.size(), 1u);
    EXPECT_EQ(html.find("<nav>"), std::string::npos);
    // Seven bytes: three for the character, a space and "m1&". The ampersand ends the number, so
    // position 10 or 100 in first place would not pass.
    EXPECT_EQ(page.cells.front().title.substr(0, 7), "\xE4\xB8\x81 m1&");
}

// This and its counterpart below answer the parser's two questions about a path, so the rows need
// no files on disk.
bool never(const std::string&)
{
    return false;
}

bool always(const std::string&)
{
    return true;
}

TEST(ProgressOptions, CommandLines)
{
    struct row {
        std::vector<std::string> args;
        // The answer given for every path of the row, as is file_exists; a row cannot have one
        // argument that is a collection and another that is not.
        bool collection_bytes;
        bool valid;
        bool anki;
        std::string profile, collection, text, page;
        std::uint32_t days;
        bool file_exists = true;
    };
    // In the rows that are to be refused only valid is compared; their remaining values are
    // fillers.
    const std::vector<row> rows = {
        {{"c.anki2"}, true, true, false, "", "c.anki2", "", "progress.htm", 0},
        // A lone text: dropped on the program, with the profile's collection.
        {{"story.txt"}, false, true, true, "", "", "story.txt", "progress.htm", 0},
        {{"c", "story.txt", "-o", "p.htm"}, false, true, false, "", "c", "story.txt", "p.htm", 0},
        {{"--anki"}, false, true, true, "", "", "", "progress.htm", 0},
        {{"--anki", "story.txt"}, true, true, true, "", "", "story.txt", "progress.htm", 0},
        // A lone argument after --anki that names no file is the profile.
        {{"--anki", "Anna"}, false, true, true, "Anna", "", "", "progress.htm", 0, false},
        {{"-o", "p.htm", "--anki", "Anna"}, false, true, true, "Anna", "", "", "p.htm", 0, false},
        {{"Anna", "--anki"}, false, true, true, "", "", "Anna", "progress.htm", 0, false},
        {{"--anki", "Főprofil", "story.txt"},
         true,
         true,
         true,
         "Főprofil",
         "",
         "story.txt",
         "progress.htm",
         0},
        {{"--anki=Főprofil", "-o", "x.htm"}, false, true, true, "Főprofil", "", "", "x.htm", 0},
        {{"--known-interval", "21", "c"}, true, true, false, "", "c", "", "progress.htm", 21},
        {{}, false, false, false, "", "", "", "", 0},
        {{"-o", "p.htm"}, false, false, false, "", "", "", "", 0},
        {{"a", "b", "c"}, false, false, false, "", "", "", "", 0},
        {{"--anki", "P", "c", "t"}, false, false, false, "", "", "", "", 0},
        {{"c", "-o"}, false, false, false, "", "", "", "", 0},
        {{"c", "-o", ""}, false, false, false, "", "", "", "", 0},
        {{"c", "--known-interval", "3d"}, false, false, false, "", "", "", "", 0},
        {{"c", "-x"}, false, false, false, "", "", "", "", 0},
    };
    for (const row& r : rows) {
        // The program's name goes first, as in argv, and the row's arguments follow it.
        std::vector<std::string> args{"kanjiprogress"};
        args.insert(args.end(), r.args.begin(), r.args.end());
        const auto o = kanji::kanjiprogress::parse_arguments(args, r.collection_bytes ? always : never,
                                                             r.file_exists ? always : never);
        // Asserted, so that a row wrongly accepted or refused ends the test with its arguments
        // printed; the fields are read only where there is a result.
        ASSERT_EQ(o.has_value(), r.valid) << ::testing::PrintToString(r.args);
        if (!o)
            continue;
        EXPECT_EQ(o->anki, r.anki);
        EXPECT_EQ(o->profile, r.profile);
        EXPECT_EQ(o->collection, r.collection);
        EXPECT_EQ(o->text, r.text);
        EXPECT_EQ(o->page, r.page);
        EXPECT_EQ(o->min_interval, r.days);
    }
}

} // namespace
