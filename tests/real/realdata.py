"""What the real-data tests share: the table's characters, the Japanese
manual pages of manpages-ja as one UTF-8 text, the user guide's preparing
commands, and the rule that a test whose packages are missing is skipped
(exit status 77) except under CI."""

import argparse
import glob
import gzip
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import needs  # noqa: E402

# Section 1 of the Japanese manual pages: manpages-ja's, whose size the
# tests' figures count on, and the few that other packages add. Those few
# alone are no such text, so the tests ask for manpages-ja itself.
MAN_PAGES = "/usr/share/man/ja/man1/*.gz"


def table_characters(path):
    """The 1,945 characters of the table, from the test data, in order."""
    with open(path, encoding="utf-8") as f:
        chars = "".join(line.split(": ", 1)[1].strip() for line in f if ": " in line)
    assert len(chars) == 1945, len(chars)
    return chars


def first_positions(text, table_path):
    """The list a reader expects of a decoded text: each table character at
    its first appearance (the second 暦 taking 1534)."""
    slots = {}
    for position, char in enumerate(table_characters(table_path), 1):
        slots.setdefault(char, []).append(position)
    return [slots[char].pop(0) for char in text if slots.get(char)]


def list_bytes(positions):
    """A list file's bytes, as kanjiscan writes one."""
    return b"".join(b"%d\r\n" % n for n in [len(positions)] + positions)


def man_pages_missing():
    """None where manpages-ja itself is installed, else what is missing."""
    return needs.package("manpages-ja") or (None if glob.glob(MAN_PAGES) else "the pages " + MAN_PAGES)


def write_man_pages_text(path, pages=MAN_PAGES):
    """The section 1 pages (or those of pages), in name order, as one text
    nobody here wrote."""
    with open(path, "wb") as out:
        for page in sorted(glob.glob(pages)):
            with gzip.open(page) as f:
                out.write(f.read())


def guide_commands(guide):
    """The uconv pipelines of the user guide's "Preparing a text", in its
    order: the one for a UTF-8 text, then the one for a Shift_JIS text."""
    with open(guide, encoding="utf-8") as f:
        section = f.read().split("### Preparing a text", 1)[1].split("\n### ", 1)[0]
    blocks = re.findall(r"```sh\n(.*?)```", section, re.S)
    return [line for block in blocks for line in block.splitlines() if line.startswith("uconv ")]


class FolderCase(unittest.TestCase):
    """Tests that share one temporary folder, made once for the class, and
    run the programs there."""

    @classmethod
    def setUpClass(cls):
        cls._tmp = tempfile.TemporaryDirectory()
        cls.dir = cls._tmp.name

    @classmethod
    def tearDownClass(cls):
        cls._tmp.cleanup()

    @classmethod
    def path(cls, name):
        return os.path.join(cls.dir, name)

    def run_program(self, *args):
        p = subprocess.run(args, cwd=self.dir, capture_output=True, stdin=subprocess.DEVNULL, timeout=300)
        return p.returncode, p.stdout, p.stderr


def run(missing, install, rest):
    """Runs the module's tests, or skips them all when something is missing."""
    if missing:
        print("missing: " + ", ".join(missing) + f" (apt-get install {install})")
        return 1 if needs.in_ci() else 77
    result = unittest.main(module="__main__", argv=[sys.argv[0]] + rest, verbosity=2, exit=False).result
    return 0 if result.wasSuccessful() else 1


def main(options, wanted, install):
    """Parses the options (each a required --NAME) into the calling test
    module's OPTS, then runs its tests, or skips them when something they
    need is missing: a tool on the PATH, or a file (a glob pattern), the
    manual pages being those of manpages-ja itself."""
    parser = argparse.ArgumentParser()
    for name in options:
        parser.add_argument("--" + name, required=True)
    opts, rest = parser.parse_known_args()
    sys.modules["__main__"].OPTS = opts
    missing = [need for need in wanted if need != MAN_PAGES
               and not (glob.glob(need) if need.startswith("/") else shutil.which(need))]
    if MAN_PAGES in wanted and man_pages_missing():
        missing.append(man_pages_missing())
    return run(missing, install, rest)
