#!/usr/bin/env python3
"""The Hungarian catalogue, po/hu.po, with gettext's own tools: msgfmt
checks it, every message the sources wrap in tr() or tr_n() has its
translation there (xgettext and msgcmp), and none is left there that no
source has; and, read back from msgfmt's catalogue by Python's gettext,
each translation has its English's placeholders and line ends, and reads as
Hungarian: no word of its English left in it, every word known to Hungarian
spelling (hunspell's hu_HU), names aside."""

import argparse
import gettext
import os
import re
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "model"))
import hungarian_words  # noqa: E402

OPTS = None

# The usage lines whose words stay as they are in every language.
SAME_IN_EVERY_LANGUAGE = ("Használat: kanjiscan ", "Használat: kanjipage ")


def sources():
    """The programs' sources, not the tests' or the tools' around them."""
    found = []
    for folder, dirs, files in os.walk(OPTS.source):
        rel = os.path.relpath(folder, OPTS.source)
        if rel.split(os.sep)[0] in ("tests", "fuzz", "bench", "build", ".git"):
            dirs[:] = []
            continue
        found += sorted(os.path.join(rel, f) for f in files if f.endswith((".cpp", ".h")))
    return sorted(found)


class Catalogue(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.TemporaryDirectory()
        cls.po = os.path.join(OPTS.source, "po", "hu.po")
        cls.mo = os.path.join(cls.tmp.name, "hu.mo")

    @classmethod
    def tearDownClass(cls):
        cls.tmp.cleanup()

    def test_msgfmt_checks_it_and_finds_everything_translated(self):
        p = subprocess.run(["msgfmt", "--check", "--statistics", "-o", self.mo, self.po], capture_output=True,
                           text=True)
        self.assertEqual(p.returncode, 0, p.stderr)
        self.assertRegex(p.stderr, r"^\d+ translated messages\.\n$")

    def test_every_message_of_the_sources_and_no_other(self):
        pot = os.path.join(self.tmp.name, "messages.pot")
        p = subprocess.run(["xgettext", "--from-code=UTF-8", "--language=C++", "--keyword=tr:1",
                            "--keyword=tr_fixed:1", "--keyword=tr_n:1,2", "--keyword=tr_utf8:1", "-o", pot] +
                           sources(), cwd=OPTS.source, capture_output=True, text=True)
        self.assertEqual(p.returncode, 0, p.stderr)
        p = subprocess.run(["msgcmp", self.po, pot], capture_output=True, text=True)
        self.assertEqual(p.returncode, 0, "a message without its translation:\n" + p.stderr)
        self.assertNotIn("not used", p.stderr, "a translation that no source uses:\n" + p.stderr)
        with open(pot, encoding="utf-8") as f:
            self.assertGreater(f.read().count("\nmsgid "), 30, "xgettext found the messages")

    def test_placeholders_and_line_ends(self):
        subprocess.run(["msgfmt", "-o", self.mo, self.po], check=True)
        with open(self.mo, "rb") as f:
            catalogue = gettext.GNUTranslations(f)
        self.assertEqual(catalogue.plural(1), 0)
        self.assertEqual([catalogue.plural(n) for n in (0, 2, 1945)], [1, 1, 1], "the lookup's plural rule: n != 1")
        pairs = []
        plurals = {}
        for key, text in catalogue._catalog.items():
            if isinstance(key, tuple):
                plurals.setdefault(key[0], {})[key[1]] = text
            elif key:
                pairs.append((key, text))
        for one, forms in plurals.items():
            self.assertEqual(sorted(forms), [0, 1], one)
        # The plural's English is not in the catalogue's keys: the singular
        # form stands for both, and each form may leave the count out.
        placeholders = lambda s: set(re.findall(r"\{[1-9]\}", s))
        for english, hungarian in pairs:
            with self.subTest(english):
                self.assertTrue(hungarian)
                self.assertEqual(placeholders(hungarian), placeholders(english))
                self.assertEqual(hungarian.endswith("\n"), english.endswith("\n"))
                self.assertEqual(hungarian.startswith((" ", ",")), english.startswith((" ", ",")))
        for english, forms in plurals.items():
            with self.subTest(english):
                self.assertLessEqual(placeholders(english) - {"{3}"}, placeholders(forms[0]) | placeholders(forms[1]))
                self.assertTrue(all(f.endswith("\n") == english.endswith("\n") for f in forms.values()))


    def translations(self):
        """Each English message (a plural's either form) beside its Hungarian."""
        subprocess.run(["msgfmt", "-o", self.mo, self.po], check=True)
        with open(self.mo, "rb") as f:
            catalogue = gettext.GNUTranslations(f)
        pairs = []
        for key, text in catalogue._catalog.items():
            english = key[0] if isinstance(key, tuple) else key
            if english and not english.startswith(SAME_IN_EVERY_LANGUAGE):
                pairs.append((english, text))
        self.assertGreater(len(pairs), 30)
        return pairs

    def test_no_english_left(self):
        for english, hungarian in self.translations():
            with self.subTest(english):
                self.assertEqual(hungarian_words.english_left(hungarian, english), [], hungarian)

    def test_every_word_hungarian(self):
        if not hungarian_words.hunspell_available():
            if os.environ.get("CI"):
                self.fail("hunspell's hu_HU is not installed (apt-get install hunspell hunspell-hu)")
            self.skipTest("hunspell's hu_HU is not installed")
        unknown = hungarian_words.unknown_to_hunspell(hungarian for _, hungarian in self.translations())
        self.assertEqual(unknown, [])


if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    parser.add_argument("--source", required=True)
    OPTS, rest = parser.parse_known_args()
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)
