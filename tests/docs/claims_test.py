#!/usr/bin/env python3
"""What the user guides say of the programs, against what the programs do:
the Kandzsi note type's fields, as a package that kanjicards writes holds
them, and the places where kanjistudy looks for kanji.hun, in its order, as
it takes them when a kanji.hun lies in each."""

import argparse
import json
import os
import re
import shutil
import sqlite3
import subprocess
import sys
import tempfile
import unittest
import zipfile

OPTS = None

GUIDES = ["docs/user-guide.md", "docs/user-guide.hu.md"]
# Where each guide begins the list of the note type's fields.
FIELDS_INTRO = {"docs/user-guide.md": "whose fields are:", "docs/user-guide.hu.md": "amelynek mezői:"}
# Where each guide begins the list of the places searched for a dictionary.
PLACES_INTRO = {"docs/user-guide.md": "**The dictionary**", "docs/user-guide.hu.md": "**A szótár**"}
# How each guide names a place, in its own words and their inflections.
PLACE_WORDS = {
    "docs/user-guide.md": [(r"in the working directory", "working"), (r"beside the program", "program"),
                           (r"beside the text", "text")],
    "docs/user-guide.hu.md": [(r"munkamappá(?:ban|ba)", "working"), (r"a program mell(?:ett|é)", "program"),
                              (r"a szöveg mell(?:ett|é)", "text")],
}
# kanjistudy's report line of each place's kanji.hun.
REPORTED = {"dictionary: kanji.hun in the working directory": "working",
            "dictionary: kanji.hun beside the program": "program"}


def read(document):
    with open(os.path.join(OPTS.source, document), encoding="utf-8") as f:
        return f.read()


def places_named(document, text):
    """The places a piece of a guide names, in the order it names them."""
    found = []
    for pattern, place in PLACE_WORDS[document]:
        found += [(m.start(), place) for m in re.finditer(pattern, text)]
    return [place for _, place in sorted(found)]


def environment(home):
    env = {k: v for k, v in os.environ.items() if not k.startswith("LC_") and k not in ("LANGUAGE", "LANG")}
    env.update(LC_ALL="C", HOME=home)
    return env


class Claims(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory(prefix="kanji-claims-")
        self.addCleanup(self.tmp.cleanup)

    def folder(self, name):
        path = os.path.join(self.tmp.name, name)
        os.makedirs(path, exist_ok=True)
        return path

    def test_note_type_fields(self):
        """The fields each guide lists are those of the package's note type,
        in their order."""
        work = self.folder("work")
        with open(os.path.join(work, "one.lst"), "wb") as f:
            f.write(b"1\r\n1\r\n")
        subprocess.run([OPTS.cards, "one.lst", "one.apkg"], cwd=work, env=environment(work), check=True,
                       capture_output=True)
        with zipfile.ZipFile(os.path.join(work, "one.apkg")) as z:
            with open(os.path.join(work, "collection.anki2"), "wb") as f:
                f.write(z.read("collection.anki2"))
        db = sqlite3.connect(os.path.join(work, "collection.anki2"))
        models = json.loads(db.execute("SELECT models FROM col").fetchone()[0])
        db.close()
        kandzsi = [m for m in models.values() if m["name"] == "Kandzsi"]
        self.assertEqual(len(kandzsi), 1)
        fields = [f["name"] for f in sorted(kandzsi[0]["flds"], key=lambda f: f["ord"])]
        for guide in GUIDES:
            with self.subTest(guide=guide):
                text = read(guide)
                self.assertIn(FIELDS_INTRO[guide], text)
                after = text.split(FIELDS_INTRO[guide], 1)[1].lstrip("\n").split("\n")
                listed = []
                for line in after:
                    m = re.match(r"- \*\*([^*]+)\*\*", line)
                    if m:
                        listed.append(m.group(1))
                    elif not line.startswith("  "):
                        break
                self.assertEqual(listed, fields)

    def search_order(self):
        """The places whose kanji.hun kanjistudy takes, in the order it
        takes them: a kanji.hun in the working folder, beside the program
        and beside the text, each taken away once the program has taken it."""
        program = self.folder("bin")
        study = os.path.join(program, os.path.basename(OPTS.study))
        shutil.copy(OPTS.study, study)
        working = self.folder("work")
        texts = self.folder("texts")
        shutil.copy(os.path.join(OPTS.source, "samples", "sample.sjs"), os.path.join(texts, "story.txt"))
        folders = {"working": working, "program": program, "text": texts}
        for folder in folders.values():
            shutil.copy(os.path.join(OPTS.source, "samples", "kanji.hun"), os.path.join(folder, "kanji.hun"))
        order = []
        while True:
            p = subprocess.run([study, os.path.join("..", "texts", "story.txt")], cwd=working,
                               env=environment(self.folder("home")), capture_output=True, text=True)
            self.assertEqual(p.returncode, 0, p.stderr)
            line = next(l for l in p.stdout.split("\n") if l.startswith("dictionary: "))
            taken = [place for start, place in REPORTED.items() if line.startswith(start)]
            if not taken:
                return order
            order += taken
            os.remove(os.path.join(folders[taken[0]], "kanji.hun"))

    def test_places_searched(self):
        """Each guide's list of the places searched for kanji.hun is the
        program's order, and its advice on a missing dictionary names only
        places the program looks in."""
        order = self.search_order()
        for guide in GUIDES:
            with self.subTest(guide=guide):
                text = read(guide)
                listing = text.split(PLACES_INTRO[guide], 1)[1]
                items = re.findall(r"^\d+\. (`kanji\.hun`.*)$", listing.split("\n\n", 2)[1], re.M)
                self.assertEqual([places_named(guide, item)[0] for item in items], order)
                row = re.search(r"^\| `kanjistudy: kanji\.hun: .*$", text, re.M)
                self.assertIsNotNone(row, f"{guide} has no row for the missing dictionary")
                advice = places_named(guide, row.group(0).split(" | ")[-1])
                self.assertTrue(advice)
                self.assertLessEqual(set(advice), set(order))


if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    parser.add_argument("--source", required=True)
    parser.add_argument("--study", required=True)
    parser.add_argument("--cards", required=True)
    OPTS, rest = parser.parse_known_args()
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)
