#include "collection/anki_collection.h"

#include <algorithm>
#include <memory>

#include <sqlite3.h>

#include "fileio/read_blocks.h"
#include "table/kanji_table.h"
#include "messages/messages.h"
#include "collection/note_kanji.h"

namespace kanji::collection {

bool looks_like_collection(std::string_view first_bytes)
{
    // Every SQLite database opens with these 16 bytes, its header's string.
    static constexpr std::string_view sqlite_header{"SQLite format 3\0", 16};
    return first_bytes.starts_with(sqlite_header);
}

std::string read_header(const std::string& path, std::string& head)
{
    head.clear();
    return kanji::fileio::read_blocks(path, [&head](const unsigned char* data, std::size_t size) {
        head.append(reinterpret_cast<const char*>(data), std::min(size, header_size - head.size()));
        return head.size() < header_size;
    });
}

bool known(const kanji_progress& k, std::uint32_t min_interval)
{
    if (min_interval > 0)
        return k.interval >= min_interval;
    return k.state >= card_state::learning;
}

namespace {

// The header's bytes 18 and 19 are the file's write and read versions, 2
// for a database in WAL mode.
constexpr std::size_t wal_version_at = 18;

// Anki's cards, as its source states them (rslib/src/card/mod.rs, the
// schema in rslib/src/storage/schema11.sql): cards.type 0 new, 1 learning,
// 2 review, 3 relearning; cards.ivl the interval in days of a reviewed card
// (negative in the learning steps of old schedulers: seconds). cards.queue
// says whether a card is suspended (-1) or buried (-2, -3) but not how far
// it has come, so it is not read: such a card counts as its type says.
enum : std::int64_t { type_new = 0, type_learning = 1, type_review = 2, type_relearning = 3 };

kanji_progress card_progress(std::int64_t type, std::int64_t ivl)
{
    if (type != type_learning && type != type_review && type != type_relearning)
        return {card_state::fresh, 0}; // new, or a type Anki would read as new
    const auto interval = static_cast<std::uint32_t>(std::clamp<std::int64_t>(ivl, 0, UINT32_MAX));
    if (interval >= mature_days)
        return {card_state::mature, interval};
    return {type == type_review ? card_state::young : card_state::learning, interval};
}

void take(kanji_progress& k, const kanji_progress& card)
{
    k.state = std::max(k.state, card.state);
    k.interval = std::max(k.interval, card.interval);
}

struct close_db {
    void operator()(sqlite3* db) const { sqlite3_close(db); }
};
struct finalize {
    void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};
using database = std::unique_ptr<sqlite3, close_db>;
using statement = std::unique_ptr<sqlite3_stmt, finalize>;

std::string not_a_collection()
{
    return kanji::messages::tr("not an Anki collection");
}

// SQLite's failure, in the learner's words where it has a cause they can act
// on.
std::string failure(sqlite3* db)
{
    switch (sqlite3_errcode(db) & 0xFF) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return kanji::messages::tr("Anki has the collection open: close Anki, then run again");
    case SQLITE_NOTADB: return not_a_collection();
    case SQLITE_CORRUPT: return kanji::messages::tr("the collection is damaged or cut short");
    default: return sqlite3_errmsg(db);
    }
}

// Anki's collation of names (rslib/src/storage/sqlite.rs), which the tables
// of note types, fields, templates and decks declare from schema 15 on: a
// query that compares those names cannot run without one. Anki folds the
// case of all of Unicode; ASCII's is folded here, which orders every name
// as Anki does but those whose letters differ only in a non-ASCII case.
int unicase(void*, int a_size, const void* a, int b_size, const void* b)
{
    const auto* x = static_cast<const unsigned char*>(a);
    const auto* y = static_cast<const unsigned char*>(b);
    const auto fold = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c; };
    const int n = std::min(a_size, b_size);
    for (int i = 0; i < n; ++i) {
        if (const int d = fold(x[i]) - fold(y[i]); d != 0)
            return d;
    }
    return a_size - b_size;
}

// A file name as an SQLite URI, which alone takes the parameters below:
// every byte but the unreserved ones percent-encoded, so that no '?' or '#'
// of a name is read as the URI's.
std::string uri_of(const std::string& path, std::string_view parameters)
{
    std::string name = path;
#ifdef _WIN32
    std::replace(name.begin(), name.end(), '\\', '/');
    // A drive's path takes an empty authority before it (file:///C:/...).
    std::string uri = name.size() > 1 && name[1] == ':' ? "file:///" : "file:";
#else
    std::string uri = "file:";
#endif
    // An absolute path must not open the URI as its authority.
    if (name.starts_with("/"))
        uri += "//";
    static constexpr char hex[] = "0123456789ABCDEF";
    for (const char ch : name) {
        const auto c = static_cast<unsigned char>(ch);
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                           c == '-' || c == '.' || c == '_' || c == '~' || c == '/' || c == ':';
        if (plain) {
            uri += ch;
        } else {
            uri += '%';
            uri += hex[c >> 4];
            uri += hex[c & 0xF];
        }
    }
    uri += '?';
    uri += parameters;
    return uri;
}

// Opens the collection read-only, leaving no trace beside it. A database in
// WAL mode with no -wal file beside it is held open by no one (the first
// connection makes one, the last removes it), and is read as immutable: a
// read-only connection would otherwise make its -wal and -shm files and
// leave them. With a -wal file it is open (Anki holds it under an exclusive
// lock while it runs: SQLite then says busy) or was left by a crash, and
// holds reviews the main file lacks: it is read through SQLite's locks, and
// SQLite may add the -shm index it needs.
std::string open_collection(const std::string& path, database& db)
{
    std::string head;
    std::string reason = read_header(path, head);
    if (!reason.empty())
        return reason;
    if (!looks_like_collection(head) || head.size() < header_size)
        return not_a_collection();
    const bool wal = head[wal_version_at] == 2 || head[wal_version_at + 1] == 2;
    const bool immutable = wal && !kanji::fileio::path_exists(path + "-wal");
    sqlite3* opened = nullptr;
    const int rc = sqlite3_open_v2(uri_of(path, immutable ? "immutable=1" : "mode=ro").c_str(), &opened,
                                   SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
    db.reset(opened);
    if (rc != SQLITE_OK)
        return opened ? failure(opened) : sqlite3_errstr(rc);
    if (sqlite3_create_collation(opened, "unicase", SQLITE_UTF8, nullptr, unicase) != SQLITE_OK)
        return failure(opened);
    return {};
}

std::string prepare(sqlite3* db, const char* sql, statement& out)
{
    sqlite3_stmt* s = nullptr;
    const int rc = sqlite3_prepare_v2(db, sql, -1, &s, nullptr);
    out.reset(s);
    return rc == SQLITE_OK ? std::string() : failure(db);
}

// The schema's version, once the file is known to have Anki's tables.
std::string schema_of(sqlite3* db, int& schema)
{
    statement s;
    if (auto reason = prepare(db,
                              "select count(*) from sqlite_master where type = 'table' and name in "
                              "('col', 'notes', 'cards')",
                              s);
        !reason.empty())
        return reason;
    if (sqlite3_step(s.get()) != SQLITE_ROW)
        return failure(db);
    if (sqlite3_column_int(s.get(), 0) != 3)
        return not_a_collection();
    if (auto reason = prepare(db, "select ver from col", s); !reason.empty())
        return reason;
    const int rc = sqlite3_step(s.get());
    if (rc == SQLITE_DONE || (rc == SQLITE_ROW && sqlite3_column_type(s.get(), 0) != SQLITE_INTEGER))
        return not_a_collection();
    if (rc != SQLITE_ROW)
        return failure(db);
    const sqlite3_int64 ver = sqlite3_column_int64(s.get(), 0);
    if (ver < oldest_schema || ver > newest_schema)
        return kanji::messages::tr(
            "an Anki collection of schema {1}: these tools read schema {2} to {3}",
            {std::to_string(ver), std::to_string(oldest_schema), std::to_string(newest_schema)});
    schema = static_cast<int>(ver);
    return {};
}

std::string_view text_of(sqlite3_stmt* s, int column)
{
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, column));
    return text ? std::string_view(text, static_cast<std::size_t>(sqlite3_column_bytes(s, column)))
                : std::string_view();
}

} // namespace

std::string read_collection(const std::string& path, collection_progress& out)
{
    kanji_lookup lookup;
    if (auto reason = lookup.open(); !reason.empty())
        return reason;
    database db;
    if (auto reason = open_collection(path, db); !reason.empty())
        return reason;
    collection_progress progress;
    if (auto reason = schema_of(db.get(), progress.schema); !reason.empty())
        return reason;

    // One row a card, a note's cards together (notes by their key, each
    // one's cards through Anki's index on cards.nid), so that each note's
    // fields are searched once and nothing but the table is kept.
    statement cards;
    if (auto reason = prepare(db.get(),
                              "select n.id, n.guid, n.flds, c.type, c.ivl from notes n join cards c on "
                              "c.nid = n.id order by n.id",
                              cards);
        !reason.empty())
        return reason;
    progress.by_position.assign(kanji::table::kanji_count + 1, kanji_progress{});
    std::vector<std::uint16_t> positions;
    bool first = true;
    sqlite3_int64 note = 0;
    int rc;
    while ((rc = sqlite3_step(cards.get())) == SQLITE_ROW) {
        const sqlite3_int64 id = sqlite3_column_int64(cards.get(), 0);
        if (first || id != note) {
            first = false;
            note = id;
            positions.clear();
            note_positions(lookup, text_of(cards.get(), 1), text_of(cards.get(), 2), positions);
        }
        if (positions.empty())
            continue;
        const kanji_progress card =
            card_progress(sqlite3_column_int64(cards.get(), 3), sqlite3_column_int64(cards.get(), 4));
        for (const std::uint16_t p : positions)
            take(progress.by_position[p], card);
    }
    if (rc != SQLITE_DONE)
        return failure(db.get());
    out = std::move(progress);
    return {};
}

} // namespace kanji::collection
