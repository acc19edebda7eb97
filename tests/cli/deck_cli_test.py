#!/usr/bin/env python3
"""Command-line tests of Anki's package that kanjicards (an output ending in
.apkg) and kanjistudy (NAME.apkg beside the text) write: read back by the
reader of tests/model, written from Anki's importer; each field against the
dictionary's bytes, Python's own decoding of KANJIDIC, and the cards file."""

import os
import shutil
import sys

import cli_test
from cli_test import Case, list_bytes
from cards_cli_test import RECORDS, dictionary, sjs

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "model"))
from anki_import import Collection, font_face_file  # noqa: E402
from anki_reader import read_anki_file  # noqa: E402
from apkg_reader import notes_by_kanji, read_package  # noqa: E402
from font_cmap import characters, version  # noqa: E402
import gzip  # noqa: E402
import copy  # noqa: E402
import re  # noqa: E402

KANJIDIC = "/usr/share/edict/kanjidic"
# KANJIDIC's school grades as a Hungarian reader reads them on the card.
GRADE_WORDS = {**{str(g): f"általános iskola {g}. osztály" for g in range(1, 7)}, "8": "alsó középiskola",
               "9": "névkandzsi", "10": "névkandzsi"}
FIELDS = ["Kandzsi", "Jelentés", "On-olvasat", "Kun-olvasat", "Mondat", "Vonásszám", "Évfolyam", "JLPT",
          "Gyakoriság"]


def kanjidic_facts(char):
    """The readings and facts of a kanji as the deck shows them, from
    KANJIDIC decoded by Python: on and kun joined by "、", okurigana in
    parentheses; S G J F the first of each."""
    with open(KANJIDIC, "rb") as f:
        for raw in f:
            line = raw.decode("euc_jp").rstrip("\n")
            if not line.startswith(char + " "):
                continue
            on, kun, facts = [], [], {}
            for token in line.split(" ")[2:]:
                if token in ("T1", "T2") or token.startswith("{"):
                    break
                letter, digits = token[:1], token[1:]
                if letter in "SGJF" and digits.isdigit():
                    facts.setdefault(letter, digits)
                    continue
                head = token.lstrip("-")[:1]
                if "ァ" <= head <= "ヶ":
                    on.append(token)
                elif "ぁ" <= head <= "ゖ":
                    base, dot, okuri = token.partition(".")
                    kun.append(base + ("(" + okuri + ")" if dot else ""))
            return "、".join(on), "、".join(kun), facts
    raise AssertionError("no KANJIDIC line for " + char)


class DeckCase(Case):
    def cards(self, *args):
        rc, out, err = self.run_program(cli_test.OPTS.cards, *args)
        if cli_test.OPTS.windows:
            # The build tree's program has no extract of KANJIDIC beside it,
            # as the archive's has (test_fields runs one that has).
            err = b"".join(line for line in err.splitlines(keepends=True)
                           if not line.endswith(b": no KANJIDIC; the readings are kanji.hun's romanized lines\n"))
        return rc, out, err

    def study(self, *args):
        return self.run_program(cli_test.OPTS.study, *args)

    def package(self, name):
        return read_package(self.get(name))

    def has_kanjidic(self, program):
        if cli_test.OPTS.windows:
            return os.path.exists(os.path.join(os.path.dirname(program), "kanjidic"))
        if not os.path.exists(KANJIDIC) and os.environ.get("CI"):
            self.fail("KANJIDIC is not installed: apt-get install kanjidic")
        return os.path.exists(KANJIDIC)


class DeckCli(DeckCase):
    def test_fields(self):
        """The meaning as the cards' third line has it (accents, markup
        escaped, cut at a CR), readings in kana and the facts from KANJIDIC
        (or the romanized lines without it), the sentence as the cards'
        fourth line, 暦 once; the tags and the deck named after the list."""
        self.put("kanji.hun", dictionary(RECORDS))
        # As kanjiprep writes a text: full-width ASCII, which the sentence
        # gives back as ASCII.
        text = "『日本』の＜暦＞と＂本＂。\n次の行"
        self.put("story.sjs", sjs(text))
        self.put("story.lst", list_bytes([5, 25, 480, 1534, 5]))
        self.assertEqual(self.cards("story.lst", "story.txt", "story.sjs"), (0, b"", cli_test.no_mecab_warning()))
        program = cli_test.OPTS.cards
        if cli_test.OPTS.windows:
            # As the archive holds it: the extract of KANJIDIC beside the
            # program, so that its notes are those KANJIDIC gives on Linux,
            # and the stroke-order font that the build put beside it.
            extract = os.path.join(cli_test.build_root(program), "dictionary", "kanjidic")
            if os.path.exists(extract):
                os.makedirs(self.path("prog"))
                shutil.copy(program, self.path("prog"))
                shutil.copy(extract, self.path("prog"))
                font = os.path.join(os.path.dirname(program), "kanji-strokes.ttf.gz")
                if os.path.exists(font):
                    shutil.copy(font, self.path("prog"))
                program = os.path.join(self.path("prog"), os.path.basename(program))
        rc, out, err = self.run_program(program, "story.lst", "story.apkg", "story.sjs")
        with_kanjidic = self.has_kanjidic(program)
        self.assertEqual((rc, out), (0, b""))
        self.assertTrue(err.endswith(cli_test.no_mecab_warning()), err)
        err = err[:-len(cli_test.no_mecab_warning())]
        if with_kanjidic:
            self.assertEqual(err, b"")
        else:
            self.assertTrue(err.endswith(b": no KANJIDIC; the readings are kanji.hun's romanized lines\n"), err)
        package = self.package("story.apkg")
        self.assertEqual({d["name"] for d in package["decks"].values()}, {"Default", "Kandzsi", "Kandzsi::story"})
        notes = notes_by_kanji(package)
        _, cards = read_anki_file(self.get("story.txt"))
        self.assertEqual([n["Kandzsi"] for n in notes], [c[0] for c in cards])
        self.assertEqual([n["Kandzsi"] for n in notes], ["日", "本", "暦"])
        self.assertEqual(notes[0]["Jelentés"], "nap, &lt;Japán&gt; &amp; &quot;ős&quot; „idézet” vége")
        self.assertEqual(notes[2]["Jelentés"], "naptár, kalendárium")
        for note, card in zip(notes, cards):
            back = card[1].split("<br>")
            self.assertEqual(note["Jelentés"], back[2])
            self.assertEqual(note["Mondat"], back[3])
            if with_kanjidic:
                on, kun, facts = kanjidic_facts(note["Kandzsi"])
                self.assertEqual((note["On-olvasat"], note["Kun-olvasat"]), (on, kun))
                expected = [facts.get(k, "") for k in "SGJF"]
                expected[1] = GRADE_WORDS.get(expected[1], expected[1])
                self.assertEqual([note[k] for k in FIELDS[5:]], expected)
                tags = ["kandzsi", "story"] + ["évfolyam_" + facts["G"]] * ("G" in facts) + \
                       ["JLPT_" + facts["J"]] * ("J" in facts)
                self.assertEqual(note["tags"], tags)
            else:
                self.assertEqual((note["On-olvasat"], note["Kun-olvasat"]), (back[0], back[1]))
                self.assertEqual([note[k] for k in FIELDS[5:]], [""] * 4)
        self.assertEqual(notes[2]["Mondat"], "『日本』の&lt;<b>暦</b>&gt;と&quot;本&quot;。")
        if with_kanjidic:
            # Known values, as a check of the model above.
            self.assertEqual((notes[0]["On-olvasat"], notes[0]["Kun-olvasat"]), ("ニチ、ジツ", "ひ、-び、-か"))
            self.assertEqual(notes[0]["Vonásszám"], "4")
            self.assertEqual([n["Évfolyam"] for n in notes],
                             ["általános iskola 1. osztály", "általános iskola 1. osztály", "alsó középiskola"])

    def test_without_a_text_and_identities(self):
        """Without a text the sentence is empty; a note's guid comes from its
        kanji alone: the same for another list, another text, another run."""
        self.put("kanji.hun", dictionary(RECORDS))
        self.put("a.lst", list_bytes([25, 5]))
        self.put("b.lst", list_bytes([5]))
        self.put("b.sjs", sjs("日の出。"))
        self.assertEqual(self.cards("a.lst", "a.apkg")[0], 0)
        self.assertEqual(self.cards("b.lst", "b.APKG", "b.sjs")[0], 0)
        a = notes_by_kanji(self.package("a.apkg"))
        b = notes_by_kanji(self.package("b.APKG"))
        self.assertEqual([n["Mondat"] for n in a], ["", ""])
        self.assertEqual(b[0]["Mondat"], "<b>日</b>の出。")
        self.assertEqual(a[1]["guid"], b[0]["guid"])
        self.assertNotEqual(a[0]["guid"], a[1]["guid"])
        # So do its note's and card's ids; the two texts' decks differ.
        ids = {}
        for p in (self.package("a.apkg"), self.package("b.APKG")):
            card = {c["nid"]: c for c in p["cards"]}
            for n in p["notes"]:
                ids.setdefault(n["guid"], set()).add((n["id"], card[n["id"]]["id"]))
        self.assertEqual([len(v) for v in ids.values()], [1, 1])
        self.assertEqual(len({i for v in ids.values() for pair in v for i in pair}), 4)
        self.assertNotEqual({c["did"] for c in self.package("a.apkg")["cards"]},
                            {c["did"] for c in self.package("b.APKG")["cards"]})
        self.assertEqual(self.cards("a.lst", "again.apkg")[0], 0)
        self.assertEqual([n["guid"] for n in notes_by_kanji(self.package("again.apkg"))], [n["guid"] for n in a])
        for p in (self.package("a.apkg"), self.package("b.APKG")):
            self.assertEqual(list(p["notetypes"]), [1765432100001])
        self.assertEqual(self.package("a.apkg")["notetypes"], self.package("b.APKG")["notetypes"])

    def test_study_writes_the_package(self):
        """kanjistudy's package holds the notes of kanjicards' package of the
        same text, and its report says how to import it."""
        self.put("kanji.hun", dictionary(RECORDS))
        self.put("story.txt", "暦と日本。\n".encode())
        self.put("story.sjs", sjs("暦と日本。\n"))
        self.put("story.lst", list_bytes([480, 5, 25]))
        rc, out, err = self.study("story.txt")
        self.assertEqual(rc, 0, err)
        self.assertIn(b"story.apkg: 3 notes in Anki's deck Kandzsi::story (open it with a double-click, "
                      b"or in Anki with File > Import)\n", out)
        self.assertEqual(self.cards("story.lst", "cards.apkg", "story.sjs")[0], 0)
        strip = lambda notes: [{k: v for k, v in n.items()} for n in notes]
        self.assertEqual(strip(notes_by_kanji(self.package("story.apkg"))),
                         strip(notes_by_kanji(self.package("cards.apkg"))))

    def test_never_a_collection_backup(self):
        """Anki imports collection.apkg and backup-*.apkg as a whole
        collection in place of the learner's: kanjicards refuses the name,
        kanjistudy writes collection.kanji.apkg and kanji-backup-NAME.apkg."""
        self.put("kanji.hun", b"")
        self.put("t.lst", list_bytes([1]))
        for name in ["collection.apkg", "Collection.APKG", "sub/backup-2024.apkg"]:
            with self.subTest(name):
                os.makedirs(self.path("sub"), exist_ok=True)
                self.assert_failure(self.cards("t.lst", name), "kanjicards", name,
                                    "Anki would import a package of this name as a whole collection in place "
                                    "of the learner's own; choose another name")
                self.assertFalse(os.path.exists(self.path(name)))
        for text, package in [("collection.txt", "collection.kanji.apkg"),
                              ("backup-1.txt", "kanji-backup-1.apkg")]:
            with self.subTest(text):
                self.put(text, "人".encode())
                rc, out, err = self.study(text)
                self.assertEqual(rc, 0, err)
                self.assertIn(package.encode() + b": 1 note in Anki's deck Kandzsi::", out)
                self.assertFalse(os.path.exists(self.path(text[:-4] + ".apkg")))
                self.assertEqual(len(notes_by_kanji(self.package(package))), 1)


class DeckBadInput(DeckCase):
    def test_kanjicards_files(self):
        """kanjicards' output failures, to a package: status 1, one line,
        the old file kept."""
        self.put("kanji.hun", b"")
        self.put("in.lst", list_bytes([1]))
        self.put("file", b"plain")
        os.makedirs(self.path("dir.apkg"))
        cases = [
            # output, reason
            ("nodir/out.apkg", "No such file or directory"),
            ("dir.apkg", "Is a directory"),
            ("file/x.apkg", "Not a directory"),
        ]
        for target, reason in cases:
            with self.subTest(target):
                self.assert_failure(self.cards("in.lst", target), "kanjicards", target, reason)
        self.assertEqual(sorted(os.listdir(self.dir)), ["dir.apkg", "file", "in.lst", "kanji.hun"])

    def test_study_package_that_cannot_be_written(self):
        """The package cannot be written (a folder has its name): the old
        page and cards stay, and no temporary file is left."""
        self.put("kanji.hun", b"")
        self.put("story.txt", "人".encode())
        self.put("story.htm", b"old page")
        self.put("story.cards.txt", b"old cards")
        os.mkdir(self.path("story.apkg"))
        self.assert_failure(self.study("story.txt"), "kanjistudy", "story.apkg", "Is a directory")
        self.assertEqual((self.get("story.htm"), self.get("story.cards.txt")), (b"old page", b"old cards"))
        self.assertEqual(sorted(os.listdir(self.dir)),
                         ["kanji.hun", "story.apkg", "story.cards.txt", "story.htm", "story.txt"])

    def test_full_disk_keeps_the_old_outputs(self):
        """No room for the package: the three old outputs stay."""
        self.posix_only()
        with cli_test.small_file_system(self, "fs") as fs:
            self.put("kanji.hun", dictionary(RECORDS))
            self.put("fs/story.txt", cli_test.TABLE_CHARS.encode())
            old = {"story.htm": b"old page", "story.cards.txt": b"old cards", "story.apkg": b"old package"}
            for name, data in old.items():
                self.put("fs/" + name, data)
            cli_test.fill(os.path.join(fs, "filler"), room=64 * 1024)
            rc, out, err = self.study("fs/story.txt")
            self.assertEqual((rc, out), (1, b""))
            self.assertTrue(err.startswith(b"kanjistudy: fs/story.") and
                            err.endswith(b": No space left on device\n"), err)
            for name, data in old.items():
                self.assertEqual(self.get("fs/" + name), data)
            self.assertEqual(sorted(os.listdir(fs)), sorted(["filler", "story.txt"] + list(old)))


# The media name of the cards' stroke-order font, and the note type's parts
# it brought: the field and the template of the writing card.
FONT_NAME = "_kanjitools_strokes_4.003.ttf"
WRITING = "Írás"
WITH_MECAB = {"MECABRC": None}


def todays_package(package):
    """The package as the cards were before their stroke order: the note
    type without the writing field and template, without the @font-face and
    the .strokes part of the back, one mod older; the notes' first twelve
    fields, their first cards; no media."""
    old = copy.deepcopy(package)
    for nt in old["notetypes"].values():
        nt["flds"] = [f for f in nt["flds"] if f["name"] != WRITING]
        nt["tmpls"] = [t for t in nt["tmpls"] if t["name"] != WRITING]
        nt["css"] = re.sub(r"@font-face\s*{[^}]*}\s*", "", nt["css"])
        nt["tmpls"][0]["afmt"] = re.sub(r"\n<div class=\"strokes\"[^\n]*</div>", "", nt["tmpls"][0]["afmt"])
        nt["mod"] -= 1
    for note in old["notes"]:
        note["fields"] = note["fields"][:len(next(iter(old["notetypes"].values()))["flds"])]
        note["mod"] -= 60
    old["cards"] = [c for c in old["cards"] if c["ord"] == 0]
    old["media"] = {}
    return old


class DeckStrokes(DeckCase):
    def setUp(self):
        super().setUp()
        self.put("kanji.hun", b"")
        self.font_file = os.path.join(cli_test.build_root(cli_test.OPTS.study), "share", "kanjitools",
                                      "kanji-strokes.ttf.gz")
        if cli_test.OPTS.windows:
            self.font_file = os.path.join(os.path.dirname(cli_test.OPTS.study), "kanji-strokes.ttf.gz")
        if not os.path.exists(self.font_file):
            message = "the build made no stroke-order font (apt-get install fonts-kanjistrokeorders libharfbuzz-dev)"
            if os.environ.get("CI"):
                self.fail(message)
            self.skipTest(message)

    def study_package(self, name, text, *options):
        self.put(name + ".txt", text.encode())
        rc, out, err = self.run_program(cli_test.OPTS.study, name + ".txt", *options)
        self.assertEqual((rc, err), (0, b""), out)
        self.assertNotIn(b"stroke order", out)
        return read_package(self.get(name + ".apkg"))

    def test_two_texts_one_font(self):
        """Two texts' packages into one collection: one media file under
        the font's one name, the one that the note type's styling names,
        the build's font itself (Debian's version 4.003, as its name says),
        holding the glyph of every kanji of the table, so of every card of
        either package whichever came first."""
        first = self.study_package("first", "毎日、本を読む。")
        second = self.study_package("second", "人は山に行く。日曜日。")
        collection = Collection()
        for package in (first, second):
            self.assertEqual(list(package["media"]), [FONT_NAME])
            collection.import_package(package)
        self.assertEqual(list(collection.media), [FONT_NAME])
        (note_type,) = collection.notetypes.values()
        self.assertEqual(font_face_file(note_type["css"]), FONT_NAME)
        font = collection.media[FONT_NAME]
        with gzip.open(self.font_file) as f:
            self.assertEqual(font, f.read())
        self.assertEqual(first["media"], second["media"])
        self.assertIn("4.003", version(font))
        glyphs = characters(font)
        kanji = [collection.fields(guid)["Kandzsi"] for guid in collection.notes]
        self.assertEqual(sorted(kanji), sorted("毎日本読人山行曜"))
        self.assertEqual([k for k in kanji if ord(k) not in glyphs], [])
        table = set(cli_test.TABLE_CHARS)
        self.assertEqual(len(table), 1944)
        self.assertEqual(sorted(k for k in table if ord(k) not in glyphs), [])

    def test_the_note_type_grows_under_its_id(self):
        """Today's package, then one of the stroke order over it: with
        "Merge note types" the note type keeps its id and takes the writing
        field and template, today's notes keep their cards and take the
        new fields, the kanji in both is updated; without it Anki adds a
        second note type for the new package's notes and leaves the note of
        the kanji in both as it was (the README tells the learner so)."""
        old = todays_package(self.study_package("old", "毎日、本を読む。"))
        new = self.study_package("new", "日曜日に山へ行く。", "--writing")
        (ntid,) = new["notetypes"]
        for merge in (True, False):
            with self.subTest(merge=merge):
                collection = Collection()
                collection.import_package(old)
                old_cards = dict(collection.cards)
                collection.import_package(new, merge_notetypes=merge)
                day = next(n["guid"] for n in new["notes"] if n["fields"][0] == "日")
                if merge:
                    self.assertEqual(list(collection.notetypes), [ntid])
                    grown = collection.notetypes[ntid]
                    self.assertEqual([t["name"] for t in grown["tmpls"]], ["Kandzsi", WRITING])
                    self.assertEqual(grown["flds"][-1]["name"], WRITING)
                    self.assertEqual(font_face_file(grown["css"]), FONT_NAME)
                    self.assertEqual({n["mid"] for n in collection.notes.values()}, {ntid})
                    self.assertTrue(collection.fields(day)[WRITING])
                    # 本 and 読 only from today's package: its fields, and
                    # no writing card, which the field would make.
                    book = next(n["guid"] for n in old["notes"] if n["fields"][0] == "本")
                    self.assertEqual(collection.fields(book)[WRITING], "")
                    self.assertEqual(collection.fields(book)["Kandzsi"], "本")
                else:
                    self.assertEqual(len(collection.notetypes), 2)
                    self.assertIn(ntid, collection.notetypes)
                    self.assertIn(("conflicting", day), collection.log)
                    self.assertNotIn(WRITING, collection.fields(day))
                for key, card in old_cards.items():
                    self.assertEqual(collection.cards[key], card)
                self.assertEqual(list(collection.media), [FONT_NAME])

    def test_writing_cards_only_where_asked(self):
        """Without --writing the package has the cards it had, one a note,
        the writing field empty; with it (anywhere among the arguments) a
        second card a note, whose field holds the text's word with the
        kanji left out. Given twice it is a usage error; kanjicards refuses
        it for the cards' text file, which has no templates."""
        mecab = shutil.which("mecab") and os.path.exists("/var/lib/mecab/dic/debian/sys.dic")
        self.put("t.txt", "毎日、本を読む。".encode())
        for options, writing in [([], False), (["--writing"], True), (["t.txt", "--writing"], True)]:
            with self.subTest(options=options):
                args = options + (["t.txt"] if "t.txt" not in options else [])
                rc, out, err = self.run_program(cli_test.OPTS.study, *args, settings=WITH_MECAB)
                self.assertEqual((rc, err), (0, b""))
                package = read_package(self.get("t.apkg"))
                ords = sorted((c["nid"], c["ord"]) for c in package["cards"])
                notes = notes_by_kanji(package)
                self.assertEqual(len(ords), len(notes) * (2 if writing else 1))
                for note in notes:
                    if not writing:
                        self.assertEqual(note[WRITING], "")
                    elif mecab and note["Szó"]:
                        self.assertEqual(note[WRITING], note["Szó"].replace(note["Kandzsi"], "＿"))
                if writing and mecab:
                    self.assertEqual(next(n[WRITING] for n in notes if n["Kandzsi"] == "毎"), "＿日")
        self.assertEqual(self.run_program(cli_test.OPTS.study, "--writing", "t.txt", "--writing")[0], 255)
        self.put("t.lst", list_bytes([5]))
        rc, out, err = self.run_program(cli_test.OPTS.cards, "--writing", "t.lst", "w.cards.txt")
        self.assertEqual((rc, out), (1, b""))
        self.assertEqual(err, b"kanjicards: w.cards.txt: --writing makes its cards in Anki's package alone, an "
                              b"output ending in .apkg\n")
        self.assertFalse(os.path.exists(self.path("w.cards.txt")))


if __name__ == "__main__":
    cli_test.main(programs=["cards", "study"])
