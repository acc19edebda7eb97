#include "collection/anki_collection.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>

#include <sqlite3.h>

#include "collection/note_kanji.h"
#include "fileio/read_blocks.h"
#include "messages/messages.h"
#include "table/kanji_table.h"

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

// The longest value (a note's fields) and statement SQLite takes here. A
// note is a few KiB, one with pictures pasted in a few MiB; the limit
// bounds the memory a hostile or damaged file can ask for. Anki's own
// statements in the schema are under 1 KiB each.
constexpr int longest_value = 16 << 20;
constexpr int longest_statement = 100'000;

// SQLite's failure, in the learner's words where it has a cause they can act
// on.
std::string failure(sqlite3* db)
{
    const int code = sqlite3_extended_errcode(db);
    if (code == SQLITE_READONLY_ROLLBACK) {
        // A journal that Anki left when it stopped mid-write: only Anki's own
        // opening of the file, which may write, rolls it back.
        return kanji::messages::tr(
            "Anki stopped while it wrote the collection: open the collection in Anki once, then run again");
    }
    switch (code & 0xFF) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return kanji::messages::tr("Anki has the collection open: close Anki, then run again");
    case SQLITE_NOTADB: return not_a_collection();
    case SQLITE_CORRUPT: return kanji::messages::tr("the collection is damaged or cut short");
    default: return sqlite3_errmsg(db);
    }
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

// What the files of the collection looked like, to tell afterwards whether
// anything wrote to them during the read.
struct files_seen {
    kanji::fileio::file_stamp main;
    kanji::fileio::file_stamp wal;
    bool operator==(const files_seen&) const = default;
};

files_seen look_at(const std::string& path)
{
    return {kanji::fileio::stamp_of(path), kanji::fileio::stamp_of(path + "-wal")};
}

// The collection is outside input: SQLite runs as its guide to untrusted
// databases says. No statement of the schema runs (no trigger, no view),
// no function of it is taken on trust, nothing is attached or loaded, and
// no value or statement may ask for more than the limits above.
std::string defend(sqlite3* db)
{
    for (const auto& [setting, on] : {std::pair{SQLITE_DBCONFIG_DEFENSIVE, 1},
                                      {SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0},
                                      {SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 0},
                                      {SQLITE_DBCONFIG_ENABLE_TRIGGER, 0},
                                      {SQLITE_DBCONFIG_ENABLE_VIEW, 0}}) {
        if (sqlite3_db_config(db, setting, on, static_cast<int*>(nullptr)) != SQLITE_OK)
            return failure(db);
    }
    sqlite3_limit(db, SQLITE_LIMIT_LENGTH, longest_value);
    sqlite3_limit(db, SQLITE_LIMIT_SQL_LENGTH, longest_statement);
    sqlite3_limit(db, SQLITE_LIMIT_ATTACHED, 0);
    return {};
}

// Opens the collection read-only, leaving no trace beside it. A database in
// WAL mode with no -wal file beside it is held open by no one (the first
// connection makes one, the last removes it), and is read as immutable: a
// read-only connection would otherwise make its -wal and -shm files and
// leave them. With a -wal file it is open (Anki holds it under an exclusive
// lock while it runs: SQLite then says busy) or was left by a crash, and
// holds reviews the main file lacks: it is read through SQLite's locks, and
// SQLite may add the -shm index it needs. Anki may start between that look
// and the read's end: the caller looks again once the read is done.
std::string open_collection(const std::string& path, const files_seen& seen, database& db)
{
    std::string head;
    std::string reason = read_header(path, head);
    if (!reason.empty())
        return reason;
    if (!looks_like_collection(head) || head.size() < header_size)
        return not_a_collection();
    const bool wal = head[wal_version_at] == 2 || head[wal_version_at + 1] == 2;
    const bool immutable = wal && !seen.wal.exists;
    sqlite3* opened = nullptr;
    const int rc = sqlite3_open_v2(uri_of(path, immutable ? "immutable=1" : "mode=ro").c_str(), &opened,
                                   SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
    db.reset(opened);
    if (rc != SQLITE_OK)
        return opened ? failure(opened) : sqlite3_errstr(rc);
    return defend(opened);
}

std::string prepare(sqlite3* db, const char* sql, statement& out)
{
    sqlite3_stmt* s = nullptr;
    const int rc = sqlite3_prepare_v2(db, sql, -1, &s, nullptr);
    out.reset(s);
    return rc == SQLITE_OK ? std::string() : failure(db);
}

// The tables and columns read here, which every schema from 11 on has kept
// as schema 11 made them: col.ver, notes.id, guid and flds, cards.nid,
// type and ivl.
struct needed_table {
    const char* name;
    std::vector<const char*> columns;
};
const needed_table needed[] = {
    {"col", {"ver"}},
    {"notes", {"id", "guid", "flds"}},
    {"cards", {"nid", "type", "ivl"}},
};

// In missing, the first table of needed that the file lacks (a view of that
// name is no table); any: whether it has one of them at all.
std::string find_missing_table(sqlite3* db, std::string& missing, bool& any)
{
    statement s;
    if (auto reason = prepare(db, "select 1 from sqlite_schema where type = 'table' and name = ?1", s);
        !reason.empty())
        return reason;
    missing.clear();
    any = false;
    for (const needed_table& t : needed) {
        sqlite3_reset(s.get());
        if (sqlite3_bind_text(s.get(), 1, t.name, -1, SQLITE_STATIC) != SQLITE_OK)
            return failure(db);
        const int rc = sqlite3_step(s.get());
        if (rc == SQLITE_ROW)
            any = true;
        else if (rc != SQLITE_DONE)
            return failure(db);
        else if (missing.empty())
            missing = t.name;
    }
    return {};
}

// In missing, the first column of table that the file lacks, as
// "table.column".
std::string find_missing_column(sqlite3* db, const needed_table& table, std::string& missing)
{
    statement s;
    if (auto reason = prepare(db, "select 1 from pragma_table_info(?1) where name = ?2", s); !reason.empty())
        return reason;
    missing.clear();
    for (const char* column : table.columns) {
        sqlite3_reset(s.get());
        if (sqlite3_bind_text(s.get(), 1, table.name, -1, SQLITE_STATIC) != SQLITE_OK ||
            sqlite3_bind_text(s.get(), 2, column, -1, SQLITE_STATIC) != SQLITE_OK)
            return failure(db);
        const int rc = sqlite3_step(s.get());
        if (rc == SQLITE_DONE) {
            missing = std::string(table.name) + "." + column;
            return {};
        }
        if (rc != SQLITE_ROW)
            return failure(db);
    }
    return {};
}

// The schema's version, once the file is known to hold every table and
// column read here, before any of them is read; a schema newer than
// newest_schema gives a warning. Anki's later schemas have added tables and
// columns but kept these, so such a collection is read as the newest.
std::string check_layout(sqlite3* db, int& schema, std::vector<std::string>& warnings)
{
    std::string missing;
    bool any = false;
    if (auto reason = find_missing_table(db, missing, any); !reason.empty())
        return reason;
    if (!any)
        return not_a_collection();
    if (!missing.empty())
        return kanji::messages::tr("an Anki collection without the table {1}, which these tools read",
                                   {missing});
    if (auto reason = find_missing_column(db, needed[0], missing); !reason.empty())
        return reason;
    if (!missing.empty())
        return kanji::messages::tr("an Anki collection without the column {1}, which these tools read",
                                   {missing});

    statement s;
    if (auto reason = prepare(db, "select ver from col", s); !reason.empty())
        return reason;
    const int rc = sqlite3_step(s.get());
    if (rc == SQLITE_DONE || (rc == SQLITE_ROW && sqlite3_column_type(s.get(), 0) != SQLITE_INTEGER))
        return not_a_collection();
    if (rc != SQLITE_ROW)
        return failure(db);
    const sqlite3_int64 ver = sqlite3_column_int64(s.get(), 0);
    const std::string named = std::to_string(ver);
    if (ver < oldest_schema)
        return kanji::messages::tr("an Anki collection of schema {1}: these tools read schema {2} and later",
                                   {named, std::to_string(oldest_schema)});
    for (const needed_table& t : needed) {
        if (auto reason = find_missing_column(db, t, missing); !reason.empty())
            return reason;
        if (!missing.empty())
            return kanji::messages::tr(
                "an Anki collection of schema {1} without the column {2}, which these tools read",
                {named, missing});
    }
    if (ver > newest_schema)
        warnings.push_back(kanji::messages::tr(
            "an Anki collection of schema {1}, newer than these tools know: read as schema {2}, whose "
            "tables and columns it has",
            {named, std::to_string(newest_schema)}));
    schema = ver > INT32_MAX ? INT32_MAX : static_cast<int>(ver);
    return {};
}

std::string_view text_of(sqlite3_stmt* s, int column)
{
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, column));
    return text ? std::string_view(text, static_cast<std::size_t>(sqlite3_column_bytes(s, column)))
                : std::string_view();
}

// A column of Anki's that holds an integer, as Anki reads it; any other
// value (a text, a real), which Anki would not read either, as 0.
std::int64_t integer_of(sqlite3_stmt* s, int column)
{
    return sqlite3_column_type(s, column) == SQLITE_INTEGER ? sqlite3_column_int64(s, column) : 0;
}

// One row a card, a note's cards together (notes by their key, each one's
// cards through Anki's index on cards.nid), so that each note's fields are
// searched once and nothing but the table is kept. The cross join keeps
// notes the outer loop whatever indexes a file has, so that no sort ever
// holds the rows (SQLite indexes cards.nid for the query where the file
// lacks Anki's index). A note whose fields are longer than SQLite takes
// here ends the rows with SQLITE_TOOBIG, the next note after the last one
// read: it is passed over, and the rows go on after it.
std::string read_cards(sqlite3* db, const kanji_lookup& lookup, collection_progress& progress)
{
    statement cards;
    if (auto reason = prepare(db,
                              "select n.id, n.guid, n.flds, c.type, c.ivl from notes n cross join cards c "
                              "on c.nid = n.id where n.id > ?1 order by n.id",
                              cards);
        !reason.empty())
        return reason;
    statement next_note;
    std::vector<std::uint16_t> positions;
    std::uint64_t passed_over = 0;
    // The last note read or passed over; the rows go on after it.
    sqlite3_int64 last = INT64_MIN;
    bool any = false;
    for (;;) {
        sqlite3_reset(cards.get());
        if (sqlite3_bind_int64(cards.get(), 1, last) != SQLITE_OK)
            return failure(db);
        int rc;
        while ((rc = sqlite3_step(cards.get())) == SQLITE_ROW) {
            const sqlite3_int64 id = sqlite3_column_int64(cards.get(), 0);
            if (!any || id != last) {
                any = true;
                last = id;
                positions.clear();
                note_positions(lookup, text_of(cards.get(), 1), text_of(cards.get(), 2), positions);
            }
            if (positions.empty())
                continue;
            const kanji_progress card = card_progress(integer_of(cards.get(), 3), integer_of(cards.get(), 4));
            for (const std::uint16_t p : positions)
                take(progress.by_position[p], card);
        }
        if (rc == SQLITE_DONE)
            break;
        if ((sqlite3_errcode(db) & 0xFF) != SQLITE_TOOBIG)
            return failure(db);
        // The note too long to read: the first with a card after the last.
        if (!next_note) {
            if (auto reason = prepare(db,
                                      "select n.id from notes n where n.id > ?1 and exists (select 1 from "
                                      "cards c where c.nid = n.id) order by n.id limit 1",
                                      next_note);
                !reason.empty())
                return reason;
        }
        sqlite3_reset(next_note.get());
        if (sqlite3_bind_int64(next_note.get(), 1, last) != SQLITE_OK)
            return failure(db);
        if (sqlite3_step(next_note.get()) != SQLITE_ROW)
            return failure(db);
        last = sqlite3_column_int64(next_note.get(), 0);
        any = true;
        ++passed_over;
    }
    if (passed_over > 0)
        progress.warnings.push_back(kanji::messages::tr_n(
            "{1} note longer than {2} passed over: its kanji do not count",
            "{1} notes longer than {2} passed over: their kanji do not count", passed_over,
            {kanji::messages::number(passed_over), std::to_string(longest_value >> 20) + " MiB"}));
    return {};
}

} // namespace

std::string read_collection(const std::string& path, collection_progress& out,
                            const std::function<void()>& during_read)
{
    kanji_lookup lookup;
    if (auto reason = lookup.open(); !reason.empty())
        return reason;
    const files_seen before = look_at(path);
    collection_progress progress;
    {
        database db;
        if (auto reason = open_collection(path, before, db); !reason.empty())
            return reason;
        if (auto reason = check_layout(db.get(), progress.schema, progress.warnings); !reason.empty())
            return reason;
        progress.by_position.assign(kanji::table::kanji_count + 1, kanji_progress{});
        if (auto reason = read_cards(db.get(), lookup, progress); !reason.empty())
            return reason;
        if (during_read)
            during_read();
    }
    // Anki, started during the read, may have written to the main file
    // while it was read as immutable, or put its -wal beside it: what was
    // read may be torn.
    if (look_at(path) != before)
        return kanji::messages::tr(
            "the collection changed while it was being read: close Anki, then run again");
    out = std::move(progress);
    return {};
}

std::string read_collection(const std::string& path, collection_progress& out)
{
    return read_collection(path, out, {});
}

} // namespace kanji::collection
