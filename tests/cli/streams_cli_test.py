#!/usr/bin/env python3
"""Command-line tests of what every program writes to its standard streams
beyond its messages' words: a write that fails is reported and fails the
run, and a file name that would act on the terminal reaches it quoted, in a
form that bash reads back as the same name."""

import os
import subprocess
import sys

import cli_test
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import needs  # noqa: E402
from cli_test import Case

PROGRAMS = ["scan", "page", "dict", "new", "prep", "cards", "study"]


def label(option):
    name = os.path.basename(getattr(cli_test.OPTS, option))
    return (name[:-len(".exe")] if name.endswith(".exe") else name).encode()


def missing_input_args(option, name):
    """A run of the program whose first input is the missing file name."""
    return {"scan": [name, "out.lst"], "page": [name, "out.htm"], "dict": [name, "out.hun"],
            "new": [name, "k.lst", "n.lst"], "prep": [name, "out.sjs"], "cards": [name, "out.txt"],
            "study": [name]}[option]


class StreamsCase(Case):
    def run_to(self, option, args, stdout=subprocess.PIPE, stderr=subprocess.PIPE, settings=None):
        p = subprocess.run(cli_test.OPTS.emulator + [getattr(cli_test.OPTS, option), *args], cwd=self.dir,
                           stdin=subprocess.DEVNULL, stdout=stdout, stderr=stderr,
                           env=cli_test.program_env(settings), timeout=120)
        return p.returncode, p.stdout, p.stderr


class LostOutput(StreamsCase):
    def setUp(self):
        super().setUp()
        self.posix_only()

    def test_usage_to_a_full_device(self):
        """Every usage text into /dev/full: status 1 and the reason, not
        255 as if it had been read."""
        for option in PROGRAMS:
            with self.subTest(option), open("/dev/full", "wb") as full:
                self.assertEqual(self.run_to(option, [], stdout=full),
                                 (1, None, label(option) + b": write error: No space left on device\n"))

    def test_report_to_a_full_device(self):
        """kanjistudy's report lost: the files are written, but the run
        fails and says why."""
        self.put("t.txt", "人".encode())
        self.put("kanji.hun", b"")
        with open("/dev/full", "wb") as full:
            rc, _, err = self.run_to("study", ["t.txt"], stdout=full)
        self.assertEqual((rc, err.splitlines()[-1]), (1, b"kanjistudy: write error: No space left on device"))
        self.assertTrue(os.path.exists(self.path("t.htm")))

    def test_messages_to_a_full_device(self):
        """A warning that standard error could not take fails a run that
        would pass; a run that fails still fails."""
        self.put("odd.sjs", b"a\x93\xfa")  # a single byte before the pair: the scanner's warning
        with open("/dev/full", "wb") as full:
            self.assertEqual(self.run_to("scan", ["odd.sjs", "out.lst"], stderr=full), (1, b"", None))
            self.assertEqual(self.run_to("scan", ["missing", "out.lst"], stderr=full), (1, b"", None))
        self.assertEqual(self.run_to("scan", ["odd.sjs", "out.lst"])[0], 0)

    def test_streams_closed_before_the_start(self):
        """A usage text into a closed standard output is lost too; a run
        that writes nothing there does not care that it is closed."""
        self.put("t.sjs", "人".encode("cp932"))
        p = subprocess.run(["sh", "-c", '"$@" >&-', "sh", cli_test.OPTS.scan], cwd=self.dir, capture_output=True,
                           env=cli_test.program_env())
        self.assertEqual((p.returncode, p.stderr), (1, b"kanjiscan: write error: Bad file descriptor\n"))
        p = subprocess.run(["sh", "-c", '"$@" >&-', "sh", cli_test.OPTS.scan, "t.sjs", "t.lst"], cwd=self.dir,
                           capture_output=True, env=cli_test.program_env())
        self.assertEqual((p.returncode, p.stderr), (0, b""))


class QuotedNames(StreamsCase):
    NAMES = [
        # what, name, as the message shows it under a UTF-8 locale
        ("an escape sequence", b"a\x1b[31mRED", b"'a'$'\\033''[31mRED'"),
        ("a line end and a quote", b"it's\nx", b"'it'\\''s'$'\\n''x'"),
        ("a C1 control in UTF-8", b"a\xc2\x9b1m", b"'a'$'\\302\\233''1m'"),
        ("a byte that is no UTF-8", b"k\xf6nyv", b"'k'$'\\366''nyv'"),
        ("Japanese and Hungarian, as they are", "日本/könyv".encode(), "日本/könyv".encode()),
    ]

    def test_every_program_quotes_a_name_that_would_change_the_terminal(self):
        settings = {"LANG": "C.UTF-8"}
        for what, name, shown in self.NAMES:
            if cli_test.OPTS.windows and b"\xf6" in name:
                continue  # a Windows name is UTF-16: no byte of it is outside UTF-8
            for option in PROGRAMS:
                with self.subTest(what=what, program=option):
                    rc, out, err = self.run_to(option, missing_input_args(option, os.fsdecode(name)),
                                               settings=settings)
                    prefix = label(option) + b": " + shown + b": "
                    if cli_test.OPTS.windows:
                        # A name that Windows takes for no file's ("Invalid argument").
                        self.assertEqual((rc, out, err[:len(prefix)], err.count(b"\n")), (1, b"", prefix, 1), err)
                    else:
                        self.assertEqual((rc, out, err), (1, b"", prefix + b"No such file or directory\n"))

    def test_bash_reads_the_quoted_name_back(self):
        for what, name, shown in self.NAMES:
            with self.subTest(what):
                p = subprocess.run(["bash", "-c", b"printf %s " + shown], capture_output=True, check=True)
                self.assertEqual(p.stdout, name)

    def test_the_report_quotes_the_names_it_holds(self):
        """kanjistudy's report names its outputs as the messages do."""
        self.posix_only()  # Windows takes no control character in a name
        self.put(os.fsdecode(b"a\x1b[1m.txt"), "人".encode())
        self.put("kanji.hun", b"")
        rc, out, err = self.run_to("study", [os.fsdecode(b"a\x1b[1m.txt")], settings={"LANG": "C.UTF-8"})
        self.assertEqual(rc, 0, err)
        self.assertTrue(out.startswith(b"'a'$'\\033''[1m.htm': the page of the text's 1 kanji\n"), out)
        self.assertIn(b"in Anki's deck Kandzsi::a_[1m (open it", out)
        self.assertNotIn(b"\x1b", out)


class LineEncoding(StreamsCase):
    def test_a_redirected_line_is_of_one_encoding(self):
        """A Hungarian message about a Japanese name, into a pipe: the whole
        line UTF-8, words and name; under Wine on a Hungarian system (ANSI
        code page 1250) and on a Western one (1252, which lacks ő) alike."""
        name = "日本語.bin"
        self.put(name, b"ab\0\0cd")
        line = ("kanjiprep: 日本語.bin: nem szöveg (NUL bájt van benne, az első a fájl 3. bájtja; ilyet csak "
                "UTF-16-os szöveg tartalmaz, ez pedig nem az)\n").encode()
        if cli_test.OPTS.emulator:
            systems = [("1250", {"LANG": "hu_HU.UTF-8"}),
                       ("1252", {"LANG": "en_US.UTF-8", "LC_MESSAGES": "hu_HU.UTF-8"})]
        else:
            systems = [("hu_HU.UTF-8", {"LANG": "hu_HU.UTF-8"})]
        for system, settings in systems:
            with self.subTest(system):
                if not cli_test.OPTS.emulator:
                    needs.skip_or_fail(self, needs.locale(settings["LANG"]))
                self.assertEqual(self.run_to("prep", [name, "out.sjs"], settings=settings), (1, b"", line))


if __name__ == "__main__":
    cli_test.main(programs=["new", "prep", "cards", "study"])
