#!/usr/bin/env python3
"""kanjistudy on real Japanese text that nobody here wrote, the manual pages
of Debian's manpages-ja, with the real KANJIDIC: its page and its cards are
byte for byte (the page's title aside) what kanjiprep, kanjiscan, kanjinew,
kanjipage and kanjicards give in a row, with and without a known text; and
where no kanji.hun is found, the dictionary it builds from KANJIDIC is the
one kanjidict builds, with the Hungarian meanings of an install (to a
temporary prefix) and of the build tree, which places them as an install
does; and a program that finds none beside it says that its meanings are
English.

Exits 77 (skipped) where the manual pages or KANJIDIC are missing, unless
the variable CI is set."""

import html
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

import realdata

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "model"))
from anki_reader import read_anki_file  # noqa: E402
from apkg_reader import notes_by_kanji, read_package  # noqa: E402

OPTS = None
KANJIDIC = "/usr/share/edict/kanjidic"
SECTION_8 = "/usr/share/man/ja/man8/*.gz"


def grouped(n):
    """1110 as b"1,110", as the report writes counts."""
    return f"{n:,}".encode()



def words_line():
    """The report's line on MeCab: Debian's dictionary where it is installed
    (as under CI)."""
    if os.path.exists("/var/lib/mecab/dic/debian/sys.dic"):
        return b"readings of words: MeCab, /var/lib/mecab/dic/debian\n"
    if os.environ.get("CI"):
        raise AssertionError("MeCab's dictionary is not installed (apt-get install mecab-ipadic-utf8)")
    return b"readings of words: no MeCab dictionary (apt install mecab-ipadic-utf8)\n"

class StudyReal(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls._tmp = tempfile.TemporaryDirectory()
        cls.dir = os.path.realpath(cls._tmp.name)
        realdata.write_man_pages_text(cls.path("man1.txt"))
        realdata.write_man_pages_text(cls.path("man8.txt"), SECTION_8)
        # Section 1 as one line, every line end a space.
        with open(cls.path("man1.txt"), "rb") as f, open(cls.path("man1-one-line.txt"), "wb") as out:
            out.write(f.read().replace(b"\r", b" ").replace(b"\n", b" "))
        cls.prefix = cls.path("prefix")
        subprocess.run([OPTS.cmake, "--install", OPTS.build, "--prefix", cls.prefix], check=True,
                       stdout=subprocess.DEVNULL)

    @classmethod
    def tearDownClass(cls):
        cls._tmp.cleanup()

    @classmethod
    def path(cls, *names):
        return os.path.join(cls.dir, *names)

    def run_in(self, folder, *cmd):
        os.makedirs(folder, exist_ok=True)
        p = subprocess.run(cmd, cwd=folder, capture_output=True, stdin=subprocess.DEVNULL, timeout=600)
        return p.returncode, p.stdout, p.stderr

    def read(self, *names):
        with open(self.path(*names), "rb") as f:
            return f.read()

    def dictionary(self, folder, *own):
        """kanji.hun in folder, as kanjidict builds it from KANJIDIC."""
        self.assertEqual(self.run_in(folder, OPTS.dict, KANJIDIC, "kanji.hun", *own), (0, b"", b""))

    def steps(self, folder, text, known=None):
        """The text's page and cards through the single tools in folder, whose
        kanji.hun they read, the list named after the text, as kanjistudy
        names the cards' tag; and how many kanji the text's list holds."""
        run = lambda *cmd: self.assertEqual(self.run_in(folder, *cmd)[0], 0, cmd)
        name = os.path.splitext(text)[0]
        run(OPTS.prep, self.path(text), "text.sjs")
        run(OPTS.scan, "text.sjs", name + ".lst")
        text_kanji = int(self.read(folder, name + ".lst").split(b"\r\n", 1)[0])
        if known:
            run(OPTS.prep, self.path(known), "known.sjs")
            run(OPTS.scan, "known.sjs", "known.lst")
            run(OPTS.new, name + ".lst", "known.lst", name + ".lst")
        run(OPTS.page, name + ".lst", "page.htm")
        run(OPTS.cards, name + ".lst", "cards.txt", "text.sjs")
        page = self.read(folder, "page.htm").replace(b"<TITLE>%s.lst</TITLE>" % name.encode(),
                                                     b"<TITLE>%s</TITLE>" % text.encode(), 1)
        return page, self.read(folder, "cards.txt"), text_kanji

    def study(self, folder, program, text, known=None):
        """kanjistudy run in folder on the texts, which stand in the test's
        folder; its report, and its page and cards."""
        args = [self.path(text)] + ([self.path(known)] if known else [])
        rc, out, err = self.run_in(folder, program, *args)
        # kanjiprep's warnings on the pages' few characters that Shift_JIS
        # cannot hold; no other.
        self.assertEqual(rc, 0, err)
        for line in err.splitlines():
            self.assertRegex(line, rb"^kanjistudy: .*: \d+ characters? that Shift_JIS cannot hold")
        stem = os.path.splitext(text)[0]
        self.check_package(self.read(stem + ".apkg"), self.read(stem + ".cards.txt"), os.path.basename(stem))
        return out, self.read(stem + ".htm"), self.read(stem + ".cards.txt")

    def check_package(self, package, cards, name):
        """The package as Anki's importer reads it: a note for each card, in
        the same order, with the cards' meaning and sentence, the readings
        in kana, and the word of the sentence, in the deck Kandzsi::NAME."""
        notes = notes_by_kanji(read_package(package))
        _, rows = read_anki_file(cards)
        self.assertEqual([n["Kandzsi"] for n in notes], [r[0] for r in rows])
        for note, row in zip(notes, rows):
            back = row[1].split("<br>")
            self.assertEqual((note["Jelentés"], note["Mondat"]), (back[2], back[3]))
            # The word and its reading, as the cards file has them.
            self.assertEqual([note["Szó"], note["Szó olvasata"]], row[3:5] or ["", ""])
            self.assertRegex(note["On-olvasat"] + note["Kun-olvasat"], r"^[ぁ-ゖァ-ヺー、()\-]+$")
            self.assertEqual(note["tags"][:2], ["kandzsi", name])

    def test_the_single_tools_with_and_without_a_known_text(self):
        work = self.path("work")
        self.dictionary(work, OPTS.hungarian)
        self.dictionary(self.path("steps"), OPTS.hungarian)
        cases = [("section 1", "man1.txt", None), ("section 8 after section 1", "man8.txt", "man1.txt"),
                 ("section 1 as one line", "man1-one-line.txt", None)]
        for name, text, known in cases:
            with self.subTest(name):
                page, cards, text_kanji = self.steps(self.path("steps"), text, known)
                out, got_page, got_cards = self.study(work, OPTS.study, text, known)
                self.assertEqual(got_page, page)
                self.assertEqual(got_cards, cards)
                rows, notes = page.count(b"<TR>\n"), cards.count(b"\n") - 3
                self.assertGreater(rows, 50)
                counts = (b"the text's %s kanji" % grouped(rows) if known is None else
                          b"%s new kanji, of the %s in the text" % (grouped(rows), grouped(text_kanji)))
                stem = self.path(os.path.splitext(text)[0]).encode()
                self.assertEqual(out, stem + b".htm: the page of " + counts + b"\n" + stem +
                                 b".cards.txt: %s cards for Anki\n" % grouped(notes) + stem +
                                 b".apkg: %s notes in Anki's deck Kandzsi::" % grouped(notes) +
                                 os.path.basename(stem) + b" (open it with a double-click, or in Anki with "
                                 b"File > Import)\n" + b"dictionary: kanji.hun in the working directory\n" +
                                 b"readings: KANJIDIC, " + KANJIDIC.encode() + b"\n" + words_line())
                self.check_hungarian(self.read(os.path.splitext(text)[0] + ".apkg"))
                print(f"{name}: {out.decode().splitlines()[0]}", file=sys.stderr)

    def check_hungarian(self, package):
        """Every note's meaning is the Hungarian one of data/hungarian.hun
        (ISO 8859-2, markup escaped), none KANJIDIC's English."""
        with open(OPTS.hungarian, "rb") as f:
            lines = f.read().split(b"\r\n")
        chars = realdata.table_characters(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "data",
                                                       "kanji_table.txt"))
        for note in notes_by_kanji(read_package(package)):
            p = chars.index(note["Kandzsi"]) + 1
            hungarian = lines[3 * p - 1].decode("iso8859_2").rstrip(" ")
            self.assertTrue(hungarian, note["Kandzsi"])
            self.assertEqual(html.unescape(note["Jelentés"]), hungarian, note["Kandzsi"])

    def test_kanjidic_with_the_installed_meanings(self):
        """Installed, or run from the build tree, with no kanji.hun anywhere:
        KANJIDIC and the Hungarian meanings beside the program, as kanjidict
        builds them."""
        installed = os.path.join(self.prefix, "share", "kanjitools", "hungarian.hun")
        built = os.path.join(os.path.realpath(OPTS.build), "share", "kanjitools", "hungarian.hun")
        cases = [("installed", os.path.join(self.prefix, "bin", "kanjistudy"), installed),
                 ("the build tree", OPTS.study, built)]
        for name, program, meanings in cases:
            with self.subTest(name):
                steps = self.path(name + "-steps")
                self.dictionary(steps, meanings)
                page, cards, _ = self.steps(steps, "man8.txt")
                out, got_page, got_cards = self.study(self.path(name), program, "man8.txt")
                self.assertEqual(out.splitlines()[3:4],
                                 [b"dictionary: KANJIDIC, " + KANJIDIC.encode() + b", with the Hungarian meanings of " +
                                  meanings.encode()])
                self.assertEqual(got_page, page)
                self.assertEqual(got_cards, cards)
                # Hungarian meanings, with their accents, on the cards.
                self.assertIn("<br>ember, személy<br>".encode(), got_cards)

    def test_kanjidic_alone(self):
        """A program with no meanings beside it (copied out of the build
        tree): KANJIDIC's English ones, and a line that says so and how to
        have the Hungarian ones."""
        alone = self.path("alone-program", "bin")
        os.makedirs(alone)
        program = os.path.join(alone, "kanjistudy")
        shutil.copy(OPTS.study, program)
        self.dictionary(self.path("alone-steps"))
        page, cards, _ = self.steps(self.path("alone-steps"), "man8.txt")
        out, got_page, got_cards = self.study(self.path("alone"), program, "man8.txt")
        meanings = self.path("alone-program", "share", "kanjitools", "hungarian.hun")
        advice = (b"English meanings: no Hungarian ones could be read from " + meanings.encode() +
                  b" (they come with the programs: install them again, or copy hungarian.hun there from the source"
                  b" tree's data folder; or copy it into the working directory and make a kanji.hun of it there: "
                  b"kanjidict " + KANJIDIC.encode() + b" kanji.hun hungarian.hun)")
        self.assertEqual(out.splitlines()[3:5],
                         [b"dictionary: KANJIDIC, " + KANJIDIC.encode() + b", with its English meanings", advice])
        self.assertEqual(got_page, page)
        self.assertEqual(got_cards, cards)

        # Either way the line gives works as written: the file copied where
        # the program looks, or copied here and made a kanji.hun of by the
        # line's own command.
        os.makedirs(os.path.dirname(meanings))
        shutil.copy(OPTS.hungarian, meanings)
        out = self.study(self.path("alone"), program, "man8.txt")[0]
        self.assertEqual(out.splitlines()[3], b"dictionary: KANJIDIC, " + KANJIDIC.encode() +
                         b", with the Hungarian meanings of " + meanings.encode())
        os.remove(meanings)
        shutil.copy(OPTS.hungarian, self.path("alone", "hungarian.hun"))
        command = re.search(rb"there: kanjidict (.*)\)$", advice).group(1).decode().split(" ")
        self.assertEqual(self.run_in(self.path("alone"), OPTS.dict, *command), (0, b"", b""))
        out, _, got_cards = self.study(self.path("alone"), program, "man8.txt")
        self.assertEqual(out.splitlines()[3], b"dictionary: kanji.hun in the working directory")
        self.assertIn("<br>ember, személy<br>".encode(), got_cards)


def main():
    return realdata.main(["study", "prep", "scan", "new", "page", "cards", "dict", "cmake", "build", "hungarian"],
                         [realdata.MAN_PAGES, SECTION_8, KANJIDIC], "manpages-ja kanjidic")


if __name__ == "__main__":
    sys.exit(main())
