#!/usr/bin/env python3
"""The Hungarian terms of po/glossary.md: no message of po/hu.po (its
translations, read back from msgfmt's catalogue) and no Hungarian document
uses a rejected form of a term, however it is inflected."""

import argparse
import gettext
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

OPTS = None

DOCUMENTS = ["README.hu.md", "docs/user-guide.hu.md"]
# The usage lines whose words stay as they are in every language.
SAME_IN_EVERY_LANGUAGE = ("Használat: kanjiscan ", "Használat: kanjipage ")
# A word: letters and digits, with the dots and hyphens inside names and
# compounds (kanji.hun-t, Anki-gyűjtemény).
WORD = re.compile(r"\w+(?:[.\-]\w+)*")
# Hungarian lengthens a final a or e before most suffixes: tábla, táblát.
LENGTHENED = {"a": "[aá]", "e": "[eé]"}
# A rejected word this long is no part of a longer, innocent word, so it is
# looked for inside compounds too (kártyaintervallum).
INSIDE_COMPOUNDS = 7
# A rejected word this short (a, az) is a whole word, never a beginning.
SHORT = 3


def stem(word):
    word = word.lower()
    if word[-1] in LENGTHENED:
        return re.escape(word[:-1]) + LENGTHENED[word[-1]]
    return re.escape(word)


class Term:
    def __init__(self, english, hungarian, rejected, fine):
        self.english = english
        self.hungarian = hungarian
        self.rejected = [r.split() for r in rejected]
        self.names = [w.lower() for w in fine]
        self.own = [w.lower() for w in re.findall(r"[\w.\-]+", hungarian)]

    @staticmethod
    def found(rejected_word, word):
        pattern = stem(rejected_word)
        if len(rejected_word) < SHORT:
            return re.fullmatch(pattern, word) is not None
        if len(rejected_word) >= INSIDE_COMPOUNDS:
            return re.search(pattern, word) is not None
        return re.match(pattern, word) is not None

    def matches(self, rejected_word, word):
        # The term's own words that begin with the rejected one (táblázat,
        # tábla) and the names of the fourth column are no rejected form.
        fine = self.names + [w for w in self.own if len(w) > len(rejected_word) and self.found(rejected_word, w)]
        return self.found(rejected_word, word) and not any(word.startswith(f) for f in fine)

    def uses(self, text):
        """The rejected forms found in a text, as the text writes them."""
        words = [w.lower() for w in WORD.findall(text)]
        found = []
        for phrase in self.rejected:
            for i in range(len(words) - len(phrase) + 1):
                if all(self.matches(r, w) for r, w in zip(phrase, words[i:])):
                    found.append(" ".join(words[i:i + len(phrase)]))
        return found


def glossary(path):
    terms = []
    with open(path, encoding="utf-8") as f:
        for line in f:
            cells = [c.strip() for c in line.strip().strip("|").split("|")]
            if len(cells) != 4 or cells[0] in ("English", "---"):
                continue
            split = lambda cell: [p.strip() for p in cell.split(",") if p.strip()]
            terms.append(Term(cells[0], cells[1], split(cells[2]), split(cells[3])))
    return terms


def prose(markdown):
    """What a Hungarian document says: its text and the outputs it shows,
    without its bare blocks (usage lines, file formats), link targets and
    addresses."""
    kept = []
    fence = None
    for line in markdown.split("\n"):
        if fence is None and line.startswith("```"):
            fence = line[3:].strip()
        elif fence is not None and line == "```":
            fence = None
        elif fence != "":
            kept.append(line)
    text = re.sub(r"\]\([^)]*\)", "]", "\n".join(kept))
    return re.sub(r"<https?://[^>]*>", "", text)


class Glossary(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.terms = glossary(os.path.join(OPTS.source, "po", "glossary.md"))

    def test_the_table_is_read(self):
        """Each term has its Hungarian, and no term is a rejected form of
        itself."""
        names = {t.english.split(" (")[0] for t in self.terms}
        self.assertLessEqual({"kanji", "table", "interval", "known", "source tree", "frequency rank"}, names)
        for term in self.terms:
            with self.subTest(term.english):
                self.assertTrue(term.hungarian)
                self.assertEqual(term.uses(term.hungarian), [])

    def test_inflected_forms_are_caught(self):
        """A rejected form with Hungarian suffixes, in a compound or a
        phrase, and the words that only begin like one."""
        cases = [
            ("Egy kandzsi akkor számít ismerősnek.", "known", ["ismerősnek"]),
            ("ha az intervalluma legalább 21 nap", "interval", ["intervalluma"]),
            ("egy kártyaintervallum", "interval", ["kártyaintervallum"]),
            ("a táblát és a táblában", "table", ["táblát", "táblában"]),
            ("a táblázat 1945 kandzsija", "table", []),
            ("Gyakorisági rang: 1–500", "frequency rank", ["gyakorisági rang"]),
            ("gyakorisági hely nélkül, a rangja", "frequency rank", []),
            ("a kanjistudy jelentésének utolsó sora", "report", ["kanjistudy jelentésének"]),
            ("a kandzsi jelentése", "report", []),
            ("a kanjik és a kanji.hun-t a kanjistudynak", "kanji", ["kanjik"]),
            ("a forráskódból", "source tree", ["forráskódból"]),
        ]
        by_name = {t.english.split(" (")[0]: t for t in self.terms}
        for text, name, found in cases:
            with self.subTest(text):
                self.assertEqual(by_name[name].uses(text), found)

    def check(self, texts):
        failures = [f"{where}: {'/'.join(found)} in place of {term.hungarian} ({term.english}): {text!r}"
                    for where, text in texts for term in self.terms for found in [term.uses(text)] if found]
        self.assertFalse(failures, "\n".join(failures))

    def test_messages(self):
        if not shutil.which("msgfmt"):
            if os.environ.get("CI"):
                self.fail("msgfmt is not installed (apt-get install gettext)")
            self.skipTest("msgfmt is not installed (apt-get install gettext)")
        with tempfile.TemporaryDirectory() as tmp:
            mo = os.path.join(tmp, "hu.mo")
            subprocess.run(["msgfmt", "-o", mo, os.path.join(OPTS.source, "po", "hu.po")], check=True)
            with open(mo, "rb") as f:
                catalogue = gettext.GNUTranslations(f)
        texts = [(key[0] if isinstance(key, tuple) else key, text) for key, text in catalogue._catalog.items()
                 if key and not (key[0] if isinstance(key, tuple) else key).startswith(SAME_IN_EVERY_LANGUAGE)]
        self.assertGreater(len(texts), 30)
        self.check(texts)

    def test_documents(self):
        texts = []
        for document in DOCUMENTS:
            with open(os.path.join(OPTS.source, document), encoding="utf-8") as f:
                for number, line in enumerate(prose(f.read()).split("\n\n")):
                    texts.append((f"{document} (paragraph {number + 1})", line))
        self.check(texts)


if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    parser.add_argument("--source", required=True)
    OPTS, rest = parser.parse_known_args()
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)
