#!/usr/bin/env python3
"""kanjiprep on a real Japanese text that nobody here wrote: the Japanese
manual pages of Debian's manpages-ja (section 1), in UTF-8 as Debian ships
them. Its output is compared byte for byte with the user guide's uconv pipeline
(ICU's transliteration, then glibc's iconv), its warning with what Python's
codecs say, kanjiscan's list of it with the text's own kanji as Python
decodes them, and the same text in the other encodings, re-encoded by
Python and given without naming the encoding (UTF-16 named too), with the
UTF-8 text.

Exits 77 (skipped) where uconv, iconv or the manual pages are missing,
unless the variable CI is set."""

import concurrent.futures
import contextlib
import glob
import gzip
import os
import random
import re
import sqlite3
import subprocess
import sys
import tempfile
import unicodedata
import unittest

import realdata

OPTS = None

# The characters where the user guide's pipeline and kanjiprep differ, and why:
# the pipeline ends in glibc's SHIFT_JIS, which decodes Shift_JIS by the
# JIS mapping and so has no code for code page 932's forms of these
# characters, and `iconv -c` drops them. kanjiprep gives each its code.
PIPELINE_LOSES = {
    "~": "ICU makes it ～ U+FF5E, code page 932's form of 0x8160; glibc's SHIFT_JIS knows 〜 U+301C only",
    "\uff5e": "～ itself, likewise",
    "-": "ICU makes it － U+FF0D, code page 932's form of 0x817C; glibc's SHIFT_JIS knows − U+2212 only",
    "\uff0d": "－ itself, likewise",
    "\u2225": "∥, code page 932's form of 0x8161; glibc's SHIFT_JIS knows ‖ U+2016 only",
    "\uffe0": "￠, code page 932's form of 0x8191; glibc's SHIFT_JIS knows ¢ U+00A2 only",
    "\uffe1": "￡, code page 932's form of 0x8192; glibc's SHIFT_JIS knows £ U+00A3 only",
    "\uffe2": "￢, code page 932's form of 0x81CA; glibc's SHIFT_JIS knows ¬ U+00AC only",
    "\u2014": "—, which some JIS mappings (JIS X 0213's) give 0x815C; glibc's SHIFT_JIS knows ― U+2015 only",
    "\"": "ICU makes it ＂ U+FF02, which only code page 932 holds (0xFA57, an IBM extension)",
    "'": "ICU makes it ＇ U+FF07, which only code page 932 holds (0xFA56, an IBM extension)",
    "\u00a6": "ICU makes it ￤ U+FFE4, which only code page 932 holds (0xFA55, an IBM extension)",
}

# What kanjiprep maps itself before asking code page 932, so that Python's
# cp932 codec, which lacks these forms, cannot say what it does with them.
OWN_FORMS = set("〜～‖∥−－—―¢￠£￡¬￢¥￥‾￣¯¦￤\ufeff")


class PrepRealText(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls._tmp = tempfile.TemporaryDirectory()
        cls.dir = cls._tmp.name
        realdata.write_man_pages_text(os.path.join(cls.dir, "text.txt"))
        with open(os.path.join(cls.dir, "text.txt"), "rb") as f:
            cls.text = f.read().decode("utf-8")
        cls.pipeline = realdata.guide_commands(OPTS.guide)[0]
        assert "text.txt" in cls.pipeline and "-t SHIFT_JIS > text.sjs" in cls.pipeline, cls.pipeline

    @classmethod
    def tearDownClass(cls):
        cls._tmp.cleanup()

    def path(self, name):
        return os.path.join(self.dir, name)

    def put(self, name, data):
        with open(self.path(name), "wb") as f:
            f.write(data)

    def get(self, name):
        with open(self.path(name), "rb") as f:
            return f.read()

    def run_tool(self, *cmd):
        p = subprocess.run(list(cmd), cwd=self.dir, capture_output=True, stdin=subprocess.DEVNULL, timeout=300)
        return p.returncode, p.stdout, p.stderr

    def prep(self, source, target, *encoding):
        return self.run_tool(OPTS.prep, source, target, *encoding)

    def pipeline_of(self, text, shift_jis="SHIFT_JIS"):
        """The user guide's pipeline over text, ending in the given charset."""
        self.put("text.txt", text.encode())
        command = self.pipeline.replace("-t SHIFT_JIS", "-t " + shift_jis)
        subprocess.run(["sh", "-c", command], cwd=self.dir, check=True, stdin=subprocess.DEVNULL)
        return self.get("text.sjs")

    def prepared(self, text):
        self.put("in.txt", text.encode())
        rc, out, _ = self.prep("in.txt", "in.sjs")
        self.assertEqual((rc, out), (0, b""))
        return self.get("in.sjs")

    def test_the_pipeline_differs_only_where_glibc_shift_jis_lacks_a_code(self):
        ours = self.prepared(self.text)
        # The pipeline ending in glibc's code page 932 instead: the same bytes.
        self.assertEqual(self.pipeline_of(self.text, "CP932"), ours)
        # The user guide's pipeline, over the text without the characters it
        # loses: the same bytes.
        kept = "".join(c for c in self.text if c not in PIPELINE_LOSES)
        self.assertEqual(self.pipeline_of(kept), self.prepared(kept))
        # Over the whole text it lacks exactly those characters.
        lost = sum(self.text.count(c) for c in PIPELINE_LOSES)
        self.assertGreater(lost, 1000)
        self.assertEqual(len(ours) - len(self.pipeline_of(self.text)), 2 * lost)

    def test_warning_names_what_code_page_932_lacks(self):
        self.put("in.txt", self.text.encode())
        lacking = [i for i, c in enumerate(self.text)
                   if unicodedata.category(c) != "Cc" and ord(c) >= 0x80 and c not in OWN_FORMS
                   and not encodable(c, "cp932")]
        self.assertGreater(len(lacking), 0)
        first_byte = len(self.text[:lacking[0]].encode()) + 1
        self.assertEqual(self.prep("in.txt", "in.sjs"),
                         (0, b"", b"kanjiprep: in.txt: %d characters that Shift_JIS cannot hold were left out, "
                                  b"the first at byte %d (U+%04X)\n" % (len(lacking), first_byte,
                                                                       ord(self.text[lacking[0]]))))

    def test_scan_lists_the_texts_own_kanji(self):
        self.put("in.txt", self.text.encode())
        self.assertEqual(self.prep("in.txt", "in.sjs")[0], 0)
        self.assertEqual(self.run_tool(OPTS.scan, "in.sjs", "in.lst"), (0, b"", b""))
        expected = realdata.first_positions(self.text, OPTS.table)
        self.assertGreater(len(expected), 900)
        self.assertEqual(self.get("in.lst"), realdata.list_bytes(expected))

    def test_other_encodings_decided_give_the_same_output(self):
        for codec in ["euc_jp", "iso2022_jp", "cp932"]:
            with self.subTest(codec):
                # The characters that the codec holds and reads back as they were.
                holds = {c for c in set(self.text) if encodable(c, codec) and c.encode(codec).decode(codec) == c}
                text = "".join(c for c in self.text if c in holds)
                self.assertGreater(len(text), len(self.text) * 0.99)
                self.put("other.txt", text.encode(codec))
                rc, out, err = self.prep("other.txt", "other.sjs")
                self.assertEqual((rc, out), (0, b""))
                self.put("utf8.txt", text.encode())
                self.assertEqual(self.prep("utf8.txt", "utf8.sjs")[0], 0)
                self.assertEqual(self.get("other.sjs"), self.get("utf8.sjs"))
                # Nothing was invalid; what Shift_JIS cannot hold (the Latin
                # letters that EUC-JP holds in JIS X 0212) is left out alike.
                self.assertEqual(left_out_count(err), left_out_count(self.prep("utf8.txt", "utf8.sjs")[2]))
                self.assertNotIn(b"not valid", err)


    def test_utf16_copies_give_the_utf8_output(self):
        """The text in UTF-16, little- and big-endian, with and without its
        mark, decided and named: byte for byte the UTF-8 text's output, and
        as many characters left out."""
        self.put("utf8.txt", self.text.encode())
        rc, _, utf8_err = self.prep("utf8.txt", "utf8.sjs")
        self.assertEqual(rc, 0)
        expected = self.get("utf8.sjs")
        for codec, name, mark in [("utf-16-le", "UTF-16LE", b"\xff\xfe"), ("utf-16-be", "UTF-16BE", b"\xfe\xff")]:
            units = self.text.encode(codec)
            for label, data, given in [("with its mark", mark + units, []), ("without a mark", units, []),
                                       ("named", units, [name]), ("named UTF-16, with its mark", mark + units, ["UTF-16"])]:
                with self.subTest(codec=codec, case=label):
                    self.put("utf16.txt", data)
                    rc, out, err = self.prep("utf16.txt", "utf16.sjs", *given)
                    self.assertEqual((rc, out), (0, b""))
                    self.assertEqual(self.get("utf16.sjs"), expected)
                    self.assertEqual(left_out_count(err), left_out_count(utf8_err))
                    self.assertNotIn(b"not valid", err)


class TextOrNot(unittest.TestCase):
    """What is no text is refused, and no real text is: every manual page
    alone, in each encoding read here as iconv writes it, against programs,
    libraries, images, compressed pages, a database and random bytes, each
    known for what it is: by its magic number, or made here."""

    ENCODINGS = [
        # iconv's name, a byte order mark to put first
        ("UTF-8", b""), ("UTF-8", b"\xef\xbb\xbf"), ("UTF-16LE", b""), ("UTF-16LE", b"\xff\xfe"),
        ("UTF-16BE", b""), ("UTF-16BE", b"\xfe\xff"), ("SHIFT_JIS", b""), ("EUC-JP", b""), ("ISO-2022-JP", b""),
    ]

    def setUp(self):
        self._tmp = tempfile.TemporaryDirectory()
        self.dir = self._tmp.name

    def tearDown(self):
        self._tmp.cleanup()

    def prep(self, data, name="in"):
        """kanjiprep over data, into an output that holds old bytes."""
        source, target = os.path.join(self.dir, name), os.path.join(self.dir, name + ".sjs")
        with open(source, "wb") as f:
            f.write(data)
        with open(target, "wb") as f:
            f.write(b"old")
        p = subprocess.run([OPTS.prep, name, name + ".sjs"], cwd=self.dir, capture_output=True,
                           stdin=subprocess.DEVNULL, timeout=60)
        with open(target, "rb") as f:
            return p.returncode, p.stderr, f.read()

    def test_every_manual_page_is_a_text_in_every_encoding(self):
        """A third of the pages (short and long, roff of every kind), three
        at a time."""
        pages = sorted(glob.glob(realdata.MAN_PAGES))[::3]
        self.assertGreater(len(pages), 100)

        def refusals(numbered):
            number, page = numbered
            with gzip.open(page) as f:
                text = f.read()
            found = []
            for encoding, mark in self.ENCODINGS:
                converted = subprocess.run(["iconv", "-c", "-f", "UTF-8", "-t", encoding], input=text,
                                           capture_output=True).stdout
                rc, err, _ = self.prep(mark + converted, "page%d" % number)
                if rc != 0 or b"not a text" in err:
                    found.append("%s in %s%s: %r" % (os.path.basename(page), encoding,
                                                     " with its mark" * bool(mark), err))
            return found

        with concurrent.futures.ThreadPoolExecutor(3) as pool:
            found = [line for lines in pool.map(refusals, enumerate(pages)) for line in lines]
        self.assertEqual(found, [])

    def test_what_is_no_text_is_refused_and_writes_nothing(self):
        samples = [("/bin/ls, its first 3,000 bytes", read_start("/bin/ls", 3000)),
                   ("/bin/ls", read_start("/bin/ls", 1 << 21)), ("kanjiprep", read_start(OPTS.prep, 1 << 21))]
        # A folder holds what other packages put there (libtool's .la files
        # are text): of its files, only those whose magic number says what
        # they are.
        libraries = sorted(p for p in glob.glob("/usr/lib/x86_64-linux-gnu/*.so*")
                           if os.path.isfile(p) and os.path.getsize(p) >= 512 and read_start(p, 4) == ELF)
        self.assertGreater(len(libraries), 20)
        samples += [(p, read_start(p, 1 << 20)) for p in libraries[::max(1, len(libraries) // 40)]]
        # The project's own pictures.
        images = sorted(glob.glob(os.path.join(os.path.dirname(OPTS.guide), "*.png")))
        self.assertTrue(images and all(read_start(p, 8) == PNG for p in images), images)
        samples += [(p, read_start(p, 1 << 20)) for p in images]
        pages = [p for p in sorted(glob.glob(realdata.MAN_PAGES)) if read_start(p, 2) == GZIP][:10]
        self.assertEqual(len(pages), 10)
        samples += [(p, read_start(p, 1 << 20)) for p in pages]
        with tempfile.TemporaryDirectory() as folder:
            database = os.path.join(folder, "collection.anki2")
            with contextlib.closing(sqlite3.connect(database)) as db:
                db.execute("CREATE TABLE notes (id INTEGER PRIMARY KEY, flds TEXT)")
                db.executemany("INSERT INTO notes (flds) VALUES (?)", [("人\x1fひと",)] * 100)
                db.commit()
            samples.append(("an SQLite database", read_start(database, 1 << 20)))
        rng = random.Random(34)
        samples += [("%d random bytes" % n, bytes(rng.getrandbits(8) for _ in range(n))) for n in (600, 4096, 65536)]
        for name, data in samples:
            with self.subTest(name):
                rc, err, out = self.prep(data)
                self.assertEqual(rc, 1, err)
                self.assertTrue(err.startswith(b"kanjiprep: in: not a text (") and err.count(b"\n") == 1, err)
                self.assertEqual(out, b"old")
                self.assertEqual(sorted(os.listdir(self.dir)), ["in", "in.sjs"])


ELF, PNG, GZIP = b"\x7fELF", b"\x89PNG\r\n\x1a\n", b"\x1f\x8b"


def read_start(path, size):
    with open(path, "rb") as f:
        return f.read(size)


def left_out_count(err):
    """How many characters the warning on Shift_JIS's lacks counts."""
    m = re.search(rb": (\d+) characters? that Shift_JIS cannot hold", err)
    return int(m.group(1)) if m else 0


def encodable(char, codec):
    try:
        char.encode(codec)
        return True
    except UnicodeEncodeError:
        return False


def main():
    return realdata.main(["prep", "scan", "guide", "table"], ["uconv", "iconv", realdata.MAN_PAGES], "icu-devtools manpages-ja")


if __name__ == "__main__":
    sys.exit(main())
