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
from anki_reader import read_anki_file  # noqa: E402
from apkg_reader import notes_by_kanji, read_package  # noqa: E402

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


if __name__ == "__main__":
    cli_test.main(programs=["cards", "study"])
