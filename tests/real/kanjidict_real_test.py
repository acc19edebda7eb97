#!/usr/bin/env python3
"""kanjidict on the real KANJIDIC of Debian's kanjidic package: its 5,835
lines follow the dictionary's rules, every reading's romaji agrees with
kakasi's (but for the deliberate differences listed below), and a real
Japanese text (manpages-ja, prepared as the user guide says), scanned and
written as a page with the generated dictionary, has all three text cells
of every row filled, and with the project's Hungarian meanings over it,
every meaning cell in Hungarian.

Exits 77 (skipped) where KANJIDIC, kakasi or the text's tools are missing,
unless the variable CI is set."""

import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

import realdata

OPTS = None
KANJIDIC = "/usr/share/edict/kanjidic"
LINE_MAX = 255

# Where this project's romaji differ from kakasi's on purpose: the reading,
# kakasi's romaji, ours, and why.
DIFFERENCES = {
    "ダース": ("da^su", "DAASU", "ー repeats the vowel before it; kakasi writes a caret"),
    "デシメートル": ("deshime^toru", "DESHIMEETORU", "ー repeats the vowel before it; kakasi writes a caret"),
    "いわ.んや": ("iwa.nya", "iwa(n'ya)", "ん before y is n', else iwanya would read as いわにゃ"),
}


def kanjidic_entries():
    """Each kanji's first KANJIDIC line, decoded by Python's EUC-JP codec."""
    entries = {}
    with open(KANJIDIC, "rb") as f:
        for raw in f.read().split(b"\n"):
            if raw and not raw.startswith(b"#"):
                line = raw.decode("euc_jp").rstrip("\r")
                entries.setdefault(line[0], line)
    return entries


def is_kana(char):
    return "\u3041" <= char <= "\u30fe"


def fields(line):
    """On-readings, kun-readings and meanings, in KANJIDIC's order."""
    meanings = re.findall(r"\{([^}]*)\}", line)
    on, kun = [], []
    for token in re.sub(r"\{[^}]*\}", " ", line).split()[2:]:
        if token in ("T1", "T2"):
            break
        kana = token.lstrip("-")
        if kana and is_kana(kana[0]):
            (on if "\u30a1" <= kana[0] <= "\u30fe" else kun).append(token)
    return on, kun, meanings


def kakasi(readings):
    """kakasi's romaji of each reading, one call for all of them."""
    text = "".join(r + "\n" for r in readings).encode("euc_jp")
    out = subprocess.run(["kakasi", "-Ka", "-Ha"], input=text, capture_output=True, check=True).stdout
    result = out.decode("euc_jp").split("\n")[:len(readings)]
    assert len(result) == len(readings)
    return dict(zip(readings, result))


def expected_romaji(reading, kakasi_romaji):
    """kakasi's romaji in the record's form: the okurigana after '.' in
    parentheses (before a closing affix hyphen), on-readings in capitals."""
    if reading in DIFFERENCES:
        theirs, ours, _ = DIFFERENCES[reading]
        assert kakasi_romaji == theirs, (reading, kakasi_romaji)
        return ours
    r = kakasi_romaji
    if "." in r:
        head, tail = r.split(".", 1)
        r = head + "(" + (tail[:-1] + ")-" if tail.endswith("-") else tail + ")")
    return r.upper() if "\u30a1" <= reading.lstrip("-")[0] <= "\u30fe" else r


def join(items):
    """Items joined by ", " up to the last whole one within 255 bytes."""
    line = ""
    for item in items:
        candidate = item if not line else line + ", " + item
        if len(candidate) > LINE_MAX:
            break
        line = candidate
    return line or "-"


class RealKanjidic(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls._tmp = tempfile.TemporaryDirectory()
        cls.dir = cls._tmp.name
        p = subprocess.run([OPTS.dict, KANJIDIC, "kanji.hun"], cwd=cls.dir, capture_output=True,
                           stdin=subprocess.DEVNULL, timeout=120)
        cls.result = (p.returncode, p.stdout, p.stderr)
        with open(os.path.join(cls.dir, "kanji.hun"), "rb") as f:
            cls.hun = f.read()

    @classmethod
    def tearDownClass(cls):
        cls._tmp.cleanup()

    def test_layout(self):
        self.assertEqual(self.result, (0, b"", b""))
        self.assertTrue(self.hun.endswith(b"\r\n"))
        lines = self.hun[:-2].split(b"\r\n")
        self.assertEqual(len(lines), 5835)
        for n, line in enumerate(lines, 1):
            self.assertLessEqual(len(line), LINE_MAX, n)
            self.assertTrue(all(0x20 <= b < 0x7F for b in line), n)
            self.assertNotEqual(line, b"", n)

    def test_records_as_learners_know_them(self):
        lines = self.hun.split(b"\r\n")
        self.assertEqual(lines[0:3], [b"JIN, NIN", b"hito, -ri, -to", b"person"])
        self.assertEqual(lines[3:6], [b"ICHI, ITSU", b"hito-, hito(tsu)", b"one, one radical (no.1)"])
        self.assertEqual(lines[3 * 479:3 * 480], lines[3 * 1533:3 * 1534], "both records of 暦")

    def test_every_record_against_kakasi(self):
        entries = kanjidic_entries()
        chars = realdata.table_characters(OPTS.table)
        parsed = [fields(entries[c]) for c in chars]
        romaji = kakasi(sorted({r for on, kun, _ in parsed for r in on + kun}))
        lines = self.hun.decode("ascii").split("\r\n")
        for p, (on, kun, meanings) in enumerate(parsed, 1):
            expected = [join([expected_romaji(r, romaji[r]) for r in on]),
                        join([expected_romaji(r, romaji[r]) for r in kun]),
                        join(meanings)]
            self.assertEqual(lines[3 * p - 3:3 * p], expected, "position %d, %s" % (p, chars[p - 1]))

    def real_text_page(self, folder, own):
        """The prepared real text, scanned, and its page written with the
        dictionary built from KANJIDIC and the own dictionaries: the list's
        positions and the page's rows of three text cells."""
        if realdata.man_pages_missing() or shutil.which("uconv") is None:
            self.fail_or_skip("the manual pages of manpages-ja and uconv")
        work = os.path.join(self.dir, folder)
        os.mkdir(work)
        realdata.write_man_pages_text(os.path.join(work, "text.txt"))
        subprocess.run(["sh", "-c", realdata.guide_commands(OPTS.guide)[0]], cwd=work, check=True)
        for cmd in ([OPTS.dict, KANJIDIC, "kanji.hun"] + own, [OPTS.scan, "text.sjs", "text.lst"],
                    [OPTS.page, "text.lst", "text.htm"]):
            p = subprocess.run(cmd, cwd=work, capture_output=True, stdin=subprocess.DEVNULL, timeout=300)
            self.assertEqual((p.returncode, p.stdout, p.stderr), (0, b"", b""), cmd)
        with open(os.path.join(work, "text.lst"), "rb") as f:
            positions = [int(n) for n in f.read().split()[1:]]
        with open(os.path.join(work, "text.htm"), "rb") as f:
            page = f.read()
        rows = [re.findall(rb'<TD WIDTH="(?:80|200|400)">([^<]*)</TD>', row) for row in page.split(b"<TR>\n")[1:]]
        self.assertEqual(len(rows), len(positions))
        self.assertGreater(len(rows), 900)
        return positions, rows

    def test_real_text_page_has_every_cell_filled(self):
        _, rows = self.real_text_page("english", [])
        for n, cells in enumerate(rows, 1):
            self.assertEqual(len(cells), 3, n)
            self.assertTrue(all(cells), (n, cells))

    def test_real_text_page_in_hungarian(self):
        """With the project's Hungarian meanings over KANJIDIC's English,
        every row's meaning cell is the Hungarian line, its lowercase accents
        made plain as the page does, and the readings stay KANJIDIC's."""
        positions, rows = self.real_text_page("hungarian", [OPTS.hungarian])
        with open(OPTS.hungarian, "rb") as f:
            hungarian = f.read().split(b"\r\n")
        english = self.hun.split(b"\r\n")
        plain = bytes.maketrans(b"\xe1\xe9\xed\xf3\xf5\xf6\xfa\xfb\xfc", b"aeiooouuu")
        for p, cells in zip(positions, rows):
            self.assertEqual(cells, [english[3 * p - 3], english[3 * p - 2], hungarian[3 * p - 1].translate(plain)], p)
            self.assertNotEqual(cells[2], english[3 * p - 1], p)

    def fail_or_skip(self, what):
        if os.environ.get("CI"):
            self.fail(what + " are missing")
        self.skipTest(what + " are missing")


def main():
    return realdata.main(["dict", "scan", "page", "guide", "table", "hungarian"], ["kakasi", KANJIDIC], "kanjidic kakasi")


if __name__ == "__main__":
    sys.exit(main())
