// The parts of Anki's package that the package's reader in tests/model
// does not see on its own: KANJIDIC's facts as the parser keeps them, the
// readings' okurigana and affix marks, the checksum's digest against the
// standard's test vectors, the ids of packages made in the same second, and
// members deflated in pieces, as zlib inflates them.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <sqlite3.h>
#include <zlib.h>

#include "encodings/system_code.h"
#include "kanjidic_file/kanjidic.h"
#include "kanjidic_file/readings.h"
#include "package/anki2.h"
#include "package/sha1.h"
#include "package/zip_file.h"

namespace {

std::string euc(const char* utf8)
{
    // The kana of the tests in EUC-JP: hiragana U+3041.. at 0xA4 0xA1..,
    // katakana U+30A1.. at 0xA5 0xA1.., ASCII as it is.
    std::string out;
    const std::string s(utf8);
    for (std::size_t i = 0; i < s.size();) {
        const auto b = static_cast<unsigned char>(s[i]);
        if (b < 0x80) {
            out += s[i++];
            continue;
        }
        const unsigned u = (b & 0x0F) << 12 | (static_cast<unsigned char>(s[i + 1]) & 0x3F) << 6 |
                           (static_cast<unsigned char>(s[i + 2]) & 0x3F);
        i += 3;
        const bool katakana = u >= 0x30A1;
        out += static_cast<char>(katakana ? 0xA5 : 0xA4);
        out += static_cast<char>(0xA1 + (u - (katakana ? 0x30A1 : 0x3041)));
    }
    return out;
}

TEST(DeckReadings, OkuriganaInParenthesesAffixMarksKept)
{
    kanji::encodings::system_decoder decoder;
    ASSERT_EQ(decoder.open(), "");
    const std::vector<std::pair<const char*, const char*>> cases = {
        {"ひと.つ", "ひと(つ)"}, {"-どき", "-どき"}, {"ひと-", "ひと-"},
        {"あ.がる", "あ(がる)"}, {"イチ", "イチ"},   {"", ""},
    };
    for (const auto& [reading, shown] : cases)
        EXPECT_EQ(kanji::kanjidic_file::reading_text(euc(reading), decoder), shown) << reading;
    // A character cut short at the reading's end is dropped alone.
    EXPECT_EQ(kanji::kanjidic_file::reading_text(euc("ひと") + "\xA4", decoder), "ひと");
    EXPECT_EQ(kanji::kanjidic_file::readings_text({euc("イチ"), euc("イツ")}, decoder), "イチ、イツ");
    EXPECT_EQ(kanji::kanjidic_file::readings_text({}, decoder), "");
}

TEST(DeckReadings, KanjidicFactsTheFirstOfEach)
{
    // 亜 (JIS 3021): a second S is a common miscount; fields of other
    // letters and the name readings after T1 are no facts.
    const std::string a = "\xB0\xA1";
    std::uint32_t code = 0;
    kanji::kanjidic_file::entry e;
    ASSERT_TRUE(kanji::kanjidic_file::parse_line(
        a + euc(" 3021 U4e9c B1 G8 S7 S8 XJ05033 F1509 J1 N43 SP3 ア つ.ぐ T1 S9 {Asia}"), code, e));
    EXPECT_EQ(e.strokes, "7");
    EXPECT_EQ(e.grade, "8");
    EXPECT_EQ(e.jlpt, "1");
    EXPECT_EQ(e.frequency, "1509");
    EXPECT_EQ(e.on.size(), 1u);
    EXPECT_EQ(e.kun.size(), 1u);

    ASSERT_TRUE(kanji::kanjidic_file::parse_line(a + euc(" 3021 B1 ア"), code, e));
    EXPECT_EQ(e.strokes + e.grade + e.jlpt + e.frequency, "");
}

TEST(DeckChecksum, Sha1TestVectors)
{
    const auto hex = [](const std::array<std::uint8_t, 20>& d) {
        std::string out;
        for (const auto b : d) {
            static constexpr char digits[] = "0123456789abcdef";
            out += digits[b >> 4];
            out += digits[b & 0xF];
        }
        return out;
    };
    EXPECT_EQ(hex(kanji::package::sha1("abc")), "a9993e364706816aba3e25717850c26c9cd0d89d");
    EXPECT_EQ(hex(kanji::package::sha1("")), "da39a3ee5e6b4b0d3255bfef95601890afd80709");
    EXPECT_EQ(hex(kanji::package::sha1("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq")),
              "84983e441c3bd26ebaae4aa1f95129e5e54670f1");
    EXPECT_EQ(hex(kanji::package::sha1(std::string(1000000, 'a'))),
              "34aa973cd4c4daa4f61eeb2bdbad27316534016f");
}

// The ids of a collection's rows, read back with SQLite.
struct collection_ids {
    // By kanji: the note's id, its card's id and the card's deck.
    std::map<std::string, std::array<std::int64_t, 3>> by_kanji;
};

collection_ids ids_of(const std::vector<std::uint32_t>& kanji, const std::string& deck, std::int64_t now)
{
    std::vector<kanji::package::kanji_card> cards;
    for (const std::uint32_t u : kanji)
        cards.push_back({1, u, "on", "kun", "meaning", "", "", "", ""});
    kanji::encodings::system_decoder decoder;
    const auto notes = kanji::package::deck_notes(cards, "kanji", nullptr, decoder);
    std::string bytes;
    EXPECT_EQ(kanji::package::collection_bytes({notes, deck, now}, bytes), "");

    collection_ids ids;
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    auto* copy = static_cast<unsigned char*>(sqlite3_malloc64(bytes.size()));
    std::memcpy(copy, bytes.data(), bytes.size());
    const auto size = static_cast<sqlite3_int64>(bytes.size());
    EXPECT_EQ(sqlite3_deserialize(db, "main", copy, size, size, SQLITE_DESERIALIZE_FREEONCLOSE), SQLITE_OK);
    sqlite3_stmt* s = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(db,
                                 "select n.flds, n.id, c.id, c.did from notes n join cards c on c.nid = n.id",
                                 -1, &s, nullptr),
              SQLITE_OK);
    while (sqlite3_step(s) == SQLITE_ROW) {
        const std::string flds = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
        ids.by_kanji[flds.substr(0, flds.find('\x1f'))] = {
            sqlite3_column_int64(s, 1), sqlite3_column_int64(s, 2), sqlite3_column_int64(s, 3)};
    }
    sqlite3_finalize(s);
    sqlite3_close(db);
    EXPECT_EQ(ids.by_kanji.size(), kanji.size());
    return ids;
}

TEST(DeckIds, AKanjisIdsAreItsOwnInEveryPackage)
{
    // Two texts' packages made in the same second, sharing 本; a third of
    // the first text's name, later, with other kanji.
    const std::int64_t now = 1765929600;
    const auto a = ids_of({0x65E5, 0x672C, 0x66A6}, "Kandzsi::a", now);
    const auto b = ids_of({0x672C, 0x4EBA, 0x5C71, 0x4E00}, "Kandzsi::b", now);
    const auto a_again = ids_of({0x5C71, 0x4E00}, "Kandzsi::a", now + 86400);
    const auto parent = ids_of({0x4E00}, "Kandzsi", now);

    // Every id, note's or card's, of one kanji alone, and the same kanji's
    // the same in every package.
    std::map<std::int64_t, std::string> kanji_of_id;
    for (const auto* ids : {&a, &b, &a_again, &parent}) {
        for (const auto& [kanji, id] : ids->by_kanji) {
            for (const std::int64_t i : {id[0], id[1]}) {
                const auto [at, added] = kanji_of_id.emplace(i, kanji);
                EXPECT_EQ(at->second, kanji) << i;
            }
            EXPECT_NE(id[0], id[1]);
        }
    }
    EXPECT_EQ(kanji_of_id.size(), 2 * 6u);
    EXPECT_EQ(a.by_kanji.at("本")[0], b.by_kanji.at("本")[0]);
    EXPECT_EQ(a.by_kanji.at("本")[1], b.by_kanji.at("本")[1]);
    // Milliseconds past any collection's creation, before the package's day.
    for (const auto& [id, kanji] : kanji_of_id)
        EXPECT_TRUE(id > 1262304000000 && id < now * 1000) << kanji;

    // A text's deck by its name: one for each text, the same in each of its
    // packages, neither Anki's default deck (1) nor the parent deck.
    const auto deck_of = [](const collection_ids& ids) {
        std::set<std::int64_t> decks;
        for (const auto& [kanji, id] : ids.by_kanji)
            decks.insert(id[2]);
        EXPECT_EQ(decks.size(), 1u);
        return *decks.begin();
    };
    EXPECT_NE(deck_of(a), deck_of(b));
    EXPECT_EQ(deck_of(a), deck_of(a_again));
    EXPECT_EQ(deck_of(parent), 1765432100201);
    for (const std::int64_t deck : {deck_of(a), deck_of(b)}) {
        EXPECT_NE(deck, 1);
        EXPECT_NE(deck, 1765432100201);
        EXPECT_GT(deck, 0);
    }
}

std::uint32_t le(const std::string& b, std::size_t at, int bytes)
{
    std::uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = v << 8 | static_cast<unsigned char>(b[at + static_cast<std::size_t>(i)]);
    return v;
}

// The zip's first member: stored (method 0), or as zlib inflates it
// (method 8, raw deflate); its CRC-32 checked.
std::string first_member(const std::string& zip)
{
    EXPECT_EQ(le(zip, 0, 4), 0x04034B50u);
    const std::uint32_t crc = le(zip, 14, 4), packed = le(zip, 18, 4), size = le(zip, 22, 4);
    const std::size_t data = 30 + le(zip, 26, 2) + le(zip, 28, 2);
    if (le(zip, 8, 2) == 0)
        return zip.substr(data, packed);
    EXPECT_EQ(le(zip, 8, 2), 8u);
    std::string out(size, '\0');
    z_stream z{};
    EXPECT_EQ(inflateInit2(&z, -MAX_WBITS), Z_OK);
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(zip.data() + data));
    z.avail_in = packed;
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = size;
    EXPECT_EQ(inflate(&z, Z_FINISH), Z_STREAM_END);
    EXPECT_EQ(z.avail_in, 0u) << "bytes after the stream's end";
    out.resize(z.total_out);
    inflateEnd(&z);
    EXPECT_EQ(crc32(0, reinterpret_cast<const Bytef*>(out.data()), static_cast<uInt>(out.size())), crc);
    return out;
}

TEST(DeckZip, MembersOfManyPiecesInflateWholeAndAlike)
{
    // Text that repeats from far back, across the pieces' edges (128 KiB),
    // as a collection's rows do; sizes about those edges.
    std::string text;
    for (int i = 0; text.size() < 700 * 1024; ++i)
        text += "<b>" + std::to_string(i * 7919 % 1000) + "</b> 漢字の行、" + std::to_string(i % 37) + "\n";
    constexpr std::size_t piece = 128 * 1024;
    for (const std::size_t size :
         {std::size_t{0}, piece - 1, piece, piece + 1, 2 * piece, 5 * piece + 77, text.size()}) {
        std::string zip;
        ASSERT_EQ(kanji::package::zip_bytes({{"collection.anki2", text.substr(0, size)}}, zip, nullptr, 1),
                  "");
        EXPECT_TRUE(first_member(zip) == text.substr(0, size)) << size << " bytes";
        if (size > piece) {
            EXPECT_LT(le(zip, 18, 4), size / 4) << size << " bytes: deflated as text deflates";
        }
        // The same bytes whatever the threads.
        for (const unsigned threads : {2u, 4u}) {
            std::string again;
            ASSERT_EQ(kanji::package::zip_bytes({{"collection.anki2", text.substr(0, size)}}, again, nullptr,
                                                threads),
                      "");
            EXPECT_TRUE(again == zip) << size << " bytes, " << threads << " threads";
        }
    }
}

} // namespace
