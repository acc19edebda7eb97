#include "package/anki2.h"

#include <cstring>
#include <memory>

#include <sqlite3.h>

#include "package/sha1.h"

namespace kanji::package {

namespace {

// Anki's tables and indexes of schema 11, in pages of 1 KiB, which any
// SQLite reads: the database of a small deck is mostly its twelve tables'
// and indexes' first pages, 56 KiB in pages of 4 KiB against 22 KiB, and
// deflating them took a fifth of the fuzz target's time.
constexpr const char* schema = R"(
pragma page_size = 1024;
create table col (id integer primary key, crt integer not null, mod integer not null,
  scm integer not null, ver integer not null, dty integer not null, usn integer not null,
  ls integer not null, conf text not null, models text not null, decks text not null,
  dconf text not null, tags text not null);
create table notes (id integer primary key, guid text not null, mid integer not null,
  mod integer not null, usn integer not null, tags text not null, flds text not null,
  sfld integer not null, csum integer not null, flags integer not null, data text not null);
create table cards (id integer primary key, nid integer not null, did integer not null,
  ord integer not null, mod integer not null, usn integer not null, type integer not null,
  queue integer not null, due integer not null, ivl integer not null, factor integer not null,
  reps integer not null, lapses integer not null, left integer not null, odue integer not null,
  odid integer not null, flags integer not null, data text not null);
create table revlog (id integer primary key, cid integer not null, usn integer not null,
  ease integer not null, ivl integer not null, lastIvl integer not null, factor integer not null,
  time integer not null, type integer not null);
create table graves (usn integer not null, oid integer not null, type integer not null);
create index ix_notes_usn on notes (usn);
create index ix_cards_usn on cards (usn);
create index ix_revlog_usn on revlog (usn);
create index ix_cards_nid on cards (nid);
create index ix_cards_sched on cards (did, queue, due);
create index ix_revlog_cid on revlog (cid);
create index ix_notes_csum on notes (csum);
)";

// The parent deck's id within the package; Anki's importer matches decks by
// name and gives them ids of the learner's collection, but other clients
// keep the package's.
constexpr std::int64_t parent_deck_id = 1765432100201;

// A kanji's ids: twice its code point in milliseconds past 2023-11-14, the
// note's even and the card's odd; its writing card's odd too, in the 37
// minutes that all of Unicode spans after those. Clear of the package's
// fixed ids and before any package's day.
constexpr std::int64_t kanji_id_base = 1700000000000;
constexpr std::int64_t writing_id_offset = 2 * 0x110000;

// A text's deck id: the name's digest in 10^11 milliseconds from
// 2014-05-13, clear of the kanji's ids, Anki's default deck (1) and the
// parent deck.
constexpr std::int64_t text_deck_base = 1400000000000;
constexpr std::uint64_t text_deck_span = 100000000000;
static_assert(text_deck_base + static_cast<std::int64_t>(text_deck_span) <= kanji_id_base);
static_assert(kanji_id_base + 2 * writing_id_offset < parent_deck_id &&
              kanji_id_base + 2 * writing_id_offset < note_type_id);

std::string deck_json(std::int64_t id, std::string_view name, std::int64_t now)
{
    const std::string key = std::to_string(id);
    std::string out = "\"";
    out += key;
    out += "\":{\"id\":";
    out += key;
    out += ",\"mod\":";
    out += std::to_string(now);
    out += ",\"name\":";
    out += json_string(name);
    out += ",\"usn\":0,\"lrnToday\":[0,0],\"revToday\":[0,0],\"newToday\":[0,0],\"timeToday\":[0,0],"
           "\"collapsed\":false,\"browserCollapsed\":false,\"desc\":\"\",\"dyn\":0,\"conf\":1,"
           "\"extendNew\":0,\"extendRev\":0}";
    return out;
}

std::string decks_json(const std::string& deck, std::int64_t now)
{
    std::string out = "{";
    out += deck_json(1, "Default", now);
    if (deck != parent_deck) {
        out += ',';
        out += deck_json(parent_deck_id, parent_deck, now);
    }
    out += ',';
    out += deck_json(deck_id(deck), deck, now);
    out += '}';
    return out;
}

// Anki's default options (a learner's own options 1 are kept on import).
std::string dconf_json(std::int64_t now)
{
    return "{\"1\":{\"id\":1,\"mod\":" + std::to_string(now) +
           ",\"name\":\"Default\",\"usn\":0,\"maxTaken\":60,\"autoplay\":true,\"timer\":0,"
           "\"replayq\":true,\"dyn\":false,"
           "\"new\":{\"bury\":false,\"delays\":[1.0,10.0],\"initialFactor\":2500,\"ints\":[1,4,0],"
           "\"order\":1,\"perDay\":20},"
           "\"rev\":{\"bury\":false,\"ease4\":1.3,\"ivlFct\":1.0,\"maxIvl\":36500,\"perDay\":200,"
           "\"hardFactor\":1.2},"
           "\"lapse\":{\"delays\":[10.0],\"leechAction\":1,\"leechFails\":8,\"minInt\":1,\"mult\":0.0}}}";
}

std::string conf_json(std::size_t notes)
{
    return "{\"activeDecks\":[1],\"curDeck\":1,\"newSpread\":0,\"collapseTime\":1200,\"timeLim\":0,"
           "\"estTimes\":true,\"dueCounts\":true,\"curModel\":" +
           std::to_string(note_type_id) + ",\"nextPos\":" + std::to_string(notes + 1) +
           ",\"sortType\":\"noteFld\",\"sortBackwards\":false,\"addToCur\":true,\"schedVer\":2}";
}

struct db_closer {
    void operator()(sqlite3* db) const { sqlite3_close(db); }
};
struct statement_closer {
    void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};
using statement = std::unique_ptr<sqlite3_stmt, statement_closer>;

class writer {
public:
    std::string reason() const { return reason_; }

    bool open()
    {
        sqlite3* db = nullptr;
        const int rc = sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        db_.reset(db);
        return ok(rc, SQLITE_OK);
    }

    // Opens a database in memory holding a copy of bytes, a database file.
    bool open_copy(const std::string& bytes)
    {
        if (!open())
            return false;
        auto* copy = static_cast<unsigned char*>(sqlite3_malloc64(bytes.size()));
        if (copy == nullptr)
            return fail("SQLite: out of memory");
        std::memcpy(copy, bytes.data(), bytes.size());
        const auto size = static_cast<sqlite3_int64>(bytes.size());
        return ok(sqlite3_deserialize(db_.get(), "main", copy, size, size,
                                      SQLITE_DESERIALIZE_FREEONCLOSE | SQLITE_DESERIALIZE_RESIZEABLE),
                  SQLITE_OK);
    }

    bool exec(const char* sql)
    {
        return ok(sqlite3_exec(db_.get(), sql, nullptr, nullptr, nullptr), SQLITE_OK);
    }

    bool prepare(const char* sql, statement& s)
    {
        sqlite3_stmt* raw = nullptr;
        const int rc = sqlite3_prepare_v2(db_.get(), sql, -1, &raw, nullptr);
        s.reset(raw);
        return ok(rc, SQLITE_OK);
    }

    bool bind(sqlite3_stmt* s, int at, std::int64_t v) { return ok(sqlite3_bind_int64(s, at, v), SQLITE_OK); }
    bool bind(sqlite3_stmt* s, int at, std::string_view v)
    {
        return ok(sqlite3_bind_text(s, at, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT),
                  SQLITE_OK);
    }

    // Runs a bound statement once and makes it ready for the next.
    bool step(sqlite3_stmt* s)
    {
        return ok(sqlite3_step(s), SQLITE_DONE) && ok(sqlite3_reset(s), SQLITE_OK) &&
               ok(sqlite3_clear_bindings(s), SQLITE_OK);
    }

    bool serialize(std::string& out)
    {
        sqlite3_int64 size = 0;
        unsigned char* bytes = sqlite3_serialize(db_.get(), "main", &size, 0);
        if (bytes == nullptr)
            return fail("SQLite cannot give the database's bytes");
        out.assign(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(size));
        sqlite3_free(bytes);
        return true;
    }

private:
    bool ok(int rc, int expected)
    {
        if (rc == expected)
            return true;
        return fail(std::string("SQLite: ") + (db_ ? sqlite3_errmsg(db_.get()) : sqlite3_errstr(rc)));
    }
    bool fail(std::string reason)
    {
        if (reason_.empty())
            reason_ = std::move(reason);
        return false;
    }

    std::unique_ptr<sqlite3, db_closer> db_;
    std::string reason_;
};

// The checksum Anki keeps of a note's first field (HTML stripped; the
// kanji field holds none): the digest's first four bytes, big-endian.
std::int64_t field_checksum(std::string_view text)
{
    const auto d = sha1(text);
    return std::int64_t{d[0]} << 24 | std::int64_t{d[1]} << 16 | std::int64_t{d[2]} << 8 | d[3];
}

bool write_rows(writer& w, const collection_input& in)
{
    const std::int64_t deck = deck_id(in.deck);
    const std::int64_t now_ms = in.now * 1000;
    statement col;
    if (!w.prepare("insert into col values (1,?,?,?,11,0,0,0,?,?,?,?,'{}')", col))
        return false;
    // The collection was created at the day's start.
    const std::int64_t created = in.now - in.now % 86400;
    if (!w.bind(col.get(), 1, created) || !w.bind(col.get(), 2, now_ms) || !w.bind(col.get(), 3, now_ms) ||
        !w.bind(col.get(), 4, conf_json(in.notes.size())) || !w.bind(col.get(), 5, models_json()) ||
        !w.bind(col.get(), 6, decks_json(in.deck, in.now)) || !w.bind(col.get(), 7, dconf_json(in.now)) ||
        !w.step(col.get()))
        return false;

    statement note;
    statement card;
    if (!w.prepare("insert into notes values (?,?,?,?,0,?,?,?,?,0,'')", note) ||
        !w.prepare("insert into cards values (?,?,?,?,?,0,0,0,?,0,0,0,0,0,0,0,0,'')", card))
        return false;
    std::int64_t at = 0;
    for (const deck_note& n : in.notes) {
        std::string flds;
        for (const std::string& f : n.fields) {
            if (&f != &n.fields.front())
                flds += '\x1f';
            flds += f;
        }
        const std::string& sort = n.fields[kanji_field];
        const std::int64_t id = note_id(n.unicode);
        ++at;
        if (!w.bind(note.get(), 1, id) || !w.bind(note.get(), 2, n.guid) ||
            !w.bind(note.get(), 3, note_type_id) || !w.bind(note.get(), 4, in.now) ||
            !w.bind(note.get(), 5, " " + n.tags + " ") || !w.bind(note.get(), 6, flds) ||
            !w.bind(note.get(), 7, sort) || !w.bind(note.get(), 8, field_checksum(sort)) ||
            !w.step(note.get()))
            return false;
        // The writing card where its field is filled, as Anki makes it
        // from the template, due with the note's first.
        const auto add_card = [&](std::int64_t card_key, std::int64_t ord) {
            return w.bind(card.get(), 1, card_key) && w.bind(card.get(), 2, id) && w.bind(card.get(), 3, deck) &&
                   w.bind(card.get(), 4, ord) && w.bind(card.get(), 5, in.now) && w.bind(card.get(), 6, at) &&
                   w.step(card.get());
        };
        if (!add_card(card_id(n.unicode), 0) ||
            (!n.fields[writing_field].empty() && !add_card(writing_card_id(n.unicode), 1)))
            return false;
    }
    return true;
}

// The database file with Anki's tables and indexes and no rows, made once:
// making them took half a package's time. Empty where SQLite failed; the
// package then makes them itself and says why it failed.
const std::string& empty_collection()
{
    static const std::string bytes = [] {
        writer w;
        std::string out;
        if (!(w.open() && w.exec(schema) && w.serialize(out)))
            out.clear();
        return out;
    }();
    return bytes;
}

} // namespace

std::int64_t note_id(std::uint32_t unicode)
{
    return kanji_id_base + 2 * std::int64_t{unicode};
}

std::int64_t card_id(std::uint32_t unicode)
{
    return note_id(unicode) + 1;
}

std::int64_t writing_card_id(std::uint32_t unicode)
{
    return card_id(unicode) + writing_id_offset;
}

std::int64_t deck_id(std::string_view deck)
{
    if (deck == parent_deck)
        return parent_deck_id;
    const auto d = sha1(deck);
    std::uint64_t h = 0;
    for (int i = 0; i < 8; ++i)
        h = h << 8 | d[static_cast<std::size_t>(i)];
    return text_deck_base + static_cast<std::int64_t>(h % text_deck_span);
}

std::string collection_bytes(const collection_input& in, std::string& out)
{
    writer w;
    const std::string& empty = empty_collection();
    const bool opened = empty.empty() ? w.open() && w.exec(schema) : w.open_copy(empty);
    const bool written =
        opened && w.exec("begin") && write_rows(w, in) && w.exec("commit") && w.serialize(out);
    return written ? std::string() : w.reason();
}

} // namespace kanji::package
