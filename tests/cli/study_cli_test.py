#!/usr/bin/env python3
"""Command-line tests of kanjistudy: the built program in temporary folders,
its page and cards against what kanjiprep, kanjiscan, kanjinew, kanjipage and
kanjicards give in a row, and against byte literals written out here."""

import os
import pty
import re
import shutil
import subprocess
import sys

import cli_test
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import needs  # noqa: E402
from cli_test import HEAD, TAIL, Case, numbered_dictionary, row

STUDY_USAGE = (b"Haszn\xe1lat: kanjistudy <text> [known text | collection.anki2]\n"
               b"       kanjistudy --anki [profile] <text>\n"
               b"       --known-interval DAYS: known once a card's interval reaches DAYS days\n"
               b"       --writing: a card that asks for the kanji beside each kanji's card\n")
CARDS_HEAD = b"#separator:tab\n#html:true\n#tags column:3\n"
HITO = "人".encode("shift_jis")
KANJIDIC = "/usr/share/edict/kanjidic"


def report(page, cards, kanji, dictionary, new=None, count=None, kanjidic=None, copied=False):
    """The lines kanjistudy prints once its files are written; kanjidic:
    whether the package's readings come from KANJIDIC (by default where it
    is installed; never under Windows, where the tests' programs have no
    extract beside them); copied: the program runs from a folder of the
    test's, without the stroke-order font the build made beside its data."""
    kanji_part = b"the text's %d kanji" % kanji if new is None else b"%d new kanji, of the %d in the text" % (new, kanji)
    count = (kanji if new is None else new) if count is None else count
    package = page[:-len(".htm")] + ".apkg" if page.endswith(".htm") else page + ".apkg"
    if page.endswith(".kanji.htm"):
        package = page[:-len(".kanji.htm")] + ".apkg"
    deck = os.path.splitext(re.split(r"[\\/]", page)[-1])[0]
    if deck.endswith(".kanji"):
        deck = deck[:-len(".kanji")]
    if kanjidic is None:
        kanjidic = not cli_test.OPTS.windows and os.path.exists(KANJIDIC)
    if kanjidic:
        readings = b"readings: KANJIDIC, " + KANJIDIC.encode()
    else:
        readings = b"readings: kanji.hun's romanized lines (no KANJIDIC at " + (
            b"PROGRAM\\kanjidic" if cli_test.OPTS.windows else KANJIDIC.encode()) + b")"
    return (page.encode() + b": the page of " + kanji_part + b"\n" + cards.encode() +
            b": %d card%s for Anki\n" % (count, b"" if count == 1 else b"s") +
            package.encode() + b": %d note%s in Anki's deck Kandzsi::" % (count, b"" if count == 1 else b"s") +
            deck.encode() + b" (open it with a double-click, or in Anki with File > Import)\n" +
            b"dictionary: " + dictionary + b"\n" + readings + b"\n" + (no_font_line() if copied and count else b"") +
            (no_mecab_line() if count else b""))


def no_font_line():
    """The report's line without the stroke-order font, its place as
    program_place writes it."""
    return b"stroke order: no font at DATA/kanji-strokes.ttf.gz; the cards show the kanji without it\n"


def no_mecab_line():
    """The report's line without MeCab (the tests' programs run without it
    unless a test asks for it)."""
    if cli_test.OPTS.windows:
        return b"readings of words: no MeCab dictionary in PROGRAM\\mecab\n"
    return b"readings of words: no MeCab dictionary (apt install mecab-ipadic-utf8)\n"


def program_place(out):
    """kanjistudy's report with the program's folder as PROGRAM where it
    names the KANJIDIC extract that Windows' programs look for beside them,
    and DATA for the folder of the stroke-order font, which depends on the
    folder a test copied the program into (the place itself is
    test_font_beside_the_data's)."""
    out = re.sub(rb" [^ \n]*[\\/]kanji-strokes\.ttf\.gz;", b" DATA/kanji-strokes.ttf.gz;", out)
    if not cli_test.OPTS.windows:
        return out
    out = re.sub(rb"(\(no KANJIDIC at |\(nincs KANJIDIC itt: )[^\n]*\\kanjidic\)", rb"\1PROGRAM\\kanjidic)", out)
    return re.sub(rb"(no MeCab dictionary in |nincs MeCab-sz(?:\xc3\xb3t\xc3\xa1|\xf3t\xe1)r itt: )[^\n]*\\mecab\n", rb"\1PROGRAM\\mecab\n",
                  out)


class StudyCase(Case):
    def study(self, *args, program=None, **kw):
        rc, out, err = self.run_program(program or cli_test.OPTS.study, *args, **kw)
        return rc, program_place(out), err

    def steps(self, text, known=None):
        """The page and the cards of the text as the single tools give them,
        run in a folder of their own with the same kanji.hun; the list is
        named after the text, as kanjistudy names the cards' tag."""
        steps = self.path("steps")
        os.makedirs(steps, exist_ok=True)
        if os.path.exists(self.path("kanji.hun")):
            shutil.copy(self.path("kanji.hun"), os.path.join(steps, "kanji.hun"))
        name = os.path.splitext(os.path.basename(text))[0]
        opts = cli_test.OPTS
        run = lambda *cmd: self.assertEqual(self.run_program(*cmd, cwd=steps)[0], 0, cmd)
        run(opts.prep, self.path(text), "text.sjs")
        run(opts.scan, "text.sjs", name + ".lst")
        if known is not None:
            run(opts.prep, self.path(known), "known.sjs")
            run(opts.scan, "known.sjs", "known.lst")
            run(opts.new, name + ".lst", "known.lst", name + ".lst")
        run(opts.page, name + ".lst", "page.htm")
        run(opts.cards, name + ".lst", "cards.txt", "text.sjs")
        with open(os.path.join(steps, "page.htm"), "rb") as f:
            page = f.read().replace(b"<TITLE>%s.lst</TITLE>" % name.encode(),
                                    b"<TITLE>%s</TITLE>" % os.path.basename(text).encode(), 1)
        with open(os.path.join(steps, "cards.txt"), "rb") as f:
            cards = f.read()
        shutil.rmtree(steps)
        return page, cards

    def study_without_kanjidic(self, *args, program, cwd, settings=None):
        """A run that finds no KANJIDIC: on Linux, where it is installed, in
        a mount namespace of its own with an empty folder over KANJIDIC's."""
        if cli_test.OPTS.windows or not os.path.exists(KANJIDIC):
            return self.run_program(program, *args, cwd=cwd, settings=settings)
        needs.skip_or_fail(self, needs.mount_namespace())
        hide = 'mount -t tmpfs tmpfs "$1" && shift && exec "$@"'
        return self.run_under(["unshare", "--mount", "sh", "-c", hide, "sh", os.path.dirname(KANJIDIC)], program,
                              *args, cwd=cwd, settings=settings)

    def run_under(self, prefix, program, *args, cwd=None, settings=None):
        """A run of program through the command prefix (another mount
        namespace, another user), in the environment of every other run."""
        p = subprocess.run(prefix + [program, *args], cwd=cwd or self.dir, capture_output=True,
                           stdin=subprocess.DEVNULL, env=cli_test.program_env(settings), timeout=120)
        return p.returncode, p.stdout, p.stderr

    def copy_program(self, folder):
        """kanjistudy copied into folder, as an unpacked archive holds it."""
        os.makedirs(self.path(folder), exist_ok=True)
        program = os.path.join(self.path(folder), os.path.basename(cli_test.OPTS.study))
        shutil.copy(cli_test.OPTS.study, program)
        return program


class StudyCli(StudyCase):
    def test_usage(self):
        self.assertEqual(self.study(), (255, cli_test.message_usage(STUDY_USAGE), b""))
        # An argument past the known text (an encoding, as kanjiprep takes)
        # is refused, not ignored.
        self.put("t.txt", "人".encode())
        self.put("k.txt", "一".encode())
        self.assertEqual(self.study("t.txt", "k.txt", "EUC-JP"), (255, cli_test.message_usage(STUDY_USAGE), b""))
        self.assertEqual(sorted(os.listdir(self.dir)), ["k.txt", "t.txt"])

    def test_page_and_cards_as_the_single_tools_give_them(self):
        """The sample text (Shift_JIS) and a UTF-8 copy of it, alone and
        against the sample's known kanji (UTF-8)."""
        with open(os.path.join(cli_test.OPTS.samples, "sample.sjs"), "rb") as f:
            sample = f.read()
        with open(os.path.join(cli_test.OPTS.samples, "known.txt"), "rb") as f:
            known = f.read()
        with open(os.path.join(cli_test.OPTS.samples, "kanji.hun"), "rb") as f:
            self.put("kanji.hun", f.read())
        self.put("known.txt", known)
        cases = [
            # name, text, its bytes, known text, the report's counts (kanji, new)
            ("Shift_JIS", "story.sjs", sample, None, (68, None)),
            ("UTF-8 in a folder", "texts/story.txt", sample.decode("cp932").encode(), None, (68, None)),
            ("Shift_JIS, known kanji", "story.sjs", sample, "known.txt", (68, 45)),
            ("UTF-8, known kanji", "texts/story.txt", sample.decode("cp932").encode(), "known.txt", (68, 45)),
        ]
        for name, text, data, known_text, (kanji, new) in cases:
            with self.subTest(name):
                self.put(text, data)
                page, cards = self.steps(text, known_text)
                stem = os.path.splitext(text)[0]
                args = (text,) if known_text is None else (text, known_text)
                self.assertEqual(self.study(*args)[1:], (report(
                    stem + ".htm", stem + ".cards.txt", kanji, b"kanji.hun in the working directory", new), b""))
                self.assertEqual(self.get(stem + ".htm"), page)
                self.assertEqual(self.get(stem + ".cards.txt"), cards)
                self.assertEqual(self.get(text), data)

    def test_warnings(self):
        """kanjiprep's warnings, for the text and the known text alike."""
        self.put("kanji.hun", b"")
        self.put("t.txt", "人😀\n".encode())
        self.put("k.txt", "x😀".encode())
        rc, out, err = self.study("t.txt", "k.txt")
        self.assertEqual((rc, out), (0, report("t.htm", "t.cards.txt", 1, b"kanji.hun in the working directory",
                                               new=1)))
        self.assertEqual(err, b"kanjistudy: t.txt: 1 character that Shift_JIS cannot hold was left out, at byte 4 "
                              b"(U+1F600)\n"
                              b"kanjistudy: k.txt: 1 character that Shift_JIS cannot hold was left out, at byte 2 "
                              b"(U+1F600)\n")

    def test_warnings_on_a_terminal_name_the_character_as_kanjiprep_does(self):
        """Standard error a terminal: the character left out shown as itself
        too, by kanjistudy as by kanjiprep, where the terminal's codeset is
        UTF-8 (or no locale says otherwise), and not in one that cannot show
        it."""
        self.posix_only()
        self.put("kanji.hun", b"")
        self.put("t.txt", "人©".encode())
        ascii_line = "1 character that Shift_JIS cannot hold was left out, at byte 4 (U+00A9{})"
        hungarian = "kimaradt 1 karakter, amelyet a Shift_JIS nem tud ábrázolni, a szöveg 4. bájtjánál (U+00A9{})"
        cases = [
            ("no locale", {}, ascii_line.format(" ©").encode()),
            ("hu_HU.UTF-8", {"LANG": "hu_HU.UTF-8"}, hungarian.format(" ©").encode()),
            ("hu_HU.ISO-8859-2", {"LANG": "hu_HU.ISO-8859-2"}, hungarian.format("").encode("iso8859_2")),
        ]
        for name, settings, warning in cases:
            with self.subTest(name):
                if "LANG" in settings:
                    needs.skip_or_fail(self, needs.locale(settings["LANG"]))
                for program, args in [(cli_test.OPTS.prep, ["t.txt", "t.sjs"]), (cli_test.OPTS.study, ["t.txt"])]:
                    label = os.path.basename(program).encode()
                    self.assertEqual(self.error_on_terminal(program, args, settings),
                                     label + b": t.txt: " + warning + b"\n")

    def error_on_terminal(self, program, args, settings):
        """What program writes to standard error on a terminal of its own."""
        main, sub = pty.openpty()
        try:
            p = subprocess.Popen([program, *args], cwd=self.dir, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                 stderr=sub, env=cli_test.program_env(settings))
            os.close(sub)
            sub = None
            got = cli_test.drain_terminal(main)
            self.assertEqual(p.wait(timeout=120), 0)
        finally:
            os.close(main)
            if sub is not None:
                os.close(sub)
        return got.replace(b"\r\n", b"\n")

    def test_dictionary_search_order(self):
        """The working directory's kanji.hun, else the one beside the
        program (run from another folder), else none; KANJIDIC's place, on
        Linux, is tested from an install (real.study)."""
        program = self.copy_program("prog")
        for folder in ["work", "elsewhere"]:
            os.makedirs(self.path(folder))
            self.put(folder + "/t.txt", "人".encode())
        self.put("work/kanji.hun", numbered_dictionary(9).replace(b"L", b"W"))
        beside = os.path.join(os.path.realpath(self.path("prog")), "kanji.hun")

        def page(cells):
            return HEAD % b"t.txt" + row(HITO, cells) + TAIL

        def cards(back):
            return CARDS_HEAD + "人\t".encode() + back + "<br><b>人</b>\tkandzsi t\t\t\n".encode()

        # The working directory's wins over the one beside the program.
        self.put("prog/kanji.hun", numbered_dictionary(9).replace(b"L", b"B"))
        self.assertEqual(self.study("t.txt", program=program, cwd=self.path("work")),
                         (0, report("t.htm", "t.cards.txt", 1, b"kanji.hun in the working directory", copied=True), b""))
        self.assertEqual(self.get("work/t.htm"), page([b"W1", b"W2", b"W3"]))
        self.assertEqual(self.get("work/t.cards.txt"), cards(b"W1<br>W2<br>W3"))

        # Without one there, the one beside the program.
        rc, out, err = self.study("t.txt", program=program, cwd=self.path("elsewhere"))
        self.assertEqual((rc, err), (0, b""))
        if cli_test.OPTS.windows:
            lines = out.split(b"\n")
            self.assertTrue(lines[3].startswith(b"dictionary: kanji.hun beside the program, ") and
                            lines[3].endswith(b"\\prog\\kanji.hun"), out)
        else:
            self.assertEqual(out, report("t.htm", "t.cards.txt", 1,
                                         b"kanji.hun beside the program, " + beside.encode(), copied=True))
        self.assertEqual(self.get("elsewhere/t.htm"), page([b"B1", b"B2", b"B3"]))
        self.assertEqual(self.get("elsewhere/t.cards.txt"), cards(b"B1<br>B2<br>B3"))

        # One there that cannot be read: a warning, and the search goes on.
        os.mkdir(self.path("elsewhere/kanji.hun"))
        rc, out, err = self.study("t.txt", program=program, cwd=self.path("elsewhere"))
        self.assertEqual(rc, 0)
        self.assertIn(b"\\prog\\kanji.hun\n" if cli_test.OPTS.windows else beside.encode() + b"\n", out)
        warning = b"kanjistudy: kanji.hun: "
        if cli_test.OPTS.windows:
            self.assertTrue(err.startswith(warning) and err.endswith(b"; looking for another dictionary\n"), err)
        else:
            self.assertEqual(err, warning + b"Is a directory; looking for another dictionary\n")
        self.assertEqual(self.get("elsewhere/t.htm"), page([b"B1", b"B2", b"B3"]))

        # None at all: the page's text cells and the cards' backs are empty.
        os.remove(self.path("prog/kanji.hun"))
        os.rmdir(self.path("elsewhere/kanji.hun"))
        rc, out, err = self.study_without_kanjidic("t.txt", program=program, cwd=self.path("elsewhere"))
        out = program_place(out)
        self.assertEqual((rc, out), (0, report("t.htm", "t.cards.txt", 1, b"none", kanjidic=False, copied=True)))
        kanjidic = b"" if cli_test.OPTS.windows else b", and no KANJIDIC at " + KANJIDIC.encode()
        self.assertEqual(err, b"kanjistudy: kanji.hun: not in the working directory nor beside the program" +
                         kanjidic + b"; the page's text cells and the cards' backs stay empty\n")
        self.assertEqual(self.get("elsewhere/t.htm"), page([b"", b"", b""]))
        self.assertEqual(self.get("elsewhere/t.cards.txt"), cards(b"<br><br>"))

    def test_the_build_trees_dictionary_is_hungarian(self):
        """Run from the build tree, with no kanji.hun in the working
        directory, it finds the Hungarian meanings as an installed program
        does: on Linux KANJIDIC with the meanings below the build tree's
        share/kanjitools, on Windows the kanji.hun built beside it (both
        where KANJIDIC is installed on the building machine)."""
        if not os.path.exists(KANJIDIC):
            if os.environ.get("CI"):
                self.fail(KANJIDIC + " is missing (apt-get install kanjidic)")
            self.skipTest(KANJIDIC + " is missing (apt-get install kanjidic)")
        self.put("t.txt", "人".encode())
        rc, out, err = self.study("t.txt")
        self.assertEqual((rc, err), (0, b""))
        dictionary = out.split(b"\n")[3]
        if cli_test.OPTS.windows:
            self.assertTrue(dictionary.startswith(b"dictionary: kanji.hun beside the program, ") and
                            dictionary.endswith(b"\\kanjistudy\\kanji.hun"), out)
        else:
            folder = os.path.dirname(os.path.dirname(os.path.realpath(cli_test.OPTS.study)))
            meanings = os.path.join(folder, "share", "kanjitools", "hungarian.hun")
            self.assertEqual(dictionary, b"dictionary: KANJIDIC, " + KANJIDIC.encode() +
                             b", with the Hungarian meanings of " + meanings.encode())
        self.assertIn("<br>ember, személy<br><b>人</b>\tkandzsi t\t\t\n".encode(), self.get("t.cards.txt"))

    def test_outputs_beside_the_text(self):
        """Beside the text, wherever it was run from; never over the text or
        the known text, by name or as the same file; old outputs replaced."""
        self.put("kanji.hun", b"")
        text = "人".encode()
        cases = [
            # name, text, known text, page, cards
            ("in a folder", "dir/story.txt", None, "dir/story.htm", "dir/story.cards.txt"),
            ("a saved web page", "article.htm", None, "article.kanji.htm", "article.cards.txt"),
            ("the known text at the page's name", "story.txt", "story.htm", "story.kanji.htm", "story.cards.txt"),
            ("the known text at the page's, named otherwise", "story.txt", "./story.htm", "story.kanji.htm",
             "story.cards.txt"),
            ("the known text at the cards' name", "story.txt", "story.cards.txt", "story.htm",
             "story.kanji.cards.txt"),
        ]
        for name, text_path, known, page, cards in cases:
            with self.subTest(name):
                self.put(text_path, text)
                if known is not None:
                    self.put(known, "一".encode())
                self.put(page, b"old page")
                self.put(cards, b"old cards")
                args = (text_path,) if known is None else (text_path, known)
                self.assertEqual(self.study(*args), (0, report(page, cards, 1, b"kanji.hun in the working directory",
                                                               new=None if known is None else 1), b""))
                self.assertEqual(self.get(text_path), text)
                if known is not None:
                    self.assertEqual(self.get(known), "一".encode())
                self.assertTrue(self.get(page).startswith(HEAD % os.path.basename(text_path).encode()))
                self.assertTrue(self.get(cards).startswith(CARDS_HEAD + "人\t".encode()))
                for f in [text_path, page, cards] + ([known] if known else []):
                    os.remove(self.path(f))


class StudyBadInput(StudyCase):
    def test_inputs(self):
        """A text or a known text that cannot be read: status 1, one line
        naming it, and no file written."""
        enoent, eisdir = "No such file or directory", "Is a directory"
        cases = [
            # name, arguments, the path named, reason
            ("missing text", ("missing.txt",), "missing.txt", enoent),
            ("missing text, with a known text", ("missing.txt", "known.txt"), "missing.txt", enoent),
            ("missing known text", ("story.txt", "missing.txt"), "missing.txt", enoent),
            ("a folder as the text", ("dir",), "dir", eisdir),
            ("a folder as the known text", ("story.txt", "dir"), "dir", eisdir),
        ]
        for name, args, named, reason in cases:
            with self.subTest(name):
                self.put("story.txt", "人".encode())
                self.put("known.txt", "一".encode())
                self.put("kanji.hun", b"")
                os.makedirs(self.path("dir"), exist_ok=True)
                before = sorted(os.listdir(self.dir))
                self.assert_failure(self.study(*args), "kanjistudy", named, reason)
                self.assertEqual(sorted(os.listdir(self.dir)), before)

    def test_what_is_no_text_is_refused(self):
        """A program's first bytes, and bytes with NULs that are no UTF-16:
        status 1, the reason, and no file written or changed."""
        with open("/bin/ls" if os.path.exists("/bin/ls") else cli_test.OPTS.study, "rb") as f:
            program = f.read(3000)
        cases = [
            ("a program", program, b"not a text (read as UTF-16"),
            ("NULs on both parities", "漢字".encode() + b"\0\0" + "漢字".encode(),
             b"not a text (byte 7 is a NUL, which only UTF-16 holds, and its bytes are no UTF-16)\n"),
        ]
        for name, data, reason in cases:
            with self.subTest(name):
                self.put("kanji.hun", b"")
                self.put("x.bin", data)
                self.put("x.htm", b"old page")
                before = sorted(os.listdir(self.dir))
                rc, out, err = self.study("x.bin")
                self.assertEqual((rc, out), (1, b""))
                self.assertTrue(err.startswith(b"kanjistudy: x.bin: " + reason) and err.count(b"\n") == 1, err)
                self.assertEqual(sorted(os.listdir(self.dir)), before)
                self.assertEqual(self.get("x.htm"), b"old page")

    def test_no_kanji_to_study_gives_the_page_alone(self):
        """An empty text, an English one, and one whose kanji are all known:
        a warning, the page without rows as kanjipage writes it, no cards
        and no deck, and those of an earlier run gone, as the report says."""
        self.put("kanji.hun", b"")
        self.put("known.txt", "人".encode())
        none = b"holds none of the 1,945 kanji of the table: no cards and no deck were made"
        cases = [
            # name, text, known text, warning, report's page line
            ("empty", b"", None, none, b"t.htm: the page of the text's 0 kanji\n"),
            ("English", b"An English text, with no kanji at all.\n", None, none,
             b"t.htm: the page of the text's 0 kanji\n"),
            ("every kanji known", "人".encode(), "known.txt",
             b"its one kanji is in known.txt: no cards and no deck were made",
             b"t.htm: the page of 0 new kanji, of the 1 in the text\n"),
        ]
        for name, text, known, warning, page_line in cases:
            with self.subTest(name):
                self.put("t.txt", text)
                for old in ["t.htm", "t.cards.txt", "t.apkg"]:
                    self.put(old, b"an earlier run's")
                rc, out, err = self.study("t.txt", *([known] if known else []))
                self.assertEqual((rc, err), (0, b"kanjistudy: t.txt: " + warning + b"\n"))
                full = report("t.htm", "t.cards.txt", 0, b"kanji.hun in the working directory").split(b"\n")
                self.assertEqual(out, page_line + b"no cards and no deck: no kanji to study\n"
                                 b"t.cards.txt: removed, it was an earlier run's\n"
                                 b"t.apkg: removed, it was an earlier run's\n" + b"\n".join(full[3:]))
                self.assertEqual(self.get("t.htm"), self.steps("t.txt", known)[0])
                self.assertEqual(sorted(os.listdir(self.dir)), ["kanji.hun", "known.txt", "t.htm", "t.txt"])
                # Run again, nothing is left to remove.
                rc, out, _ = self.study("t.txt", *([known] if known else []))
                self.assertEqual((rc, out), (0, page_line + b"no cards and no deck: no kanji to study\n" +
                                             b"\n".join(full[3:])))

    def test_one_output_that_cannot_be_written_leaves_both(self):
        """The cards cannot be written (a folder has their name): the old
        page stays, and no temporary file is left."""
        self.put("kanji.hun", b"")
        self.put("story.txt", "人".encode())
        self.put("story.htm", b"old page")
        os.mkdir(self.path("story.cards.txt"))
        self.assert_failure(self.study("story.txt"), "kanjistudy", "story.cards.txt", "Is a directory")
        self.assertEqual(self.get("story.htm"), b"old page")
        self.assertEqual(sorted(os.listdir(self.dir)), ["kanji.hun", "story.cards.txt", "story.htm", "story.txt"])

    def test_folder_that_takes_no_new_file(self):
        """Not even old outputs that could be written in place are touched:
        the two would not be replaced together."""
        self.posix_only()
        os.mkdir(self.path("ro"))
        self.put("kanji.hun", b"")
        self.put("ro/story.txt", "人".encode())
        for old in [[], ["story.htm", "story.cards.txt"]]:
            with self.subTest(old=old):
                for name in old:
                    self.put("ro/" + name, b"old")
                prefix = []
                if os.geteuid() == 0:
                    # Root writes into any folder: run as nobody, who owns
                    # the old outputs.
                    os.chmod(self.dir, 0o755)
                    for name in ["kanji.hun", "ro", "ro/story.txt"]:
                        os.chmod(self.path(name), 0o755)
                    for name in old:
                        os.chown(self.path("ro/" + name), 65534, 65534)
                    prefix = ["setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"]
                else:
                    os.chmod(self.path("ro"), 0o555)
                try:
                    self.assert_failure(self.run_under(prefix, cli_test.OPTS.study, "ro/story.txt"), "kanjistudy",
                                        "ro/story.htm", "Permission denied")
                    self.assertEqual(sorted(os.listdir(self.path("ro"))), sorted(["story.txt"] + old))
                    for name in old:
                        self.assertEqual(self.get("ro/" + name), b"old")
                finally:
                    os.chmod(self.path("ro"), 0o755)


if __name__ == "__main__":
    cli_test.main(programs=["study", "prep", "new", "cards"])
