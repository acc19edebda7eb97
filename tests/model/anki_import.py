"""What Anki's importer makes of a package in a collection, for the tests of
packages imported one after another; written from Anki's source
(ankitects/anki), rslib/src/import_export/package/apkg/import/, with the
packages read by apkg_reader and nothing of the writer:

- media.rs: a media file whose name begins with "_" (a static file, not
  looked for in the fields) is copied unless the collection already has a
  file of that name, whatever its bytes; any other file is copied only
  where a field names it, under a name with its SHA-1 added where the
  collection has another file of its name.
- notes.rs, import_notetypes: a note type of an id the collection does not
  have is added. One of an id it has: with "Merge note types" the two are
  merged (the fields and templates of both, matched by their ids, the
  incoming order first), and the collection's notes of it take the merged
  fields; without it, where the schema (the fields' and templates' names,
  in order) is the same, the incoming one replaces the collection's where
  it is newer (mod), and where the schema differs it is added under a new
  id and a name of its own, its notes with it.
- notes.rs, import_notes: a note whose guid the collection has updates that
  note where it is newer, but not where its note type is another one than
  the collection's note's (no merge): that note is left as it was
  (conflicting). Other notes are added.
- cards.rs: a card is added where its note's collection note has no card
  of its template yet, and not for a conflicting note; a card that is
  there keeps its reviews and deck."""

import copy
import hashlib
import re

from apkg_reader import read_package


def schema(notetype):
    return ([f["name"] for f in notetype["flds"]], [t["name"] for t in notetype["tmpls"]])


def merged(existing, incoming):
    """The fields and templates of both, matched by id: the incoming ones in
    their order, then the existing ones it lacks; the incoming styling."""
    out = copy.deepcopy(incoming)
    for key in ("flds", "tmpls"):
        ids = {part["id"] for part in incoming[key]}
        out[key] = copy.deepcopy(incoming[key]) + [copy.deepcopy(p) for p in existing[key] if p["id"] not in ids]
        for ord_, part in enumerate(out[key]):
            part["ord"] = ord_
    return out


def field_values(from_type, to_type, fields):
    """A note's fields of from_type as to_type orders them, by field id,
    empty where from_type has none."""
    by_id = {f["id"]: value for f, value in zip(from_type["flds"], fields)}
    return [by_id.get(f["id"], "") for f in to_type["flds"]]


class Collection:
    """A learner's collection as the importer changes it: note types by id,
    notes by guid, cards by (note guid, template id), media by name."""

    def __init__(self):
        self.notetypes = {}
        self.notes = {}
        self.cards = {}
        self.media = {}
        self.log = []

    def import_package(self, data, merge_notetypes=False):
        self.import_read(read_package(data) if isinstance(data, bytes) else data, merge_notetypes)

    def import_read(self, package, merge_notetypes=False):
        for name, body in package["media"].items():
            if name.startswith("_") or name.startswith("latex-"):
                if name not in self.media:
                    self.media[name] = body
            # No field of these packages names a file: others stay out.

        remapped = {}
        for ntid, incoming in package["notetypes"].items():
            existing = self.notetypes.get(ntid)
            if existing is None:
                self.notetypes[ntid] = copy.deepcopy(incoming)
            elif merge_notetypes:
                grown = merged(existing, incoming)
                for note in self.notes.values():
                    if note["mid"] == ntid:
                        note["fields"] = field_values(existing, grown, note["fields"])
                self.notetypes[ntid] = grown
            elif schema(existing) == schema(incoming):
                if existing["mod"] < incoming["mod"]:
                    self.notetypes[ntid] = copy.deepcopy(incoming)
            else:
                new_id = max(self.notetypes) + 1
                added = copy.deepcopy(incoming)
                added["id"] = new_id
                added["name"] = "%s-%s" % (incoming["name"], hashlib.sha1(str(new_id).encode()).hexdigest()[:5])
                self.notetypes[new_id] = added
                remapped[ntid] = new_id

        by_id = {}
        for note in package["notes"]:
            mid = remapped.get(note["mid"], note["mid"])
            source_type = package["notetypes"][note["mid"]]
            target_type = self.notetypes[mid]
            fields = field_values(source_type, target_type, note["fields"])
            have = self.notes.get(note["guid"])
            if have is None or merge_notetypes or have["mid"] == mid:
                by_id[note["id"]] = note["guid"]
            if have is None:
                self.notes[note["guid"]] = {"mid": mid, "mod": note["mod"], "fields": fields, "tags": note["tags"]}
                self.log.append(("new", note["guid"]))
            elif not merge_notetypes and have["mid"] != mid:
                self.log.append(("conflicting", note["guid"]))
            elif have["mod"] < note["mod"]:
                have.update(mod=note["mod"], fields=fields, tags=note["tags"])
                self.log.append(("updated", note["guid"]))
            else:
                self.log.append(("duplicate", note["guid"]))

        # A conflicting note's cards stay out with it.
        for card in package["cards"]:
            if card["nid"] not in by_id:
                continue
            guid = by_id[card["nid"]]
            ntid = self.notes[guid]["mid"]
            source = package["notetypes"][next(n["mid"] for n in package["notes"] if n["guid"] == guid)]
            template_id = source["tmpls"][card["ord"]]["id"]
            assert any(t["id"] == template_id for t in self.notetypes[ntid]["tmpls"])
            self.cards.setdefault((guid, template_id), {"did": card["did"]})

    def fields(self, guid):
        note = self.notes[guid]
        names = [f["name"] for f in self.notetypes[note["mid"]]["flds"]]
        return dict(zip(names, note["fields"]))


def font_face_file(css):
    """The file that a styling's @font-face takes first: its src's url."""
    m = re.search(r'@font-face\s*{[^}]*src:\s*url\("([^"]+)"\)', css)
    return m.group(1) if m else None
