#!/usr/bin/env python3
"""Command-line tests: run the built kanjiscan and kanjipage in temporary
folders and compare their exit status, standard streams and files byte for
byte with expectations written out here."""

import argparse
import contextlib
import os
import time
import shutil
import subprocess
import sys
import tempfile
import unittest

OPTS = None

SCAN_USAGE = b"Haszn\xe1lat: kanjiscan <input.sjs> <output.lst>\n"
DICT_USAGE = b"Haszn\xe1lat: kanjidict <kanjidic> <kanji.hun> [own.hun ...]\n"
PAGE_USAGE = b'Haszn\xe1lat: kanjipage <input.lst> <output.htm> ["kanji font name"]\n'


def message_usage(usage):
    """The usage text of a program whose usage is a message: its á the
    0xE1 of every earlier version, but on Windows, whose messages are UTF-8,
    the UTF-8 of it."""
    return usage.decode("iso8859_2").encode() if OPTS.windows else usage

NICHI, HON, TSUKI = b"\x93\xfa", b"\x96\x7b", b"\x8c\x8e"

# The positions of samples/sample.sjs, in order of first appearance.
SAMPLE_POSITIONS = [
    2, 5, 116, 8, 42, 57, 277, 21, 54, 141, 134, 63, 51, 30, 140, 208, 71, 34, 32, 18, 9, 88, 165, 53,
    284, 47, 149, 150, 108, 133, 52, 28, 25, 244, 104, 172, 238, 109, 115, 26, 33, 50, 44, 67, 225,
    245, 264, 274, 205, 49, 48, 182, 168, 255, 251, 290, 241, 81, 70, 112, 113, 224, 223, 107, 132,
    17, 180, 131,
]

def table_characters():
    """The table's 1,945 characters, from the test data."""
    with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "data", "kanji_table.txt"),
              encoding="utf-8") as f:
        return "".join(line.split(": ", 1)[1].strip() for line in f if ": " in line)


TABLE_CHARS = table_characters()
# The table's 1,945 kanji in order, as Shift_JIS bytes (暦 twice).
TABLE_SJIS = TABLE_CHARS.encode("shift_jis")


def kanjidic_line(char, fields):
    """A line in KANJIDIC's form: the kanji and its JIS code, then fields."""
    euc = char.encode("euc_jp")
    return euc + b" %02X%02X " % (euc[0] & 0x7F, euc[1] & 0x7F) + fields.encode("euc_jp") + b"\n"


def fixture_kanjidic(leave_out=""):
    """A KANJIDIC of every table kanji but those left out, written for the
    tests: each kanji the on-reading カ, the kun-readings き.る and -っと, a
    name reading, and a meaning naming the kanji's first position. Its
    dictionary is fixture_lines()."""
    lines = [b"# KANJIDIC-format fixture\n"]
    for p, char in enumerate(TABLE_CHARS, 1):
        if char not in leave_out and TABLE_CHARS.index(char) == p - 1:
            lines.append(kanjidic_line(char, "U0000 B1 Yka4 カ き.る -っと T1 な {meaning %d} {of, it}" % p))
    return b"".join(lines)


def fixture_lines():
    lines = []
    for char in TABLE_CHARS:
        lines += [b"KA", b"ki(ru), -tto", b"meaning %d, of, it" % (TABLE_CHARS.index(char) + 1)]
    return lines

HEAD = (b"<HTML>\n<META http-equiv=Content-Type content=text/html;CHARSET=x-sjis>\n<TITLE>%s</TITLE>\n"
        b"<BODY>\n<TABLE BORDER=\"1\">\n")
TAIL = b"</TABLE>\n</BODY>\n</HTML>\n"


def build_root(program):
    """The build tree a program of it lies in: the folder of CMakeCache.txt."""
    folder = os.path.dirname(os.path.abspath(program))
    while not os.path.exists(os.path.join(folder, "CMakeCache.txt")) and os.path.dirname(folder) != folder:
        folder = os.path.dirname(folder)
    return folder


def list_bytes(positions):
    return b"".join(b"%d\r\n" % n for n in [len(positions)] + positions)


def row(kanji, cells, face=None):
    font = b"" if face is None else b' FACE="' + face + b'"'
    return (b"<TR>\n<TD WIDTH=\"10\"><FONT SIZE=\"6\"" + font + b">" + kanji + b"</FONT></TD>\n"
            b"<TD WIDTH=\"80\">" + cells[0] + b"</TD>\n<TD WIDTH=\"200\">" + cells[1] + b"</TD>\n"
            b"<TD WIDTH=\"400\">" + cells[2] + b"</TD>\n</TR>\n")


def numbered_dictionary(lines):
    return b"".join(b"L%d\r\n" % i for i in range(1, lines + 1))


def drain_terminal(fd):
    """What the other side of a terminal wrote, up to its last writer's end."""
    got = b""
    while True:
        try:
            piece = os.read(fd, 4096)
        except OSError:  # EIO: the terminal's last writer is gone
            break
        if not piece:
            break
        got += piece
    return got


# What kanjicards says after cards with a text were written without MeCab
# (program_env leaves it out); on Windows, where the programs carry MeCab's
# dictionary beside them, with no word on installing it.
def no_mecab_warning():
    if OPTS.windows:
        return b"kanjicards: mecab: no MeCab dictionary; the words of the sentences are left out\n"
    return (b"kanjicards: mecab: no MeCab dictionary; the words of the sentences are left out "
            b"(apt install mecab-ipadic-utf8)\n")


def program_env(settings=None):
    """The environment of a run: no locale, so that the messages are the
    English of every version, unless settings (LANG and the like) give one.
    Under Wine: quiet, without the .NET and browser add-ons that a new Wine
    prefix would offer to install, on a Hungarian system (ANSI code page
    1250), as a learner's Windows is, and as an English user unless settings
    say otherwise (Wine takes the display language from LC_MESSAGES, and
    takes C for its default, the system's)."""
    env = {k: v for k, v in os.environ.items() if k not in ("LANG", "LANGUAGE") and not k.startswith("LC_")}
    if OPTS is not None and OPTS.emulator:
        env["LANG"] = "hu_HU.UTF-8"
        if not [k for k in settings or {} if k != "MECABRC"]:
            env["LC_MESSAGES"] = "en_US.UTF-8"
    # No MeCab unless a test asks for it (MECABRC None): its words come
    # from whatever dictionary is installed.
    env["MECABRC"] = os.path.join(os.sep, "nonexistent", "mecabrc")
    env.update(settings or {})
    env = {k: v for k, v in env.items() if v is not None}
    env.setdefault("WINEDEBUG", "-all")
    env.setdefault("WINEDLLOVERRIDES", "mscoree,mshtml=")
    return env


class Case(unittest.TestCase):
    """A test in a fresh temporary folder that runs the programs there."""

    def setUp(self):
        self._tmp = tempfile.TemporaryDirectory()
        self.dir = self._tmp.name

    def tearDown(self):
        self._tmp.cleanup()

    def path(self, name):
        return os.path.join(self.dir, name)

    def noting_browser(self):
        """The programs' environment with a browser first in the PATH
        (xdg-open, which Wine's shell runs) that notes what it was given,
        and a call that waits for that note, at most a minute, and gives it."""
        browser = self.path("browser")
        os.makedirs(browser)
        with open(os.path.join(browser, "xdg-open"), "w") as f:
            f.write('#!/bin/sh\nprintf "%%s\\n" "$@" > "%s/opened"\n' % browser)
        os.chmod(os.path.join(browser, "xdg-open"), 0o755)
        env = program_env()
        env["PATH"] = browser + os.pathsep + env["PATH"]
        opened = os.path.join(browser, "opened")

        def noted():
            deadline = time.monotonic() + 60
            while not os.path.exists(opened) and time.monotonic() < deadline:
                time.sleep(0.2)
            with open(opened, "rb") as f:
                return f.read()
        return env, noted

    def put(self, name, data):
        path = self.path(name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(data)

    def get(self, name):
        with open(self.path(name), "rb") as f:
            return f.read()

    def run_program(self, program, *args, stdin=None, cwd=None, settings=None):
        for attempt in range(2):
            p = subprocess.run(OPTS.emulator + [program, *args], cwd=cwd or self.dir, input=stdin,
                               stdin=None if stdin is not None else subprocess.DEVNULL,
                               capture_output=True, env=program_env(settings), timeout=120)
            # Wine has been seen, once in many runs, to lose the error line of
            # a program that fails at once; a failure that writes nothing is
            # an outcome no program here has, so it is run once more there.
            if not (OPTS.emulator and p.returncode not in (0, 255) and not p.stderr and attempt == 0):
                break
        return p.returncode, p.stdout, p.stderr

    def scan(self, *args, **kw):
        return self.run_program(OPTS.scan, *args, **kw)

    def page(self, *args, **kw):
        return self.run_program(OPTS.page, *args, **kw)

    def assert_failure(self, result, program, path, reason):
        """Status 1, nothing on standard output, one line naming the file."""
        rc, out, err = result
        self.assertEqual(rc, 1, err)
        self.assertEqual(out, b"")
        prefix = b"%s: %s: " % (program.encode(), path.encode())
        if OPTS.windows:
            # The C runtime words some reasons differently; the form holds.
            self.assertTrue(err.startswith(prefix) and err.endswith(b"\n") and err.count(b"\n") == 1, err)
        else:
            self.assertEqual(err, prefix + reason.encode() + b"\n")

    def check_file_failures(self, program, path, good_input, arguments=lambda source, target: (source, target)):
        """Each file failure gives status 1 and one line naming the file, and
        leaves every file as it was: an old output keeps its bytes, a new
        one is not created. arguments places the input and the output on
        the program's command line."""
        enoent, eisdir, enotdir = "No such file or directory", "Is a directory", "Not a directory"
        cases = [
            # name, input, output, the path named, reason
            ("missing input", "missing", "old", "missing", enoent),
            ("missing input, new output", "missing", "new", "missing", enoent),
            ("directory as input", "dir", "old", "dir", eisdir),
            ("input through a file", "file/x", "old", "file/x", enotdir),
            ("output in a missing folder", "in", "nodir/out", "nodir/out", enoent),
            ("directory as output", "in", "dir", "dir", eisdir),
            ("output through a file", "in", "file/x", "file/x", enotdir),
            ("full disk", "in", "/dev/full", "/dev/full", "No space left on device"),
        ]
        for name, source, target, named, reason in cases:
            with self.subTest(name):
                if target == "/dev/full":
                    self.posix_only()
                os.makedirs(self.path("dir"), exist_ok=True)
                self.put("file", b"plain")
                self.put("in", good_input)
                self.put("old", b"old output")
                self.assert_failure(self.run_program(path, *arguments(source, target)), program, named, reason)
                self.assertEqual(self.get("old"), b"old output")
                self.assertEqual(self.get("file"), b"plain")
                self.assertFalse(os.path.exists(self.path("new")))
                self.assertFalse(os.path.exists(self.path("nodir")))

    def posix_only(self):
        if OPTS.windows:
            self.skipTest("needs a POSIX device file")


class ScanCli(Case):
    def test_usage(self):
        for args in [(), ("only.sjs",)]:
            self.assertEqual(self.scan(*args), (255, SCAN_USAGE, b""))
        self.assertEqual(os.listdir(self.dir), [])

    def test_list_bytes(self):
        cases = [
            (b"", b"0\r\n"),
            (NICHI + HON + NICHI, b"2\r\n5\r\n25\r\n"),
            (b"A" + TSUKI + NICHI, b"1\r\n1388\r\n"),
            (b"\x97\xef" * 3, b"2\r\n480\r\n1534\r\n"),
            (NICHI + b"\r\n" + HON + b"\r\n\x1a\x1a" + TSUKI + b"\x96", b"3\r\n5\r\n25\r\n17\r\n"),
        ]
        for text, expected in cases:
            self.put("in.sjs", text)
            # Some of these texts warn; the warning has a test of its own.
            self.assertEqual(self.scan("in.sjs", "out.lst", "extra", "args")[:2], (0, b""))
            self.assertEqual(self.get("out.lst"), expected)

    def test_sample(self):
        self.assertEqual(self.scan(os.path.join(OPTS.samples, "sample.sjs"), "sample.lst"), (0, b"", b""))
        self.assertEqual(self.get("sample.lst"), list_bytes(SAMPLE_POSITIONS))

    def test_existing_output_is_replaced_and_same_path_works(self):
        self.put("out.lst", b"x" * 100)
        self.put("in.sjs", HON)
        self.assertEqual(self.scan("in.sjs", "out.lst")[0], 0)
        self.assertEqual(self.get("out.lst"), b"1\r\n25\r\n")
        self.put("same", NICHI * 1000)
        self.assertEqual(self.scan("same", "same")[0], 0)
        self.assertEqual(self.get("same"), b"1\r\n5\r\n")

    def test_pipe_input(self):
        self.posix_only()
        text = (HON + b"\x82\xa0" * 100000 + NICHI) * 3
        self.assertEqual(self.scan("/dev/stdin", "out.lst", stdin=text), (0, b"", b""))
        self.assertEqual(self.get("out.lst"), b"2\r\n25\r\n5\r\n")
        # A named FIFO whose writer is gone as soon as it has written: the
        # scan must read what it wrote, not wait for another writer.
        os.mkfifo(self.path("fifo"))
        writer = subprocess.Popen(["sh", "-c", "printf '\\223\\372\\226\\173' > fifo"], cwd=self.dir)
        self.assertEqual(self.scan("fifo", "fifo.lst"), (0, b"", b""))
        writer.wait(timeout=60)
        self.assertEqual(self.get("fifo.lst"), b"2\r\n5\r\n25\r\n")


    def test_warning_for_pairs_that_left_the_characters(self):
        warning = (b"kanjiscan: in.sjs: byte %d starts a pair that is neither a double-byte character nor CR LF: "
                   b"single-byte characters shift the pairs after them, so the list may miss kanji or hold "
                   b"wrong ones (make the text the scanner's input with kanjiprep first; see kanjiprep(1))\n")
        cases = [
            ("clean text", NICHI + b"\r\n" + HON + b"\x81\x40", b"2\r\n5\r\n25\r\n", b""),
            ("a letter first", b"A" + TSUKI + NICHI, b"1\r\n1388\r\n", warning % 1),
            ("a lone LF, then more", NICHI + b"\n" + HON + b"\nxy", b"1\r\n5\r\n", warning % 3),
        ]
        for name, text, expected, err in cases:
            with self.subTest(name):
                self.put("in.sjs", text)
                self.assertEqual(self.scan("in.sjs", "out.lst"), (0, b"", err))
                self.assertEqual(self.get("out.lst"), expected)

    def test_kanji_at_the_edges_of_the_reads(self):
        """Texts of every size around the reads (16 KiB first, then 128 KiB),
        a kanji in the last pair before each read's end and in the first
        after it, and one in the file's last pair: each is listed, in order."""
        kib = 1024
        edges = [16 * kib, 144 * kib, 272 * kib]
        for size in [0, 1, 2] + [e + d for e in edges for d in (-1, 0, 1, 2)]:
            with self.subTest(size=size):
                text = bytearray(b"\x82\xa0" * (size // 2) + b"\x82" * (size % 2))
                positions, next_position = [], 1
                for at in [a for e in edges for a in (e - 2, e) if a + 2 <= size] + [size - size % 2 - 2]:
                    if 0 <= at and next_position not in positions and text[at:at + 2] == b"\x82\xa0":
                        text[at:at + 2] = TABLE_SJIS[2 * next_position - 2:2 * next_position]
                        positions.append(next_position)
                        next_position += 1
                self.put("in.sjs", bytes(text))
                self.assertEqual(self.scan("in.sjs", "out.lst"), (0, b"", b""))
                self.assertEqual(self.get("out.lst"), list_bytes(positions))

    def put_large_text(self, name, mib_in_all, kanji_at, odd_at):
        """Hiragana of mib_in_all MiB with 日, 暦, 本 and 暦 again at the MiB
        offsets kanji_at, and a letter in place of a lead byte at MiB odd_at,
        which shifts the pairs after it (before the last 暦)."""
        mib = 1 << 20
        text = bytearray(b"\x82\xa0" * (mib_in_all * mib // 2))
        koyomi = b"\x97\xef"
        for offset, kanji in zip(kanji_at, [NICHI, koyomi, HON, koyomi]):
            text[offset * mib:offset * mib + 2] = kanji
        text[odd_at * mib] = 0x41
        text.insert(odd_at * mib + 1, 0x82)
        self.put(name, bytes(text))

    def test_large_file(self):
        """A file large enough to be scanned in chunks on every core gives the
        one-stream list and names the first odd byte of the whole."""
        mib = 1 << 20
        self.put_large_text("big.sjs", 24, [3, 12, 15, 18], 17)
        rc, out, err = self.scan("big.sjs", "out.lst")
        self.assertEqual((rc, out), (0, b""))
        self.assertTrue(err.startswith(b"kanjiscan: big.sjs: byte %d starts a pair" % (17 * mib + 1)), err)
        # 暦 at 18 MiB is no longer on a pair boundary.
        self.assertEqual(self.get("out.lst"), b"3\r\n5\r\n480\r\n25\r\n")

    def test_large_file_on_one_and_two_threads(self):
        """On one hardware thread one stream, on two without AVX-512 the
        chunks by the probe (two chunks alone, then two at once), whichever
        way it chooses: the same list and warning as on every thread."""
        if OPTS.windows or not hasattr(os, "sched_setaffinity") or len(os.sched_getaffinity(0)) < 2:
            self.skipTest("needs Linux and two hardware threads")
        mib = 1 << 20
        self.put_large_text("big.sjs", 72, [3, 40, 50, 60], 55)  # four chunks of 18 MiB
        cpus = sorted(os.sched_getaffinity(0))
        for threads in ([cpus[0]], cpus[:2]):
            for kernel in ["plain", "sse2", "avx2", None]:
                with self.subTest(threads=len(threads), kernel=kernel):
                    env = program_env({"KANJI_KERNEL": kernel} if kernel else None)
                    p = subprocess.run([OPTS.scan, "big.sjs", "out.lst"], cwd=self.dir, capture_output=True,
                                       stdin=subprocess.DEVNULL, env=env, timeout=120,
                                       preexec_fn=lambda: os.sched_setaffinity(0, threads))
                    self.assertEqual((p.returncode, p.stdout), (0, b""))
                    self.assertTrue(p.stderr.startswith(b"kanjiscan: big.sjs: byte %d starts a pair" % (55 * mib + 1)),
                                    p.stderr)
                    self.assertEqual(self.get("out.lst"), b"3\r\n5\r\n480\r\n25\r\n")
        os.remove(self.path("big.sjs"))

    def test_complete_list_ends_the_scan(self):
        table = TABLE_SJIS
        everything = list_bytes(list(range(1, 1946)))
        # A file is not read on: 64 GiB of sparse tail would take a minute.
        with open(self.path("big.sjs"), "wb") as f:
            f.write(table + b"A" + NICHI)
            f.truncate(64 << 30)
        self.assertEqual(self.scan("big.sjs", "out.lst"), (0, b"", b""))
        self.assertEqual(self.get("out.lst"), everything)
        os.remove(self.path("big.sjs"))
        if OPTS.windows:
            return
        # A pipe is read to its end, so that its writer is not cut off.
        self.put("table.sjs", table)
        p = subprocess.run(["bash", "-c", "set -o pipefail; { cat table.sjs; head -c 50000000 /dev/zero; } | "
                            "\"$0\" /dev/stdin out.lst", OPTS.scan], cwd=self.dir, capture_output=True,
                           stdin=subprocess.DEVNULL, timeout=120)
        self.assertEqual((p.returncode, p.stdout, p.stderr), (0, b"", b""))
        self.assertEqual(self.get("out.lst"), everything)


class DictCli(Case):
    def dict(self, *args):
        return self.run_program(OPTS.dict, *args)

    def test_usage(self):
        for args in [(), ("only",)]:
            self.assertEqual(self.dict(*args), (255, message_usage(DICT_USAGE), b""))
        self.assertEqual(os.listdir(self.dir), [])

    def test_whole_dictionary(self):
        self.put("kanjidic", fixture_kanjidic())
        self.put("kanji.hun", b"old")
        self.assertEqual(self.dict("kanjidic", "kanji.hun"), (0, b"", b""))
        self.assertEqual(self.get("kanji.hun"), b"".join(line + b"\r\n" for line in fixture_lines()))

    def test_own_lines_win(self):
        self.put("kanjidic", fixture_kanjidic())
        # Line 1 replaced, line 2 empty so generated, line 3 in Latin-2, a
        # line of 300 bytes cut to 255, LF ends, and 0x1A ending the data.
        self.put("own.hun", b"SAJAT\r\n\r\negy, \xe9n, \xf5\n" + b"h" * 300 + b"\n\x1amore\n")
        self.assertEqual(self.dict("kanjidic", "out.hun", "own.hun"), (0, b"", b""))
        expected = fixture_lines()
        expected[0], expected[2], expected[3] = b"SAJAT", b"egy, \xe9n, \xf5", b"h" * 255
        self.assertEqual(self.get("out.hun"), b"".join(line + b"\r\n" for line in expected))

    def test_later_own_files_win_line_by_line(self):
        self.put("kanjidic", fixture_kanjidic())
        # The first file sets lines 1 to 3; the second leaves line 1 to it,
        # replaces line 2, and adds line 6; the third replaces line 3 again.
        self.put("a.hun", b"A1\r\nA2\r\nA3\r\n")
        self.put("b.hun", b"\r\nB2\r\n\r\n\r\n\r\nB6\r\n")
        self.put("c.hun", b"\n\nC3\n")
        self.assertEqual(self.dict("kanjidic", "out.hun", "a.hun", "b.hun", "c.hun"), (0, b"", b""))
        expected = fixture_lines()
        expected[0], expected[1], expected[2], expected[5] = b"A1", b"B2", b"C3", b"B6"
        self.assertEqual(self.get("out.hun"), b"".join(line + b"\r\n" for line in expected))

    def test_sample_dictionary_as_own_lines_and_the_page(self):
        """The README's way to a whole dictionary: the sample's lines win,
        the rest comes from KANJIDIC, and kanjipage reads the result."""
        self.put("kanjidic", fixture_kanjidic())
        sample = os.path.join(OPTS.samples, "kanji.hun")
        self.assertEqual(self.dict("kanjidic", "kanji.hun", sample), (0, b"", b""))
        with open(sample, "rb") as f:
            own = f.read().split(b"\r\n")
        lines = self.get("kanji.hun").split(b"\r\n")
        self.assertEqual(len(lines), 5836)
        for i, line in enumerate(fixture_lines()):
            self.assertEqual(lines[i], own[i] if i < len(own) and own[i] else line, i + 1)
        self.put("a.lst", b"3\r\n5\r\n1945\r\n14\r\n")
        self.assertEqual(self.page("a.lst", "a.htm"), (0, b"", b""))
        rows = self.get("a.htm").split(b"<TR>\n")[1:]
        self.assertIn(b"<TD WIDTH=\"80\">NICHI, JITSU</TD>", rows[0])
        self.assertIn(b"<TD WIDTH=\"400\">meaning 1945, of, it</TD>", rows[1])
        # 百 (14): the sample leaves its kun-reading line empty, for KANJIDIC's.
        self.assertIn(b"<TD WIDTH=\"80\">HYAKU</TD>\n<TD WIDTH=\"200\">ki(ru), -tto</TD>", rows[2])


class DictBadInput(Case):
    def test_not_kanjidic(self):
        lacking = "not KANJIDIC, or not all of it: no entry for %d of the 1945 table positions"
        with open(os.path.join(OPTS.samples, "sample.sjs"), "rb") as f:
            sjis = f.read()
        cases = [
            ("empty", b"", lacking % 1945),
            ("random bytes", bytes((i * 7919 + 13) % 256 for i in range(100000)), lacking % 1945),
            ("a Shift_JIS text", sjis, lacking % 1945),
            ("KANJIDIC without three kanji", fixture_kanjidic("\u4eba\u66a6\u7554"), lacking % 4),
            ("lines with a wrong code", fixture_kanjidic().replace(b"\xbf\xcd 3F4D", b"\xbf\xcd 3F4E"), lacking % 1),
        ]
        for name, data, reason in cases:
            with self.subTest(name):
                self.put("kanjidic", data)
                self.put("old.hun", b"old")
                self.assert_failure(self.run_program(OPTS.dict, "kanjidic", "old.hun"), "kanjidict", "kanjidic", reason)
                self.assertEqual(self.get("old.hun"), b"old")
                self.assert_failure(self.run_program(OPTS.dict, "kanjidic", "new.hun"), "kanjidict", "kanjidic", reason)
                self.assertFalse(os.path.exists(self.path("new.hun")))

    def test_malformed_lines_are_skipped(self):
        data = fixture_kanjidic()
        self.put("kanjidic", b"garbage\n\xbf\xcd 3F4E {bad}\n\xff\xff\xff\n" + data)
        self.assertEqual(self.run_program(OPTS.dict, "kanjidic", "out.hun"), (0, b"", b""))
        self.assertEqual(self.get("out.hun"), b"".join(line + b"\r\n" for line in fixture_lines()))

    def test_files(self):
        self.check_file_failures("kanjidict", OPTS.dict, fixture_kanjidic())

    def test_own_dictionary_that_cannot_be_read(self):
        self.put("kanjidic", fixture_kanjidic())
        self.put("old.hun", b"old")
        self.put("good.hun", b"good\r\n")
        for own in [("missing.hun",), ("good.hun", "missing.hun"), ("missing.hun", "good.hun")]:
            with self.subTest(own):
                self.assert_failure(self.run_program(OPTS.dict, "kanjidic", "old.hun", *own), "kanjidict",
                                    "missing.hun", "No such file or directory")
                self.assertEqual(self.get("old.hun"), b"old")


class ScanBadInput(Case):
    def test_files(self):
        self.check_file_failures("kanjiscan", OPTS.scan, NICHI)


class PageCli(Case):
    def test_usage(self):
        for args in [(), ("only.lst",)]:
            self.assertEqual(self.page(*args), (255, PAGE_USAGE, b""))
        self.assertEqual(os.listdir(self.dir), [])

    def test_golden_page(self):
        self.put("kanji.hun", numbered_dictionary(100))
        self.put("a.lst", b"2\r\n5\r\n25\r\n")
        self.assertEqual(self.page("a.lst", "a.htm"), (0, b"", b""))
        expected = (HEAD % b"a.lst" + row(NICHI, [b"L13", b"L14", b"L15"]) +
                    row(HON, [b"L73", b"L74", b"L75"]) + TAIL)
        self.assertEqual(self.get("a.htm"), expected)

    def test_face(self):
        self.put("kanji.hun", numbered_dictionary(3))
        self.put("a.lst", b"1\n1\n")
        cells = [b"L1", b"L2", b"L3"]
        cases = [
            ((), None),
            (("MS Mincho",), b"MS Mincho"),
            (("",), b""),
            (("IPAGothic", "ignored", "too"), b"IPAGothic"),
        ]
        for extra, face in cases:
            with self.subTest(extra=extra):
                self.assertEqual(self.page("a.lst", "a.htm", *extra)[0], 0)
                self.assertEqual(self.get("a.htm"), HEAD % b"a.lst" + row(b"\x90\x6c", cells, face) + TAIL)

    def test_escaping(self):
        self.put("kanji.hun", b"<b>&amp;\r\n\"q\"\r\n<script>x</script>\r\n")
        self.put("a.lst", b"1 1")
        face = 'A"B<C>' if not OPTS.windows else "A&B"
        self.assertEqual(self.page("a.lst", "a.htm", face)[0], 0)
        escaped_face = b"A&quot;B&lt;C&gt;" if not OPTS.windows else b"A&amp;B"
        cells = [b"&lt;b&gt;&amp;amp;", b"&quot;q&quot;", b"&lt;script&gt;x&lt;/script&gt;"]
        self.assertEqual(self.get("a.htm"), HEAD % b"a.lst" + row(b"\x90\x6c", cells, escaped_face) + TAIL)

    def test_missing_or_unreadable_dictionary(self):
        self.put("a.lst", b"2 480 1534")
        koyomi = row(b"\x97\xef", [b"", b"", b""])
        for name, reason in [("missing", "No such file or directory"), ("directory", "Is a directory")]:
            with self.subTest(name):
                if name == "directory":
                    os.mkdir(self.path("kanji.hun"))
                rc, out, err = self.page("a.lst", "a.htm")
                self.assertEqual((rc, out), (0, b""))
                if OPTS.windows:
                    self.assertTrue(err.startswith(b"kanjipage: kanji.hun: ") and err.count(b"\n") == 1, err)
                else:
                    self.assertEqual(err, b"kanjipage: kanji.hun: %s; the text cells stay empty\n" % reason.encode())
                self.assertEqual(self.get("a.htm"), HEAD % b"a.lst" + koyomi + koyomi + TAIL)

    def test_list_and_page_at_the_same_path(self):
        self.put("kanji.hun", numbered_dictionary(15))
        self.put("same", b"1\r\n5\r\n")
        self.assertEqual(self.page("same", "same"), (0, b"", b""))
        self.assertEqual(self.get("same"), HEAD % b"same" + row(NICHI, [b"L13", b"L14", b"L15"]) + TAIL)

    def test_sample_end_to_end(self):
        with open(os.path.join(OPTS.samples, "kanji.hun"), "rb") as f:
            self.put("kanji.hun", f.read())
        self.assertEqual(self.scan(os.path.join(OPTS.samples, "sample.sjs"), "s.lst")[0], 0)
        self.assertEqual(self.page("s.lst", "s.htm"), (0, b"", b""))
        page = self.get("s.htm")
        self.assertEqual(page.count(b"<TR>\n"), len(SAMPLE_POSITIONS))
        self.assertNotIn(b"\r", page)
        self.assertNotIn(b"<TD WIDTH=\"80\"></TD>", page, "every sample kanji has a dictionary record")
        # 人 is not in the sample; 日 (position 5) is, with its record.
        self.assertIn(b"<TD WIDTH=\"80\">NICHI, JITSU</TD>", page)


# Lists that are not valid, and the reason every program that reads a list
# gives for each.
BAD_LISTS = [
    ("empty", b"", "the count is missing"),
    ("text", b"kanji\r\n", "the count is not a number"),
    ("overflow in the count", b"99999999999\r\n1\r\n", "the count is out of range"),
    ("overflow in a position", b"2\r\n1\r\n99999999999\r\n", "position 2 is out of range 1 to 1945"),
    ("position 0", b"1\r\n0\r\n", "position 1 is out of range 1 to 1945"),
    ("position 1946", b"2\r\n5\r\n1946\r\n", "position 2 is out of range 1 to 1945"),
    ("negative position", b"1\r\n-5\r\n", "position 1 is out of range 1 to 1945"),
    ("fewer positions than the count", b"3\r\n5\r\n25\r\n", "position 3 of 3 is missing"),
    ("a huge count with two positions", b"2147483647\r\n5\r\n25\r\n", "position 3 of 2147483647 is missing"),
    ("a position that is text", b"2\r\n5\r\nfive\r\n", "position 2 is not a number"),
]


class PageBadInput(Case):
    def test_bad_lists(self):
        self.put("kanji.hun", numbered_dictionary(9))
        for name, data, reason in BAD_LISTS:
            with self.subTest(name):
                self.put("bad.lst", data)
                self.put("old.htm", b"old page")
                self.assert_failure(self.page("bad.lst", "old.htm"), "kanjipage", "bad.lst", reason)
                self.assertEqual(self.get("old.htm"), b"old page")
                self.assert_failure(self.page("bad.lst", "new.htm"), "kanjipage", "bad.lst", reason)
                self.assertFalse(os.path.exists(self.path("new.htm")))

    def test_files(self):
        self.put("kanji.hun", numbered_dictionary(15))
        self.check_file_failures("kanjipage", OPTS.page, b"1 5")

    def test_hostile_dictionaries(self):
        long_line = bytes(range(0x21, 0x7f)) * 4  # 376 printable bytes
        high = bytes(range(0x80, 0x100))
        cases = [
            ("an over-long line is cut and the next lines stay aligned",
             long_line + b"\r\nkun\r\nmeaning\r\n", [long_line[:255], b"kun", b"meaning"]),
            ("NUL ends a cell", b"ab\x00cd\r\n\x00\r\nx\r\n", [b"ab", b"", b"x"]),
            ("bytes 0x80 to 0xFF", high + b"\r\n\r\n\r\n",
             [bytes(b"aeiooouuu"[[0xE1, 0xE9, 0xED, 0xF3, 0xF5, 0xF6, 0xFA, 0xFB, 0xFC].index(c)]
                    if c in (0xE1, 0xE9, 0xED, 0xF3, 0xF5, 0xF6, 0xFA, 0xFB, 0xFC) else c for c in high),
              b"", b""]),
            ("lone CRs end a cell's text", b"on  \r  off\r\n\rk\r\nm\r\r\r\n", [b"on", b"", b"m"]),
        ]
        for name, dictionary, cells in cases:
            with self.subTest(name):
                self.put("kanji.hun", dictionary)
                self.put("a.lst", b"1\r\n1\r\n")
                self.assertEqual(self.page("a.lst", "a.htm"), (0, b"", b""))
                escaped = [c.replace(b"&", b"&amp;").replace(b"<", b"&lt;").replace(b">", b"&gt;")
                           .replace(b'"', b"&quot;") for c in cells]
                self.assertEqual(self.get("a.htm"), HEAD % b"a.lst" + row(b"\x90\x6c", escaped) + TAIL)


class ReplaceCli(Case):
    """Outputs are replaced whole or not at all."""

    def setUp(self):
        super().setUp()
        self.posix_only()
        self.put("kanji.hun", numbered_dictionary(5835))
        self.put("full.lst", list_bytes(list(range(1, 1946))))
        self.put("table.sjs", TABLE_SJIS)
        self.put("kanjidic", fixture_kanjidic())

    def runs(self, target):
        """Each program with a large output to target."""
        return [("kanjiscan", [OPTS.scan, "table.sjs", target]),
                ("kanjipage", [OPTS.page, "full.lst", target]),
                ("kanjidict", [OPTS.dict, "kanjidic", target])]

    def test_a_full_disk_leaves_the_old_output(self):
        with small_file_system(self, "fs") as fs:
            for program, cmd in self.runs("fs/old"):
                with self.subTest(program):
                    with open(os.path.join(fs, "old"), "wb") as f:
                        f.write(b"old output")
                    os.chmod(os.path.join(fs, "old"), 0o640)
                    fill(os.path.join(fs, "filler"), room=4096)
                    self.assert_failure(self.run_program(*cmd), program, "fs/old", "No space left on device")
                    self.assertEqual(self.get("fs/old"), b"old output")
                    self.assertEqual(sorted(os.listdir(fs)), ["filler", "old"], "no temporary file is left")
                    os.remove(os.path.join(fs, "filler"))
                    # With room the same run replaces it, keeping its mode.
                    self.assertEqual(self.run_program(*cmd), (0, b"", b""))
                    self.assertGreater(len(self.get("fs/old")), 4096)
                    self.assertEqual(os.stat(os.path.join(fs, "old")).st_mode & 0o7777, 0o640)
                    self.assertEqual(sorted(os.listdir(fs)), ["old"])

    def test_modes(self):
        old = os.umask(0o027)
        try:
            for program, cmd in self.runs("out"):
                with self.subTest(program):
                    if os.path.exists(self.path("out")):
                        os.remove(self.path("out"))
                    self.assertEqual(self.run_program(*cmd)[0], 0)
                    self.assertEqual(os.stat(self.path("out")).st_mode & 0o7777, 0o640, "0666 less the umask")
                    os.chmod(self.path("out"), 0o604)
                    self.assertEqual(self.run_program(*cmd)[0], 0)
                    self.assertEqual(os.stat(self.path("out")).st_mode & 0o7777, 0o604, "the old file's mode")
        finally:
            os.umask(old)

    def test_symlinked_output_stays_a_link(self):
        os.mkdir(self.path("real"))
        self.put("real/target.lst", b"old")
        os.symlink("real/target.lst", self.path("link.lst"))
        self.assertEqual(self.scan("table.sjs", "link.lst"), (0, b"", b""))
        self.assertTrue(os.path.islink(self.path("link.lst")))
        self.assertEqual(self.get("real/target.lst"), self.get("full.lst"))
        self.assertEqual(os.listdir(self.path("real")), ["target.lst"])

    def test_standard_output(self):
        self.assertEqual(self.scan("table.sjs", "/dev/stdout"), (0, self.get("full.lst"), b""))
        # Redirected to a file, the shell's file is written in place.
        with open(self.path("redirect"), "wb") as out:
            p = subprocess.run([OPTS.scan, "table.sjs", "/dev/stdout"], cwd=self.dir, stdout=out,
                               stdin=subprocess.DEVNULL)
        self.assertEqual(p.returncode, 0)
        self.assertEqual(self.get("redirect"), self.get("full.lst"))

    def test_folder_that_takes_no_new_file(self):
        """The file is writable, its folder is not: written in place."""
        os.mkdir(self.path("ro"))
        self.put("ro/out.lst", b"old")
        prefix = []
        if os.geteuid() == 0:
            # Root writes into any folder: run as nobody, who owns the file.
            os.chmod(self.dir, 0o755)
            for name in ["table.sjs", "ro"]:
                os.chmod(self.path(name), 0o755)
            os.chown(self.path("ro/out.lst"), 65534, 65534)
            prefix = ["setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"]
        else:
            os.chmod(self.path("ro"), 0o555)
        try:
            p = subprocess.run(prefix + [OPTS.scan, "table.sjs", "ro/out.lst"], cwd=self.dir, capture_output=True,
                               stdin=subprocess.DEVNULL)
            self.assertEqual((p.returncode, p.stdout, p.stderr), (0, b"", b""))
            self.assertEqual(self.get("ro/out.lst"), self.get("full.lst"))
            self.assertEqual(os.listdir(self.path("ro")), ["out.lst"])
        finally:
            os.chmod(self.path("ro"), 0o755)


@contextlib.contextmanager
def small_file_system(case, name):
    """A file system of 1 MiB mounted at the case's folder name, for a full
    disk; the test is skipped, or fails under CI, where that needs root."""
    if os.geteuid() != 0:
        if os.environ.get("CI"):
            case.fail("mounting a small file system needs root")
        case.skipTest("mounting a small file system needs root")
    fs = case.path(name)
    os.mkdir(fs)
    subprocess.run(["mount", "-t", "tmpfs", "-o", "size=1m", "tmpfs", fs], check=True)
    try:
        yield fs
    finally:
        subprocess.run(["umount", fs], check=True)


def fill(path, room):
    """Fills the file system of path, then frees room bytes of it."""
    with open(path, "wb", buffering=0) as f:
        try:
            while True:
                f.write(b"\0" * 4096)
        except OSError:
            pass
    size = os.path.getsize(path)
    os.truncate(path, max(0, size - room))


def start_wine(emulator, program):
    """Starts Wine once, detached from our output pipes, and keeps its server
    up across the runs: each run then costs milliseconds, and Wine's
    background services do not hold the captured pipes of a test open."""
    quiet = dict(stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    for server in [os.path.join(os.path.dirname(emulator[0]), "wineserver"), shutil.which("wineserver")]:
        if server and os.path.exists(server):
            subprocess.Popen([server, "-p30"], env=program_env(), **quiet)
            break
    subprocess.run(emulator + [program], timeout=600, env=program_env(), **quiet)


def main(programs=(), optional=()):
    """Runs the tests of the module run as a script, this one or another
    that imports it; programs names the options of the further programs
    that it runs."""
    global OPTS
    parser = argparse.ArgumentParser()
    parser.add_argument("--scan", required=True)
    parser.add_argument("--page", required=True)
    parser.add_argument("--dict", required=True)
    parser.add_argument("--samples", required=True)
    parser.add_argument("--emulator", action="append", default=[])
    parser.add_argument("--windows", action="store_true")
    for name in programs:
        parser.add_argument("--" + name, required=True)
    for name in optional:
        parser.add_argument("--" + name.replace("_", "-"))
    OPTS, rest = parser.parse_known_args()
    if OPTS.emulator:
        start_wine(OPTS.emulator, OPTS.scan)
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)


if __name__ == "__main__":
    main()
