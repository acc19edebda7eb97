#!/usr/bin/env python3
"""kanjiscan on a real Japanese text that nobody here wrote: the Japanese
manual pages of Debian's manpages-ja (section 1), prepared with exactly the
commands of the user guide's "Preparing a text". The prepared text must scan
without a warning to the list that an independent decoder gives; the same
text converted with plain iconv must give the warning, naming the first
byte whose pair is not a character.

Exits 77 (skipped) where uconv, iconv or the manual pages are missing,
unless the variable CI is set."""

import os
import subprocess
import sys
import tempfile
import unittest

import realdata

OPTS = None

WARNING = (b"kanjiscan: %s: byte %d starts a pair that is neither a double-byte character nor CR LF: "
           b"single-byte characters shift the pairs after them, so the list may miss kanji or hold wrong "
           b"ones (make the text the scanner's input with kanjiprep first; see kanjiprep(1))\n")


def decoded_positions(sjis):
    """The list a reader expects: the text decoded by Python's codec."""
    return realdata.first_positions(sjis.decode("shift_jis"), OPTS.table)


def is_character(b1, b2):
    return (0x81 <= b1 <= 0x9F or 0xE0 <= b1 <= 0xFC) and (0x40 <= b2 <= 0x7E or 0x80 <= b2 <= 0xFC)


def first_odd_byte(data):
    """The first byte (from 1) of the first pair that is neither CR LF nor a
    double-byte character, or 0."""
    for i in range(0, len(data) - 1, 2):
        if data[i:i + 2] != b"\r\n" and not is_character(data[i], data[i + 1]):
            return i + 1
    return 0


class RealText(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls._tmp = tempfile.TemporaryDirectory()
        cls.dir = cls._tmp.name
        realdata.write_man_pages_text(os.path.join(cls.dir, "text.txt"))

    @classmethod
    def tearDownClass(cls):
        cls._tmp.cleanup()

    def path(self, name):
        return os.path.join(self.dir, name)

    def get(self, name):
        with open(self.path(name), "rb") as f:
            return f.read()

    def shell(self, command):
        subprocess.run(["sh", "-c", command], cwd=self.dir, check=True, stdin=subprocess.DEVNULL)

    def scan(self, source, target):
        p = subprocess.run([OPTS.scan, source, target], cwd=self.dir, capture_output=True,
                           stdin=subprocess.DEVNULL, timeout=300)
        return p.returncode, p.stdout, p.stderr

    def test_prepared_utf8_text_scans_as_decoded(self):
        self.shell(realdata.guide_commands(OPTS.guide)[0])
        prepared = self.get("text.sjs")
        self.assertEqual(first_odd_byte(prepared), 0)
        self.assertEqual(self.scan("text.sjs", "text.lst"), (0, b"", b""))
        expected = decoded_positions(prepared)
        self.assertGreater(len(expected), 900)
        self.assertEqual(self.get("text.lst"), realdata.list_bytes(expected))

    def test_plain_iconv_warns_and_the_list_keeps_the_rules(self):
        self.shell("iconv -c -f UTF-8 -t SHIFT_JIS text.txt > plain.sjs")
        plain = self.get("plain.sjs")
        odd = first_odd_byte(plain)
        self.assertGreater(odd, 0)
        rc, out, err = self.scan("plain.sjs", "plain.lst")
        self.assertEqual((rc, out, err), (0, b"", WARNING % (b"plain.sjs", odd)))
        # The warning changes nothing: the list is the pair rule's, which
        # differs from what the text holds.
        listed = [int(n) for n in self.get("plain.lst").split()[1:]]
        self.assertNotEqual(listed, decoded_positions(plain))

    def test_prepared_shift_jis_text_scans_as_decoded(self):
        os.makedirs(self.path("sjis"), exist_ok=True)
        self.shell("iconv -c -f UTF-8 -t SHIFT_JIS text.txt > sjis/text.sjs")
        self.shell("cd sjis && " + realdata.guide_commands(OPTS.guide)[1])
        prepared = self.get("sjis/prepared.sjs")
        self.assertEqual(first_odd_byte(prepared), 0)
        self.assertEqual(self.scan("sjis/prepared.sjs", "sjis/prepared.lst"), (0, b"", b""))
        self.assertEqual(self.get("sjis/prepared.lst"), realdata.list_bytes(decoded_positions(prepared)))


def main():
    return realdata.main(["scan", "guide", "table"], ["uconv", "iconv", realdata.MAN_PAGES], "icu-devtools manpages-ja")


if __name__ == "__main__":
    sys.exit(main())
