#!/usr/bin/env python3
"""Command-line tests of names that hold any character: every program on
files with Japanese and Hungarian names and in such folders, given by whole
path and by relative path; and what the programs print on a terminal (on
Windows a console). Under Wine the system is Hungarian (ANSI code page
1250), which holds no Japanese character."""

import fcntl
import os
import pty
import re
import select
import shutil
import struct
import subprocess
import termios
import time
import urllib.parse

import cli_test
from cli_test import HEAD, TABLE_CHARS, TAIL, Case, fixture_kanjidic, fixture_lines, list_bytes, numbered_dictionary, row
from study_cli_test import CARDS_HEAD, program_place, report

HITO = "人".encode("cp932")
# Where the text is and what it is called: a Japanese name, and plain names
# in a Japanese folder, an accented Hungarian one, and one with a character
# beyond U+FFFF, which UTF-16 holds as a surrogate pair.
PLACES = [
    ("Japanese name", "", "吾輩は猫である"),
    ("Japanese folder", "日本語", "猫"),
    ("Hungarian folder", "Letöltések", "könyv"),
    ("folder beyond U+FFFF", "Képek 😀", "text"),
]


def windows():
    return cli_test.OPTS.windows


def argument_bytes(text):
    """The bytes an argument had on the narrow command line: on Windows in
    code page 1250, each UTF-16 unit it lacks a '?'; elsewhere UTF-8."""
    if not windows():
        return text.encode()
    out = b""
    for c in text:
        try:
            out += c.encode("cp1250")
        except UnicodeEncodeError:
            out += b"?" * (2 if ord(c) > 0xFFFF else 1)
    return out


class NamesCase(Case):
    def run_program(self, *args, **kw):
        rc, out, err = super().run_program(*args, **kw)
        return rc, program_place(out), err

    def whole(self, relative):
        """The whole path of a file of the test folder, as Explorer gives it
        on Windows (Wine's Z: is the root)."""
        path = os.path.join(os.path.realpath(self.dir), relative)
        return "Z:" + path.replace("/", "\\") if windows() else path

    def relative(self, relative):
        return relative.replace("/", "\\") if windows() else relative


class NamesCli(NamesCase):
    def test_wine_runs_a_hungarian_system(self):
        """The tests' Wine has code page 1250, as a Hungarian Windows does
        (its cmd writes "ő" as 0xF5 there), so that a name outside it tests
        the programs' way past the ANSI code page."""
        if not windows():
            self.skipTest("Windows' code pages")
        p = subprocess.run(cli_test.OPTS.emulator + ["cmd", "/c", "echo", "ő"], capture_output=True,
                           stdin=subprocess.DEVNULL, env=cli_test.program_env(), timeout=120)
        if p.stdout != b"\xf5\r\n" and not os.environ.get("CI"):
            self.skipTest("no hu_HU.UTF-8 locale for Wine (localedef -i hu_HU -f UTF-8 hu_HU.UTF-8)")
        self.assertEqual(p.stdout, b"\xf5\r\n", "Wine's ANSI code page is not 1250")

    def test_every_program(self):
        """Each program reads its inputs, replaces its old output and names
        its files in such places; the cards' tags and kanjistudy's report
        hold the names in UTF-8."""
        opts = cli_test.OPTS
        self.put("kanji.hun", numbered_dictionary(3))
        position = TABLE_CHARS.index("人") + 1
        cells = [b"L1", b"L2", b"L3"]
        for name, folder, stem in PLACES:
            for form in ["relative", "whole"]:
                with self.subTest(name, path=form):
                    if os.path.exists(self.path("run")):
                        shutil.rmtree(self.path("run"))
                    place = os.path.join("run", folder)
                    os.makedirs(self.path(place))

                    def named(file):
                        relative = os.path.join(place, file)
                        return self.whole(relative) if form == "whole" else self.relative(relative)

                    def run(program, *args, err=b""):
                        self.assertEqual(self.run_program(program, *map(named, args)), (0, b"", err), program)

                    self.put(os.path.join(place, stem + ".txt"), "人".encode())
                    self.put(os.path.join(place, stem + ".sjs"), b"old")
                    run(opts.prep, stem + ".txt", stem + ".sjs")
                    self.assertEqual(self.get(os.path.join(place, stem + ".sjs")), HITO)
                    run(opts.scan, stem + ".sjs", stem + ".lst")
                    self.assertEqual(self.get(os.path.join(place, stem + ".lst")), list_bytes([position]))
                    run(opts.page, stem + ".lst", stem + ".htm")
                    self.assertEqual(self.get(os.path.join(place, stem + ".htm")),
                                     HEAD % argument_bytes(named(stem + ".lst")) + row(HITO, cells) + TAIL)
                    run(opts.cards, stem + ".lst", stem + ".cards.txt", stem + ".sjs", err=cli_test.no_mecab_warning())
                    self.assertEqual(self.get(os.path.join(place, stem + ".cards.txt")),
                                     CARDS_HEAD + ("人\tL1<br>L2<br>L3<br><b>人</b>\tkandzsi %s\t\t\n" % stem).encode())
                    self.put(os.path.join(place, "known.lst"), list_bytes([]))
                    run(opts.new, stem + ".lst", "known.lst", stem + ".new.lst")
                    self.assertEqual(self.get(os.path.join(place, stem + ".new.lst")), list_bytes([position]))
                    self.put(os.path.join(place, "kanjidic"), fixture_kanjidic())
                    self.put(os.path.join(place, "own.hun"), b"SAJAT\r\n")
                    run(opts.dict, "kanjidic", "kanji.hun", "own.hun")
                    self.assertEqual(self.get(os.path.join(place, "kanji.hun")),
                                     b"".join(line + b"\r\n" for line in [b"SAJAT"] + fixture_lines()[1:]))

                    os.remove(self.path(os.path.join(place, stem + ".htm")))
                    self.put(os.path.join(place, stem + ".cards.txt"), b"old cards")
                    page, cards = named(stem + ".htm"), named(stem + ".cards.txt")
                    self.assertEqual(self.run_program(opts.study, named(stem + ".txt")),
                                     (0, report(page, cards, 1, b"kanji.hun in the working directory"), b""))
                    self.assertEqual(self.get(os.path.join(place, stem + ".htm")),
                                     HEAD % argument_bytes(stem + ".txt") + row(HITO, cells) + TAIL)
                    self.assertEqual(self.get(os.path.join(place, stem + ".cards.txt")),
                                     CARDS_HEAD + ("人\tL1<br>L2<br>L3<br><b>人</b>\tkandzsi %s\t\t\n" % stem).encode())
                    # Each output replaced its old file by renaming; none of
                    # the temporary files is left.
                    self.assertEqual(sorted(os.listdir(self.path(place))), sorted(
                        [stem + e for e in [".txt", ".sjs", ".lst", ".htm", ".cards.txt", ".apkg", ".new.lst"]] +
                        ["known.lst", "kanjidic", "own.hun", "kanji.hun"]))

    def test_long_names(self):
        """An output whose name is near the system's limit (on Linux 255
        bytes, 85 kanji) is written, and its old file replaced, though the
        temporary file beside it could not repeat the whole name."""
        self.put("kanji.hun", b"")
        stem = "猫" * 80
        self.put(stem + ".txt", "人".encode())
        self.put(stem + ".sjs", b"old")
        self.assertEqual(self.run_program(cli_test.OPTS.prep, stem + ".txt", stem + ".sjs"), (0, b"", b""))
        self.assertEqual(self.get(stem + ".sjs"), HITO)
        self.assertEqual(self.run_program(cli_test.OPTS.study, stem + ".txt"), (0, report(
            stem + ".htm", stem + ".cards.txt", 1, b"kanji.hun in the working directory"), b""))
        self.assertTrue(self.get(stem + ".cards.txt").startswith(CARDS_HEAD + "人\t".encode()))
        self.assertEqual(sorted(os.listdir(self.dir)),
                         sorted(["kanji.hun"] + [stem + e for e in [".txt", ".sjs", ".htm", ".cards.txt", ".apkg"]]))

    def test_failures_name_the_path(self):
        """A file that is not there is named as it was given, in UTF-8."""
        for name, folder, stem in PLACES:
            with self.subTest(name):
                os.makedirs(self.path(folder), exist_ok=True)
                missing = self.relative(os.path.join(folder, stem + ".sjs"))
                self.assert_failure(self.scan(missing, "out.lst"), "kanjiscan", missing, "No such file or directory")
                self.assertFalse(os.path.exists(self.path("out.lst")))

    def test_dictionary_beside_the_program(self):
        """kanjistudy unpacked into a Japanese folder finds the kanji.hun
        beside it, and says where, when run from a Hungarian one."""
        os.makedirs(self.path("日本語/programok"))
        program = os.path.join(self.path("日本語/programok"), os.path.basename(cli_test.OPTS.study))
        shutil.copy(cli_test.OPTS.study, program)
        self.put("日本語/programok/kanji.hun", numbered_dictionary(3).replace(b"L", b"B"))
        self.put("Letöltések/könyv.txt", "人".encode())
        rc, out, err = self.run_program(program, "könyv.txt", cwd=self.path("Letöltések"))
        self.assertEqual((rc, err), (0, b""))
        beside = self.whole("日本語/programok/kanji.hun").encode()
        self.assertEqual(program_place(out), report("könyv.htm", "könyv.cards.txt", 1,
                                                    b"kanji.hun beside the program, " + beside, copied=True))
        self.assertEqual(self.get("Letöltések/könyv.htm"),
                         HEAD % argument_bytes("könyv.txt") + row(HITO, [b"B1", b"B2", b"B3"]) + TAIL)


# Cursor and erase sequences that Wine's console sends to the terminal
# around what it shows.
CONSOLE_CONTROL = re.compile(rb"\x1b\[[0-9;?]*[A-Za-z]")


class ConsoleCli(NamesCase):
    """The programs on a terminal: under Wine a console, which shows the
    messages' Hungarian and Japanese characters whatever its code page;
    elsewhere the bytes go to the terminal as they are."""

    def on_terminal(self, program, *args, own_window=False, env=None):
        """Runs the program with standard output and error on a terminal, 400
        columns wide so that no line wraps; with own_window standard input
        too, as in the console window of a file dropped on the program, where
        a key is pressed once it asks. The text shown, without the console's
        control sequences and CRs."""
        master, slave = pty.openpty()
        fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", 50, 400, 0, 0))
        p = subprocess.Popen(cli_test.OPTS.emulator + [program, *args], cwd=self.dir,
                             stdin=slave if own_window else subprocess.DEVNULL, stdout=slave, stderr=slave,
                             env=env or cli_test.program_env())
        os.close(slave)
        shown = b""
        asked = False
        deadline = time.monotonic() + 120
        quiet = 0
        while time.monotonic() < deadline:
            ready, _, _ = select.select([master], [], [], 1)
            if not ready:
                # Wine's console may still be writing what the program showed
                # after the program ended, later the busier the machine: the
                # terminal's end (EIO, below) is the sure sign, a few quiet
                # seconds after the end the fallback.
                if p.poll() is not None:
                    quiet += 1
                    if quiet >= 5:
                        break
                continue
            quiet = 0
            try:
                data = os.read(master, 65536)
            except OSError:
                break  # the program ended and closed the terminal
            if not data:
                break
            shown += data
            if own_window and not asked and b"Press a key" in shown:
                asked = True
                os.write(master, b"x")
        os.close(master)
        rc = p.wait(timeout=120)
        return rc, CONSOLE_CONTROL.sub(b"", shown).replace(b"\r", b"")

    def test_messages(self):
        """The usage text's á (0xE1 in the program: on a console the
        character) and names in UTF-8."""
        os.makedirs(self.path("日本語"))
        os.makedirs(self.path("Letöltések"))
        usage = b"Haszn\xe1lat: kanjiscan <input.sjs> <output.lst>\n"
        missing_jp, missing_hu = self.relative("日本語/猫.sjs"), self.relative("Letöltések/könyv.sjs")
        cases = [
            # arguments, status, what is shown
            ((), 255, usage.decode("cp1250").encode() if windows() else usage),
            ((missing_jp, "out.lst"), 1, ("kanjiscan: %s: " % missing_jp).encode()),
            ((missing_hu, "out.lst"), 1, ("kanjiscan: %s: " % missing_hu).encode()),
        ]
        for args, status, text in cases:
            with self.subTest(args=args):
                rc, shown = self.on_terminal(cli_test.OPTS.scan, *args)
                self.assertEqual(rc, status, shown)
                self.assertTrue(shown.startswith(text) and shown.endswith(b"\n"), shown)

    def test_warning_shows_the_character(self):
        """On a terminal kanjiprep's warning shows the character it left out
        (one of the BMP: Wine's console shows each half of a surrogate pair
        as U+FFFD)."""
        self.put("t.txt", "人ő".encode())
        rc, shown = self.on_terminal(cli_test.OPTS.prep, "t.txt", "t.sjs")
        self.assertEqual((rc, shown), (0, "kanjiprep: t.txt: 1 character that Shift_JIS cannot hold was left out, "
                                          "at byte 4 (U+0151 ő)\n".encode()))

    def test_own_window(self):
        """kanjistudy, started on a text in a Japanese folder in a console of
        its own: the report readable, the page opened in the browser (under
        Wine a browser in the PATH, here one that notes what it was given),
        and a key awaited. Outside Windows it does neither."""
        self.put("kanji.hun", b"")
        self.put("日本語/吾輩は猫である.txt", "人".encode())
        env, opened = self.noting_browser()
        text = self.relative("日本語/吾輩は猫である.txt")
        rc, shown = self.on_terminal(cli_test.OPTS.study, text, own_window=True, env=env)
        shown = program_place(shown)
        self.assertEqual(rc, 0, shown)
        stem = text[:-len(".txt")]
        expected = report(stem + ".htm", stem + ".cards.txt", 1, b"kanji.hun in the working directory")
        if not windows():
            self.assertEqual(shown, expected)
            return
        self.assertIn(expected + b"Press a key to close this window.\n", shown)
        page = urllib.parse.quote(os.path.join(os.path.realpath(self.dir), "日本語", "吾輩は猫である.htm"))
        self.assertEqual(opened(), b"file://" + page.encode() + b"\n")


if __name__ == "__main__":
    cli_test.main(programs=["study", "prep", "new", "cards"])
