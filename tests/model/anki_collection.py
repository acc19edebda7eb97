#!/usr/bin/env python3
"""Anki collections for the tests, made with Python's sqlite3 in Anki's own
layout, and a naive model of what they say the learner knows.

The layout follows Anki's source: the tables of its schema 11
(rslib/src/storage/schema11.sql), and for each later schema the steps of
its upgrades (rslib/src/storage/upgrades/): schema 14 adds the deck_config,
config and tags tables; schema 15 moves note types, their fields and
templates, and decks into tables of their own, and leaves col.models and
col.decks empty; 16 changes only what deck_config's blobs hold; 17 remakes
tags; 18 remakes graves without a rowid; 19 adds excess_reviews. Names in
the tables from 14 on collate with Anki's "unicase".

The model, written from Anki's card fields rather than from the reader:
cards.type 0 new, 1 learning, 2 review, 3 relearning; cards.ivl the interval
in days (negative, in seconds, in old learning steps); cards.queue -1
suspended, -2 and -3 buried, which say nothing of how far a card has come.
A kanji's state is the furthest of its cards': none, only new cards, some
card reviewed but none a review card, a review card under 21 days, some card
at 21 days or more. The project's notes (guid "kanjitools:...") hold their
kanji in the first field; any other note in all its fields, markup removed.

Run as a script: anki_collection.py OUT.anki2 SCHEMA EXPECTED.txt writes the
table's collection (every kanji of the table once, in one of the cases
below) and, in EXPECTED.txt, a line "position state interval" for each
table position, state one of absent fresh learning young mature."""

import os
import random
import re
import sqlite3
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
TABLE_FILE = os.path.join(HERE, "..", "data", "kanji_table.txt")

STATES = ["absent", "fresh", "learning", "young", "mature"]
MATURE = 21


def table_kanji():
    """The table's kanji, position 1 first."""
    kanji = []
    with open(TABLE_FILE, encoding="utf-8") as f:
        for line in f:
            kanji.extend(line.split(":", 1)[1].strip())
    assert len(kanji) == 1945, len(kanji)
    return kanji


SCHEMA_11 = """
create table col (id integer primary key, crt integer not null, mod integer not null, scm integer not null,
  ver integer not null, dty integer not null, usn integer not null, ls integer not null, conf text not null,
  models text not null, decks text not null, dconf text not null, tags text not null);
create table notes (id integer primary key, guid text not null, mid integer not null, mod integer not null,
  usn integer not null, tags text not null, flds text not null, sfld integer not null, csum integer not null,
  flags integer not null, data text not null);
create table cards (id integer primary key, nid integer not null, did integer not null, ord integer not null,
  mod integer not null, usn integer not null, type integer not null, queue integer not null,
  due integer not null, ivl integer not null, factor integer not null, reps integer not null,
  lapses integer not null, left integer not null, odue integer not null, odid integer not null,
  flags integer not null, data text not null);
create table revlog (id integer primary key, cid integer not null, usn integer not null, ease integer not null,
  ivl integer not null, lastIvl integer not null, factor integer not null, time integer not null,
  type integer not null);
create table graves (usn integer not null, oid integer not null, type integer not null);
create index ix_notes_usn on notes (usn);
create index ix_cards_usn on cards (usn);
create index ix_revlog_usn on revlog (usn);
create index ix_cards_nid on cards (nid);
create index ix_cards_sched on cards (did, queue, due);
create index ix_revlog_cid on revlog (cid);
create index ix_notes_csum on notes (csum);
"""

# Each later schema's step, by the schema it leads to.
UPGRADES = {
    14: """
create table deck_config (id integer primary key not null, name text not null collate unicase,
  mtime_secs integer not null, usn integer not null, config blob not null);
create table config (key text not null primary key, usn integer not null, mtime_secs integer not null,
  val blob not null) without rowid;
create table tags (tag text not null primary key collate unicase, usn integer not null) without rowid;
""",
    15: """
create table fields (ntid integer not null, ord integer not null, name text not null collate unicase,
  config blob not null, primary key (ntid, ord)) without rowid;
create unique index idx_fields_name_ntid on fields (name, ntid);
create table templates (ntid integer not null, ord integer not null, name text not null collate unicase,
  mtime_secs integer not null, usn integer not null, config blob not null, primary key (ntid, ord)) without rowid;
create unique index idx_templates_name_ntid on templates (name, ntid);
create index idx_templates_usn on templates (usn);
create table notetypes (id integer not null primary key, name text not null collate unicase,
  mtime_secs integer not null, usn integer not null, config blob not null);
create unique index idx_notetypes_name on notetypes (name);
create index idx_notetypes_usn on notetypes (usn);
create table decks (id integer primary key not null, name text not null collate unicase,
  mtime_secs integer not null, usn integer not null, common blob not null, kind blob not null);
create unique index idx_decks_name on decks (name);
create index idx_notes_mid on notes (mid);
create index idx_cards_odid on cards (odid) where odid != 0;
""",
    17: """
drop table tags;
create table tags (id integer primary key not null, name text not null collate unicase, usn integer not null,
  config blob not null);
""",
    18: """
alter table graves rename to graves_old;
create table graves (oid integer not null, type integer not null, usn integer not null,
  primary key (oid, type)) without rowid;
insert or ignore into graves (oid, type, usn) select oid, type, usn from graves_old;
drop table graves_old;
create index idx_graves_pending on graves (usn);
""",
    19: """
create table excess_reviews (deck_id integer primary key, reviews integer not null);
""",
}

OWN_TYPE = 1765432100001
OTHER_TYPE = 1342697561419


def unicase(a, b):
    a, b = a.casefold(), b.casefold()
    return (a > b) - (a < b)


class Collection:
    """A collection being made: notes, each with its cards as (type, queue, ivl)."""

    def __init__(self, path, schema, journal="delete", page_size=4096):
        self.db = sqlite3.connect(path)
        self.db.create_collation("unicase", unicase)
        self.db.execute("pragma page_size=%d" % page_size)
        self.db.execute("pragma journal_mode=%s" % journal)
        self.db.execute("pragma synchronous=off")
        self.db.executescript(SCHEMA_11)
        for step, sql in UPGRADES.items():
            if step <= schema:
                self.db.executescript(sql)
        models = '{"%d": {"name": "Kandzsi"}, "%d": {"name": "Alap"}}' % (OWN_TYPE, OTHER_TYPE)
        if schema >= 15:
            self.db.execute("insert into notetypes values (?, 'Kandzsi', 0, 0, x'')", (OWN_TYPE,))
            self.db.execute("insert into notetypes values (?, 'Alap', 0, 0, x'')", (OTHER_TYPE,))
            self.db.execute("insert into fields values (?, 0, 'Kandzsi', x'')", (OWN_TYPE,))
            self.db.execute("insert into fields values (?, 0, 'Eleje', x'')", (OTHER_TYPE,))
            self.db.execute("insert into fields values (?, 1, 'Hátoldal', x'')", (OTHER_TYPE,))
            self.db.execute("insert into decks values (1, 'Alapértelmezett', 0, 0, x'', x'')")
            self.db.execute("insert into decks values (2, 'Kandzsi::story', 0, 0, x'', x'')")
            models = "{}"
        self.db.execute("insert into col values (1, 0, 0, 0, ?, 0, 0, 0, '{}', ?, '{}', '{}', '{}')", (schema, models))
        self.next_note = 1500000000000
        self.next_card = 1600000000000

    def note(self, guid, fields, cards, mid=None):
        self.next_note += 1
        nid = self.next_note
        if mid is None:
            mid = OWN_TYPE if guid.startswith("kanjitools:") else OTHER_TYPE
        self.db.execute("insert into notes values (?, ?, ?, 0, 0, '', ?, '', 0, 0, '')",
                        (nid, guid, mid, "\x1f".join(fields)))
        for ord_, (ctype, queue, ivl) in enumerate(cards):
            self.next_card += 1
            self.db.execute("insert into cards values (?, ?, 2, ?, 0, 0, ?, ?, 0, ?, 2500, 0, 0, 0, 0, 0, 0, '')",
                            (self.next_card, nid, ord_, ctype, queue, ivl))
        return nid

    def close(self):
        self.db.commit()
        self.db.close()


def collection_bytes(schema, notes=(), journal="delete", page_size=4096, after=""):
    """The bytes of a collection of the schema that holds notes, each
    (guid, fields, cards); in WAL mode with journal="wal", as Anki leaves
    its collection once closed; the SQL of after run last, for a collection
    that is not as Anki makes it."""
    with tempfile.TemporaryDirectory() as d:
        path = os.path.join(d, "collection.anki2")
        c = Collection(path, schema, journal, page_size)
        for guid, fields, cards in notes:
            c.note(guid, fields, cards)
        c.db.executescript(after)
        c.close()
        assert os.listdir(d) == ["collection.anki2"]
        with open(path, "rb") as f:
            return f.read()


def counted_text(guid, flds):
    """The text of a note whose kanji count: the project's notes' first
    field, any other note's fields, each with its markup removed."""
    fields = flds.split("\x1f")
    if guid.startswith("kanjitools:"):
        fields = fields[:1]
    return "".join(re.sub("<[^>]*>", "", f) for f in fields)


def card_cases(cards):
    """A kanji's (state, interval) from the (type, queue, ivl) of its cards."""
    if not cards:
        return "absent", 0
    reviewed = [(t, ivl) for t, _queue, ivl in cards if t in (1, 2, 3)]
    if not reviewed:
        return "fresh", 0
    interval = max(max(ivl, 0) for _t, ivl in reviewed)
    if interval >= MATURE:
        return "mature", interval
    if any(t == 2 for t, _ivl in reviewed):
        return "young", interval
    return "learning", interval


def model_progress(db_path, kanji):
    """(state, interval) for each position 1 to 1945, read from the file
    with Python's sqlite3 and judged by the model's rules."""
    db = sqlite3.connect("file:%s?mode=ro" % db_path, uri=True)
    cards_of = {}
    for guid, flds, ctype, queue, ivl in db.execute(
            "select n.guid, n.flds, c.type, c.queue, c.ivl from notes n join cards c on c.nid = n.id"):
        for ch in set(counted_text(guid, flds)):
            cards_of.setdefault(ch, []).append((ctype, queue, ivl))
    db.close()
    return [card_cases(cards_of.get(k, [])) for k in kanji]


# Every kind of card: (type, queue, ivl).
NEW = (0, 0, 0)
NEW_SUSPENDED = (0, -1, 0)
LEARNING = (1, 1, 0)
LEARNING_OLD_STEPS = (1, 1, -600)
RELEARNING = (3, 1, 5)
RELEARNING_MATURE = (3, 3, 30)
REVIEW = lambda ivl, queue=2: (2, queue, ivl)


def project_note(kanji, cards):
    """A note of the project's type that teaches kanji."""
    return ("kanjitools:%04X" % ord(kanji), [kanji, "jelentés", "", "", "<b>%s</b>三" % kanji], cards)


# The notes of the files below: 人 and 二 reviewed 30 days ago, 一 new.
FILE_NOTES = [project_note("人", [REVIEW(30)]), project_note("一", [NEW]), project_note("二", [REVIEW(30)])]
NI_NOTE = "(select id from notes where guid = 'kanjitools:4E8C')"

# Collections of every schema read and of the odd kinds: name -> (schema,
# journal, SQL run last).
FILES = {
    "schema 11": (11, "delete", ""),
    "schema 15": (15, "delete", ""),
    "schema 18": (18, "delete", ""),
    "schema 19": (19, "delete", ""),
    "schema 19 without cards.ivl": (19, "delete", "alter table cards drop column ivl;"),
    "WAL mode": (18, "wal", ""),
    "a trigger": (18, "delete", "create trigger forget after update on cards begin delete from notes; end;"),
    "a view in place of cards": (18, "delete", "alter table cards rename to cards_kept;"
                                               "create view cards as select * from cards_kept;"),
    "a 40 MB field": (18, "delete", "update notes set flds = flds || char(31) || hex(zeroblob(20000000)) "
                                    "where id = %s;" % NI_NOTE),
    "a text interval": (18, "delete", "update cards set ivl = '30 days' where nid = %s;" % NI_NOTE),
}


def file_bytes(name, page_size=4096):
    schema, journal, after = FILES[name]
    return collection_bytes(schema, FILE_NOTES, journal, page_size, after)


def make_table_collection(path, schema, seed=11):
    """Every kanji of the table once, in one of the cases, with notes of the
    project's type and of another type; returns the model's progress."""
    kanji = table_kanji()
    rng = random.Random(seed)
    c = Collection(path, schema)
    distinct = list(dict.fromkeys(kanji))
    filler = "".join(distinct[:50])

    def own(k, cards):
        # The other fields quote other kanji, which the note does not teach.
        sentence = "<b>%s</b>%s" % (k, "".join(rng.sample(filler, 3)))
        c.note("kanjitools:%04X" % ord(k), [k, "jelentés", "ON", "kun", sentence, "5", "1", "4", "100"], cards)

    def other(fields, cards):
        c.note("x%d" % rng.randrange(10**9), fields, cards)

    own_cases = [
        [NEW], [NEW_SUSPENDED], [LEARNING], [LEARNING_OLD_STEPS], [RELEARNING], [RELEARNING_MATURE],
        [REVIEW(1)], [REVIEW(20)], [REVIEW(21)], [REVIEW(22)], [REVIEW(400)],
        [REVIEW(20, -1)], [REVIEW(21, -2)], [REVIEW(3, -3)], [NEW, REVIEW(9)], [LEARNING, REVIEW(25)],
    ]
    pending = []  # kanji for the other type's notes, several a note
    for k in distinct:
        case = rng.randrange(len(own_cases) + 4)
        if case < len(own_cases):
            own(k, own_cases[case])
        elif case == len(own_cases):
            pass  # absent
        elif case == len(own_cases) + 1:
            # Only in markup, or in a note without cards: still absent.
            other(['<img src="%s.png">' % k, "<span title='%s'></span>" % k], [REVIEW(30)])
            c.note("x%d" % rng.randrange(10**9), [k, ""], [])
        else:
            pending.append(k)
            if len(pending) == 3:
                a, b, d = pending
                pending = []
                cards = rng.choice([[NEW], [REVIEW(21), NEW], [LEARNING], [REVIEW(rng.randrange(1, 60), -1)]])
                other(["<div>%s</div>%s[よみ]" % (a, b), "a < b &nbsp; %s" % d], cards)
    for k in pending:
        other([k], [REVIEW(2)])
    c.close()
    return model_progress(path, kanji)


def main(argv):
    out, schema, expected = argv[1], int(argv[2]), argv[3]
    progress = make_table_collection(out, schema)
    with open(expected, "w", encoding="ascii") as f:
        for position, (state, interval) in enumerate(progress, 1):
            f.write("%d %s %d\n" % (position, state, interval))


if __name__ == "__main__":
    main(sys.argv)
