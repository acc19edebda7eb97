// The learner's collection read back, against collections that Python's
// sqlite3 makes in Anki's layout and the naive model beside them
// (tests/model/anki_collection.py).
#include <chrono>
#include <cstdlib>
#include <functional>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <unistd.h>

#include "collection/anki_collection.h"
#include "collection/note_kanji.h"
#include "table/kanji_table.h"

namespace {

namespace fs = std::filesystem;
using kanji::collection::card_state;

const char* const state_names[] = {"absent", "fresh", "learning", "young", "mature"};

class temp_folder {
public:
    temp_folder() : path_(fs::temp_directory_path() / ("anki_test." + std::to_string(::getpid())))
    {
        fs::remove_all(path_);
        fs::create_directory(path_);
    }
    ~temp_folder() { fs::remove_all(path_); }
    std::string operator/(const std::string& name) const { return (path_ / name).string(); }

private:
    fs::path path_;
};

struct expected_progress {
    std::string state;
    std::uint32_t interval = 0;
};

// The model's collection of the whole table in the schema, and its verdict
// for each position ([0] unused).
std::vector<expected_progress> make_table_collection(const std::string& path, int schema,
                                                     const std::string& expected_path)
{
    const std::string command = std::string(KANJI_PYTHON) + " " + KANJI_SOURCE_DIR +
                                "/tests/model/anki_collection.py '" + path + "' " + std::to_string(schema) +
                                " '" + expected_path + "'";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    std::vector<expected_progress> expected(kanji::table::kanji_count + 1);
    std::ifstream in(expected_path);
    int position = 0;
    expected_progress e;
    while (in >> position >> e.state >> e.interval)
        expected.at(static_cast<std::size_t>(position)) = e;
    return expected;
}

TEST(AnkiCollection, EveryKanjiOfTheTableAgainstTheModel)
{
    temp_folder dir;
    for (const int schema : {11, 15, 18}) {
        SCOPED_TRACE("schema " + std::to_string(schema));
        const std::string path = dir / ("collection" + std::to_string(schema) + ".anki2");
        const std::vector<expected_progress> expected =
            make_table_collection(path, schema, dir / "expected.txt");
        kanji::collection::collection_progress got;
        ASSERT_EQ(kanji::collection::read_collection(path, got), "");
        EXPECT_EQ(got.schema, schema);
        ASSERT_EQ(got.by_position.size(), static_cast<std::size_t>(kanji::table::kanji_count + 1));
        int per_state[5] = {};
        for (int p = 1; p <= kanji::table::kanji_count; ++p) {
            const kanji::collection::kanji_progress& k = got.by_position[static_cast<std::size_t>(p)];
            const auto state = static_cast<std::size_t>(k.state);
            ASSERT_LT(state, 5u);
            EXPECT_EQ(state_names[state], expected[static_cast<std::size_t>(p)].state) << "position " << p;
            EXPECT_EQ(k.interval, expected[static_cast<std::size_t>(p)].interval) << "position " << p;
            ++per_state[state];
            // The known rule on both sides of each bound.
            for (const std::uint32_t days : {0u, 1u, 20u, 21u, 22u}) {
                const bool reviewed = state >= static_cast<std::size_t>(card_state::learning);
                EXPECT_EQ(kanji::collection::known(k, days), days == 0 ? reviewed : k.interval >= days)
                    << "position " << p << ", " << days << " days";
            }
        }
        // The collection holds every case, so that each comparison above meant
        // something.
        for (const int count : per_state)
            EXPECT_GT(count, 20);
    }
}

// Anki starting while the collection is read: whatever it writes, to the
// main file or as a -wal beside it, the read is refused, whatever was read.
TEST(AnkiCollection, AWriteDuringTheReadIsSeen)
{
    temp_folder dir;
    const std::string path = dir / "c.anki2";
    const std::string python = std::string(KANJI_PYTHON) + " -c \"import sqlite3, sys; db = sqlite3.connect(sys.argv[1]); " +
                               "db.execute('pragma journal_mode=wal'); db.close()\" '" + path + "'";
    const auto wal = path + "-wal";
    struct test_case {
        const char* name;
        std::function<void()> write;
        const char* reason;
    };
    const std::string changed = "the collection changed while it was being read: close Anki, then run again";
    const std::vector<test_case> cases = {
        {"nothing written", [] {}, ""},
        {"a -wal made", [&] { std::ofstream(wal, std::ios::binary) << "x"; }, changed.c_str()},
        {"the main file's time",
         [&] { fs::last_write_time(path, fs::last_write_time(path) + std::chrono::seconds(1)); }, changed.c_str()},
        {"the main file's size", [&] { std::ofstream(path, std::ios::binary | std::ios::app) << "x"; },
         changed.c_str()},
    };
    for (const test_case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(path);
        make_table_collection(path, 18, dir / "expected.txt");
        ASSERT_EQ(std::system(python.c_str()), 0);
        fs::remove(wal);
        kanji::collection::collection_progress got;
        got.schema = -1;
        EXPECT_EQ(kanji::collection::read_collection(path, got, c.write), c.reason);
        // The progress is given only where the read stands.
        EXPECT_EQ(got.schema, *c.reason ? -1 : 18);
    }
}

TEST(AnkiCollection, NoteKanji)
{
    kanji::collection::kanji_lookup lookup;
    ASSERT_EQ(lookup.open(), "");
    // 日 is position 5, 本 25, 人 1, 暦 480 and 1534.
    struct test_case {
        const char* name;
        std::string guid;
        std::string fields;
        std::vector<std::uint16_t> positions;
    };
    const std::vector<test_case> cases = {
        {"the project's note: its first field alone", "kanjitools:65E5", "日\x1f人<b>本</b>", {5}},
        {"another note: every field", "AbC", "日\x1f人\x1f\x1f本", {5, 1, 25}},
        {"markup is passed over", "AbC", "<img src=\"人.png\">日<span title='本'>x</span>", {5}},
        {"a tag does not run into the next field", "AbC", "<b 人\x1f>本", {1, 25}},
        {"a '<' without '>' is text", "AbC", "a < 日 > 本 < 人", {25, 1}},
        {"koyomi counts at both positions", "AbC", "暦", {480, 1534}},
        {"no kanji of the table, cut or not UTF-8", "AbC", "kana かな 𠀋 \xE6\x97 \x93\xFA \xE6", {}},
        {"the project's prefix only at the start", "xkanjitools:65E5", "日\x1f本", {5, 25}},
    };
    for (const test_case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::uint16_t> got;
        kanji::collection::note_positions(lookup, c.guid, c.fields, got);
        EXPECT_EQ(got, c.positions);
    }
}

TEST(AnkiCollection, TellsACollectionByItsBytes)
{
    EXPECT_TRUE(kanji::collection::looks_like_collection(std::string("SQLite format 3\0\x10\x00", 18)));
    EXPECT_FALSE(kanji::collection::looks_like_collection("SQLite format 3"));
    EXPECT_FALSE(kanji::collection::looks_like_collection(std::string("SQLite format 4\0", 16)));
    EXPECT_FALSE(kanji::collection::looks_like_collection("\xEF\xBB\xBF日本"));
}

} // namespace
