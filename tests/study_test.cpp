// kanjistudy's library: the names of its outputs, their replacement
// together whichever step of whichever fails, and its one pass over a
// text against the separate steps it stands for (kanjiprep's preparer over
// the whole text, kanjiscan's scan and the cards with each sentence by the
// rule over the whole prepared text), wherever the blocks are cut.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "cards/cards.h"
#include "convert/prep_file.h"
#include "fileio/output_faults.h"
#include "kanjistudy/outputs.h"
#include "model/failing_step.h"
#include "model/scratch_folder.h"
#include "model/table_text.h"
#include "model/whole_text_sentence.h"
#include "page/page_writer.h"
#include "pass/text_pass.h"
#include "scan/scan.h"
#include "sentence/sentence.h"

namespace {

TEST(StudyOutputs, NamesBesideTheText)
{
    struct row {
        std::string text;
        std::vector<std::string> others;
        std::string page, cards, title, tags;
    };
    const std::vector<row> rows = {
        {"story.txt", {}, "story.htm", "story.cards.txt", "story.txt", "kandzsi story"},
        {"dir/sub/story.txt",
         {},
         "dir/sub/story.htm",
         "dir/sub/story.cards.txt",
         "story.txt",
         "kandzsi story"},
        {"story", {}, "story.htm", "story.cards.txt", "story", "kandzsi story"},
        {"a.b/story", {}, "a.b/story.htm", "a.b/story.cards.txt", "story", "kandzsi story"},
        {"archive.tar.gz",
         {},
         "archive.tar.htm",
         "archive.tar.cards.txt",
         "archive.tar.gz",
         "kandzsi archive.tar"},
        {".notes", {}, ".notes.htm", ".notes.cards.txt", ".notes", "kandzsi .notes"},
        {"my story.txt", {}, "my story.htm", "my story.cards.txt", "my story.txt", "kandzsi my_story"},
        // A saved web page: the page never takes the text's place.
        {"article.htm", {}, "article.kanji.htm", "article.cards.txt", "article.htm", "kandzsi article"},
        {"story.txt",
         {"story.cards.txt"},
         "story.htm",
         "story.kanji.cards.txt",
         "story.txt",
         "kandzsi story"},
        {"story.txt", {"story.htm"}, "story.kanji.htm", "story.cards.txt", "story.txt", "kandzsi story"},
        {"a.htm", {"a.kanji.htm"}, "a.kanji.kanji.htm", "a.cards.txt", "a.htm", "kandzsi a"},
    };
    for (const row& r : rows) {
        std::vector<std::string> inputs{r.text};
        inputs.insert(inputs.end(), r.others.begin(), r.others.end());
        const kanji::kanjistudy::output_names names = kanji::kanjistudy::outputs_of(r.text, inputs);
        EXPECT_EQ(names.page, r.page) << r.text;
        EXPECT_EQ(names.cards, r.cards) << r.text;
        EXPECT_EQ(names.title, r.title) << r.text;
        EXPECT_EQ(names.tags, r.tags) << r.text;
    }
}

// The package beside the text, its deck named after it, and never a name
// that Anki imports as a whole collection.
TEST(StudyOutputs, PackageNames)
{
    struct row {
        std::string text;
        std::vector<std::string> others;
        std::string package, deck;
    };
    const std::vector<row> rows = {
        {"dir/story.txt", {}, "dir/story.apkg", "Kandzsi::story"},
        {"my story.txt", {}, "my story.apkg", "Kandzsi::my_story"},
        {"story.apkg", {}, "story.kanji.apkg", "Kandzsi::story"},
        {"story.txt", {"story.apkg"}, "story.kanji.apkg", "Kandzsi::story"},
        {"collection.txt", {}, "collection.kanji.apkg", "Kandzsi::collection"},
        {"dir/Collection.TXT", {}, "dir/Collection.kanji.apkg", "Kandzsi::Collection"},
        {"dir/backup-2024.txt", {}, "dir/kanji-backup-2024.apkg", "Kandzsi::backup-2024"},
        {"BACKUP-x", {}, "kanji-BACKUP-x.apkg", "Kandzsi::BACKUP-x"},
        {"backup.txt", {}, "backup.apkg", "Kandzsi::backup"},
        {"collections.txt", {}, "collections.apkg", "Kandzsi::collections"},
    };
    for (const row& r : rows) {
        std::vector<std::string> inputs{r.text};
        inputs.insert(inputs.end(), r.others.begin(), r.others.end());
        const kanji::kanjistudy::output_names names = kanji::kanjistudy::outputs_of(r.text, inputs);
        EXPECT_EQ(names.package, r.package) << r.text;
        EXPECT_EQ(names.deck, r.deck) << r.text;
    }
}

// What the separate steps give for a text: the list, and the cards from the
// whole prepared text.
struct result {
    std::vector<std::uint16_t> positions;
    std::string cards;
};

kanji::encodings::system_decoder& decoder()
{
    static kanji::encodings::system_decoder d;
    static const std::string opened = d.open();
    EXPECT_EQ(opened, "");
    return d;
}

// A sentence as the model writes it for a card (HTML, the kanji in <b>),
// read back as the pass gives it.
kanji::sentence::plain_sentence plain_of(const std::string& html)
{
    kanji::sentence::plain_sentence out;
    for (std::size_t at = 0; at < html.size();) {
        const std::string_view rest = std::string_view(html).substr(at);
        if (rest.starts_with("<b>") || rest.starts_with("</b>")) {
            (rest[1] == 'b' ? out.kanji_begin : out.kanji_end) = out.text.size();
            at += rest[1] == 'b' ? 3 : 4;
            continue;
        }
        bool entity = false;
        for (const auto& [name, c] : {std::pair{"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}})
            if (rest.starts_with(name)) {
                out.text += c;
                at += std::string_view(name).size();
                entity = true;
                break;
            }
        if (!entity)
            out.text += html[at++];
    }
    return out;
}

std::vector<kanji::sentence::plain_sentence> plain_of(const std::vector<std::string>& html)
{
    std::vector<kanji::sentence::plain_sentence> out;
    for (const std::string& h : html)
        out.push_back(plain_of(h));
    return out;
}

std::string cards_of(const std::vector<std::uint16_t>& positions,
                     const std::vector<kanji::sentence::plain_sentence>& sentences)
{
    static const kanji::hun::dictionary dict = kanji::hun::parse_dictionary("KA\r\nki\r\nmeaning\r\n");
    return kanji::cards::cards_text({positions, dict, "kandzsi t", &sentences}, decoder());
}

result separate_steps(const std::string& text)
{
    kanji::convert::preparer p(std::nullopt);
    std::string prepared;
    EXPECT_TRUE(p.feed(reinterpret_cast<const unsigned char*>(text.data()), text.size(), prepared));
    EXPECT_TRUE(p.finish(prepared));
    auto sc = std::make_unique<kanji::scan::scanner>();
    kanji::scan::scan_start(*sc);
    kanji::scan::scan_block(*sc, reinterpret_cast<const unsigned char*>(prepared.data()), prepared.size());
    return {sc->recorded,
            cards_of(sc->recorded, plain_of(kanjitest::whole_text_sentences(prepared, sc->recorded,
                                                                            sc->record_offsets, decoder())))};
}

// The one pass in blocks of block bytes; whether it stopped before the end.
result one_pass(const std::string& text, std::size_t block, bool* stopped = nullptr)
{
    kanji::pass::text_pass pass(&decoder());
    const auto* data = reinterpret_cast<const unsigned char*>(text.data());
    bool wanted = true;
    for (std::size_t at = 0; at < text.size() && wanted; at += block)
        wanted = pass.feed(data + at, std::min(block, text.size() - at));
    EXPECT_EQ(wanted, !pass.stopped());
    if (wanted) {
        EXPECT_TRUE(pass.finish());
    }
    if (stopped)
        *stopped = pass.stopped();
    return {pass.scan().recorded, cards_of(pass.scan().recorded, pass.sentences())};
}

// The first line where two texts differ, for a message shorter than theirs.
std::string first_difference(const std::string& a, const std::string& b)
{
    std::size_t at = 0;
    while (at < a.size() && at < b.size() && a[at] == b[at])
        ++at;
    const std::size_t start = a.rfind('\n', at) == std::string::npos ? 0 : a.rfind('\n', at) + 1;
    return "at byte " + std::to_string(at) + ": \"" + a.substr(start, a.find('\n', at) - start) +
           "\" against \"" + b.substr(start, b.find('\n', at) - start) + "\"";
}

std::string repeated(const std::string& s, int n)
{
    std::string out;
    for (int i = 0; i < n; ++i)
        out += s;
    return out;
}

namespace faults {

using kanji::fileio::output_step;

// The page, the cards and the package take each step in that order, the
// renames last: a step failing for any one of them, a rename aside, leaves
// all three old files; none leaves a temporary file.
TEST(StudyOutputs, AFailedStepOfAnyOutputLeavesAllThreeOld)
{
    const std::vector<std::uint16_t> positions = {5, 25};
    const kanji::hun::dictionary dict;
    for (const output_step step : {output_step::open, output_step::write, output_step::sync,
                                   output_step::close, output_step::rename}) {
        // Each output small enough for one call of each step: calls 1 to 3
        // are the page's, the cards' and the package's.
        for (int call = 1; call <= 3; ++call) {
            SCOPED_TRACE(testing::Message() << "step " << static_cast<int>(step) << ", call " << call);
            const kanjitest::scratch_folder folder;
            for (const char* name : {"t.htm", "t.cards.txt", "t.apkg"})
                folder.put(name, std::string("old ") + name);
            std::optional<kanji::kanjistudy::write_failure> failed;
            {
                const kanjitest::failing_step fault(step, call, EIO);
                failed = kanji::kanjistudy::write_outputs(
                    folder.path("t.htm"), kanji::page::page_text({"t.txt", {}}, positions, dict),
                    folder.path("t.cards.txt"), "cards", folder.path("t.apkg"), {"package"});
            }
            EXPECT_EQ(folder.names(), (std::set<std::string>{"t.htm", "t.cards.txt", "t.apkg"}));
            if (step == output_step::rename && call > 1) {
                // The renames before the failed one stand, as nothing can
                // take them back: each file is whole, old or new.
                ASSERT_TRUE(failed.has_value());
                EXPECT_EQ(folder.get("t.apkg"), "old t.apkg");
                EXPECT_EQ(folder.get("t.cards.txt"), call == 2 ? "old t.cards.txt" : "cards");
                continue;
            }
            ASSERT_TRUE(failed.has_value());
            EXPECT_EQ(failed->reason, "Input/output error");
            for (const char* name : {"t.htm", "t.cards.txt", "t.apkg"})
                EXPECT_EQ(folder.get(name), std::string("old ") + name);
        }
    }
}

} // namespace faults

TEST(StudyPass, TheSeparateStepsWhereverTheBlocksAreCut)
{
    const std::string all_kanji = kanjitest::table_characters_utf8();
    const std::vector<std::pair<std::string, std::string>> texts = {
        {"empty", ""},
        {"no kanji", "かなだけ。\nabc\n"},
        {"sentences over lines", "日本の本です。月は\r\n日の後、火と水。\n\n木、金\n土"},
        {"the last kanji on a last line without a line end", "かな\nかなかな山"},
        {"long context, spaces at the cut", repeated("あ", 45) + "   川   " + repeated("い", 45) + "\n" +
                                                repeated(" ", 50) + "森" + repeated(" ", 50)},
        {"koyomi twice on one line, a sentence mark in ASCII", "暦!暦?人.\n"},
        {"no line end, sentences longer than the context",
         repeated("長い文の" + repeated("字", 50) + "日本" + repeated("　", 60) + "、", 3) + "月"},
        {"Shift_JIS, decided from the bytes", "\x93\xfa\x96\x7b\x0a\x8c\x8e\x82\xcd"},
        // Past the 1 MiB from which kanjiprep decides the encoding, every
        // table kanji on one line, then more of that line, which the last
        // kanji's sentence may reach, and lines the pass need not read.
        {"the list complete", repeated("かな\n", 160000) + "前に" + all_kanji + "、そして続き。\n" +
                                  repeated("後の行の字。\n", 1000)},
        {"the list complete on a text without line ends",
         repeated("かな", 300000) + all_kanji + repeated("後の字", 1000)},
    };
    for (const auto& [name, text] : texts) {
        const result expected = separate_steps(text);
        for (const std::size_t block : {std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{7},
                                        std::size_t{4096}, text.size() + 1}) {
            const result got = one_pass(text, block);
            EXPECT_EQ(got.positions, expected.positions) << name << ", blocks of " << block;
            EXPECT_TRUE(got.cards == expected.cards)
                << name << ", blocks of " << block << ", " << first_difference(got.cards, expected.cards);
        }
    }
}

TEST(StudyPass, StopsOnceTheListIsCompleteAndItsLastSentenceEnded)
{
    // Longer than the 1 MiB from which kanjiprep decides the encoding; the
    // last kanji's sentence ends at its mark or, on a text without line
    // ends, 40 characters on.
    const std::string all_kanji = kanjitest::table_characters_utf8();
    for (const std::string& text :
         {all_kanji + "。\n" + repeated("かな\n", 200000), all_kanji + repeated("かな", 400000)}) {
        for (const std::size_t block : {std::size_t{64}, std::size_t{128 * 1024}}) {
            bool stopped = false;
            one_pass(text, block, &stopped);
            EXPECT_TRUE(stopped) << "blocks of " << block;
        }
    }
}

} // namespace
