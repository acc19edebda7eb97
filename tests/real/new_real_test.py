#!/usr/bin/env python3
"""The learner's path on real Japanese text that nobody here wrote, the
manual pages of Debian's manpages-ja: a list of known kanji made with
kanjiprep and kanjiscan from a text, then for another text kanjiprep,
kanjiscan, kanjinew and kanjipage. The page must hold exactly the rows of
the kanji that the known text lacks, in order of first appearance, as
Python's own decoding of the UTF-8 texts gives them.

Exits 77 (skipped) where the manual pages are missing, unless the variable
CI is set."""

import os
import re
import sys

import realdata

OPTS = None
# The second text: the pages of section 8, after those of section 1.
SECOND_TEXT = "/usr/share/man/ja/man8/*.gz"
KANJI_CELL = re.compile(rb'<TD WIDTH="10"><FONT SIZE="6">(..)</FONT></TD>\n', re.S)


def first_appearances(text):
    """The table characters of a decoded text, each at its first appearance,
    暦 at its first two (the table holds it twice)."""
    chars = realdata.table_characters(OPTS.table)
    return [chars[p - 1] for p in realdata.first_positions(text, OPTS.table)]


class LearnersPath(realdata.FolderCase):
    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        realdata.write_man_pages_text(cls.path("first.txt"))
        realdata.write_man_pages_text(cls.path("second.txt"), SECOND_TEXT)
        # kanjipage needs no dictionary for its kanji; an empty one spares
        # the warning about a missing one.
        open(cls.path("kanji.hun"), "wb").close()

    def text(self, name):
        with open(self.path(name), encoding="utf-8") as f:
            return f.read()

    def list_of(self, name):
        """name.txt through kanjiprep and kanjiscan into name.lst."""
        # kanjiprep may warn of characters that Shift_JIS cannot hold (none
        # of them a table kanji); what it writes must scan without a warning.
        self.assertEqual(self.run_program(OPTS.prep, name + ".txt", name + ".sjs")[:2], (0, b""))
        self.assertEqual(self.run_program(OPTS.scan, name + ".sjs", name + ".lst"), (0, b"", b""))
        return name + ".lst"

    def page_of_new_kanji(self, text_list, known_list):
        """kanjinew and kanjipage: the kanji of the page's rows, in order."""
        self.assertEqual(self.run_program(OPTS.new, text_list, known_list, "new.lst"), (0, b"", b""))
        self.assertEqual(self.run_program(OPTS.page, "new.lst", "new.htm"), (0, b"", b""))
        with open(self.path("new.htm"), "rb") as f:
            page = f.read()
        cells = KANJI_CELL.findall(page)
        self.assertEqual(len(cells), page.count(b"<TR>\n"))
        return [cell.decode("shift_jis") for cell in cells]

    def check(self, what, text, known):
        kanji = first_appearances(text)
        known_kanji = set(known)
        expected = [char for char in kanji if char not in known_kanji]
        rows = self.page_of_new_kanji("text.lst", "known.lst")
        self.assertEqual(rows, expected)
        print(f"{what}: {len(kanji)} table kanji in the text, {len(set(first_appearances(known)))} known, "
              f"{len(rows)} new", file=sys.stderr)
        return len(kanji), len(rows)

    def test_known_list_from_part_of_the_text(self):
        first = self.text("first.txt")
        lines = first.splitlines(keepends=True)
        known = "".join(lines[:len(lines) // 3])
        with open(self.path("known.txt"), "w", encoding="utf-8") as f:
            f.write(known)
        os.replace(self.path(self.list_of("known")), self.path("known.lst"))
        os.replace(self.path(self.list_of("first")), self.path("text.lst"))
        total, new = self.check("section 1, its first third known", first, known)
        self.assertGreater(new, 50)
        self.assertLess(new, total)

    def test_second_text_after_the_first(self):
        os.replace(self.path(self.list_of("first")), self.path("known.lst"))
        os.replace(self.path(self.list_of("second")), self.path("text.lst"))
        total, new = self.check("section 8 after section 1", self.text("second.txt"), self.text("first.txt"))
        self.assertGreater(new, 20)
        self.assertLess(new, total // 4)


def main():
    return realdata.main(["prep", "scan", "new", "page", "table"], [realdata.MAN_PAGES], "manpages-ja")


if __name__ == "__main__":
    sys.exit(main())
