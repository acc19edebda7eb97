"""A reader of Anki's package (.apkg) by the rules of Anki's own importer,
for the tests of the deck; written from Anki's source (ankitects/anki), file
by file, with Python's zipfile and sqlite3 and nothing of the writer:

- rslib/src/import_export/package/meta.rs: without a "meta" member the
  package is the legacy one, its collection "collection.anki2" (or
  "collection.anki21" where that exists), not zstd-compressed, its "media"
  member a JSON map of names.
- rslib/src/storage/schema11.sql: the tables col, notes, cards, revlog and
  graves with their columns, in order, and one col row.
- rslib/src/notetype/schema11.rs: every note type key that has no serde
  default (id, name, type, mod, usn, sortf, did, tmpls, flds, css); a
  field's name, ord, sticky, rtl, font and size; a template's name, ord and
  qfmt.
- rslib/src/decks/schema11.rs: a normal deck's id, name, usn, the four
  *Today pairs, collapsed, dyn and conf.
- rslib/src/deckconfig/schema11.rs: a deck option group's keys without a
  default, and those of its new, rev and lapse parts.
- rslib/src/notes/mod.rs: a note has as many fields as its note type; the
  sort field is the sort field's text without HTML, the checksum the first
  four bytes of the SHA-1 of the first field without HTML, big-endian.
- rslib/src/import_export/package/apkg/import/notes.rs: notes are matched
  by guid, so guids are unique.
- rslib/src/import_export/gather.rs: no note or card id lies past tomorrow
  (ids are milliseconds); the decks of the cards and their parents are
  imported, with the options their conf names.
- Anki's templates: each {{Field}}, {{#Field}}, {{^Field}}, {{/Field}} and
  {{filter:Field}} names a field of the note type, or a special one
  (FrontSide)."""

import hashlib
import io
import json
import re
import sqlite3
import tempfile
import time
import zipfile

COLUMNS = {
    "col": ["id", "crt", "mod", "scm", "ver", "dty", "usn", "ls", "conf", "models", "decks", "dconf", "tags"],
    "notes": ["id", "guid", "mid", "mod", "usn", "tags", "flds", "sfld", "csum", "flags", "data"],
    "cards": ["id", "nid", "did", "ord", "mod", "usn", "type", "queue", "due", "ivl", "factor", "reps", "lapses",
              "left", "odue", "odid", "flags", "data"],
    "revlog": ["id", "cid", "usn", "ease", "ivl", "lastIvl", "factor", "time", "type"],
    "graves": ["usn", "oid", "type"],
}
NOTETYPE_KEYS = ["id", "name", "type", "mod", "usn", "sortf", "did", "tmpls", "flds", "css"]
FIELD_KEYS = ["name", "ord", "sticky", "rtl", "font", "size"]
TEMPLATE_KEYS = ["name", "ord", "qfmt"]
DECK_KEYS = ["id", "name", "usn", "lrnToday", "revToday", "newToday", "timeToday", "collapsed", "dyn", "conf"]
DCONF_KEYS = ["id", "mod", "name", "usn", "maxTaken", "autoplay", "timer", "new", "rev", "lapse"]
DCONF_PART_KEYS = {
    "new": ["delays", "initialFactor", "ints", "order", "perDay"],
    "rev": ["ease4", "ivlFct", "maxIvl", "perDay"],
    "lapse": ["delays", "leechAction", "leechFails", "minInt", "mult"],
}
SPECIAL_FIELDS = {"FrontSide", "Tags", "Type", "Deck", "Subdeck", "Card", "CardFlag"}


class PackageError(Exception):
    pass


def require(ok, message):
    if not ok:
        raise PackageError(message)


def strip_html(text):
    """Anki's strip_html for text without media: tags dropped, entities
    decoded."""
    import html
    return html.unescape(re.sub(r"<[^>]*>", "", text))


def field_checksum(text):
    return int.from_bytes(hashlib.sha1(strip_html(text).encode("utf-8")).digest()[:4], "big")


def template_fields(template):
    """The fields a template names: {{F}}, {{#F}}, {{^F}}, {{/F}}, and with
    filters {{furigana:F}}, the field after the last colon (rslib's
    template.rs)."""
    return {name.rpartition(":")[2].strip() for name in re.findall(r"{{[#^/]?([^}#^/][^}]*)}}", template)}


def read_package(data):
    """Returns a dict: notetypes (by id), decks (by id), notes (a list of
    dicts with guid, mid, mod, tags (a list), fields (a list), sfld, csum),
    cards (a list of dicts), media (each file's bytes by its name); raises PackageError where Anki's importer would
    refuse the package or read it otherwise than meant."""
    archive = zipfile.ZipFile(io.BytesIO(data))
    names = archive.namelist()
    require(archive.testzip() is None, "a member whose CRC does not match")
    require("meta" not in names, "a meta member: not the legacy package")
    require("collection.anki21" not in names, "collection.anki21 would be read in place of collection.anki2")
    require("collection.anki2" in names, "no collection.anki2")
    media = json.loads(archive.read("media").decode("utf-8"))
    require(isinstance(media, dict), "the media map is not a JSON object")

    with tempfile.NamedTemporaryFile(suffix=".anki2") as f:
        f.write(archive.read("collection.anki2"))
        f.flush()
        db = sqlite3.connect(f.name)
        try:
            package = read_collection(db)
        finally:
            db.close()
    # The media files by their names in the map.
    for member in media:
        require(member in names, "the media map names a member %r that is not there" % member)
    package["media"] = {name: archive.read(member) for member, name in media.items()}
    return package


def read_collection(db):
    require(db.execute("pragma integrity_check").fetchone()[0] == "ok", "the database is damaged")
    for table, columns in COLUMNS.items():
        got = [row[1] for row in db.execute("pragma table_info(%s)" % table)]
        require(got == columns, "table %s has the columns %r, not %r" % (table, got, columns))
    rows = db.execute("select * from col").fetchall()
    require(len(rows) == 1, "%d col rows" % len(rows))
    col = dict(zip(COLUMNS["col"], rows[0]))
    require(col["ver"] == 11, "schema version %r" % col["ver"])
    conf = json.loads(col["conf"])
    require(isinstance(conf, dict), "conf is not an object")

    notetypes = {int(k): v for k, v in json.loads(col["models"]).items()}
    for ntid, nt in notetypes.items():
        for key in NOTETYPE_KEYS:
            require(key in nt, "note type %d lacks %r" % (ntid, key))
        require(nt["id"] == ntid, "note type %d filed under another id" % ntid)
        require(nt["type"] == 0, "not a standard note type")
        names = []
        for i, fld in enumerate(nt["flds"]):
            for key in FIELD_KEYS:
                require(key in fld, "field %d lacks %r" % (i, key))
            require(fld["ord"] == i, "field %r has ord %r at index %d" % (fld["name"], fld["ord"], i))
            names.append(fld["name"])
        require(len(set(names)) == len(names), "two fields of one name")
        require(0 <= nt["sortf"] < len(names), "sortf outside the fields")
        for i, tmpl in enumerate(nt["tmpls"]):
            for key in TEMPLATE_KEYS:
                require(key in tmpl, "template %d lacks %r" % (i, key))
            require(tmpl["ord"] == i, "template %r has ord %r at index %d" % (tmpl["name"], tmpl["ord"], i))
            for side in ("qfmt", "afmt"):
                for name in template_fields(tmpl.get(side, "")):
                    require(name in names or name in SPECIAL_FIELDS,
                            "template %r's %s names no field: {{%s}}" % (tmpl["name"], side, name))

    decks = {int(k): v for k, v in json.loads(col["decks"]).items()}
    for did, deck in decks.items():
        for key in DECK_KEYS:
            require(key in deck, "deck %d lacks %r" % (did, key))
        require(deck["id"] == did, "deck %d filed under another id" % did)
    dconf = {int(k): v for k, v in json.loads(col["dconf"]).items()}
    for deck in decks.values():
        require(deck["conf"] in dconf, "deck %r's options %r are not in dconf" % (deck["name"], deck["conf"]))
    for cid, c in dconf.items():
        for key in DCONF_KEYS:
            require(key in c, "options %d lack %r" % (cid, key))
        for part, keys in DCONF_PART_KEYS.items():
            for key in keys:
                require(key in c[part], "options %d's %s lacks %r" % (cid, part, key))

    notes = []
    for row in db.execute("select * from notes order by id"):
        n = dict(zip(COLUMNS["notes"], row))
        require(n["mid"] in notetypes, "note of an unknown note type")
        nt = notetypes[n["mid"]]
        fields = n["flds"].split("\x1f")
        require(len(fields) == len(nt["flds"]), "a note of %d fields, its type has %d" % (len(fields), len(nt["flds"])))
        require(n["sfld"] == strip_html(fields[nt["sortf"]]), "sort field %r of %r" % (n["sfld"], fields))
        require(n["csum"] == field_checksum(fields[0]), "checksum %r of %r" % (n["csum"], fields[0]))
        require(not any(c < " " and c not in "\t\n" for c in n["flds"].replace("\x1f", "")),
                "a control character Anki would drop")
        require(n["tags"] == "" or (n["tags"].startswith(" ") and n["tags"].endswith(" ")),
                "tags not padded with spaces: %r" % n["tags"])
        require(1e9 < n["mod"] < 1e10, "mod %r is not in seconds" % n["mod"])
        n["fields"] = fields
        n["tags"] = n["tags"].split()
        notes.append(n)
    guids = [n["guid"] for n in notes]
    require(len(set(guids)) == len(guids), "two notes of one guid")

    cards = [dict(zip(COLUMNS["cards"], row)) for row in db.execute("select * from cards order by due")]
    tomorrow = (time.time() + 86400) * 1000
    require(all(0 < x["id"] <= tomorrow for x in notes + cards), "an id past tomorrow, or not positive")
    by_note = {}
    for c in cards:
        by_note.setdefault(c["nid"], []).append(c)
        require(c["did"] in decks, "a card in an unknown deck")
        require(c["queue"] == 0 and c["type"] == 0, "a card that is not new")
        ntid = next(n["mid"] for n in notes if n["id"] == c["nid"])
        require(0 <= c["ord"] < len(notetypes[ntid]["tmpls"]), "a card of no template")
    require(sorted(by_note) == sorted(n["id"] for n in notes), "notes without a card, or cards without a note")
    require(all(len({c["ord"] for c in v}) == len(v) for v in by_note.values()), "a note with two cards of one template")
    return {"notetypes": notetypes, "decks": decks, "notes": notes, "cards": cards, "col": col}


def notes_by_kanji(package):
    """Each note's fields by name, in the cards' order (their due)."""
    order = {c["nid"]: c["due"] for c in package["cards"]}
    out = []
    for n in sorted(package["notes"], key=lambda n: order[n["id"]]):
        names = [f["name"] for f in package["notetypes"][n["mid"]]["flds"]]
        out.append(dict(zip(names, n["fields"]), guid=n["guid"], tags=n["tags"]))
    return out
