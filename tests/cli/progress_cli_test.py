#!/usr/bin/env python3
"""Command-line tests of kanjiprogress: collections made here with Python's
sqlite3 in Anki's own layout, the page read back with Python's HTML parser
and held against a naive model that reads KANJIDIC itself; the errors, with
every file left as it was."""

import os
import sys
import urllib.parse

import cli_test
from cli_test import Case

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "model"))
import anki_collection  # noqa: E402
import progress_model  # noqa: E402

KANJIDIC = "/usr/share/edict/kanjidic"
USAGE = b"Haszn\xe1lat: kanjiprogress [--anki [NAME] | COLLECTION] [TEXT] [-o PAGE] [--known-interval DAYS]\n"


class ProgressCase(Case):
    def progress(self, *args, **kw):
        # Anki's profiles in the test's folder; Wine keeps its own home,
        # whose %APPDATA% holds no Anki2.
        settings = {} if cli_test.OPTS.emulator else {"HOME": self.path("home"), "XDG_DATA_HOME": self.path("home/data")}
        settings.update(kw.pop("settings", {}))
        return self.run_program(cli_test.OPTS.progress, *args, settings=settings, **kw)

    def need_kanjidic(self):
        if not os.path.exists(KANJIDIC):
            if os.environ.get("CI"):
                self.fail("KANJIDIC is not installed: apt-get install kanjidic")
            self.skipTest("KANJIDIC is not installed")

    def collection(self, name, schema):
        path = self.path(name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        anki_collection.make_table_collection(path, schema)
        kanji = anki_collection.table_kanji()
        states = anki_collection.model_progress(path, kanji)
        return kanji, states

    def sample_text(self):
        with open(os.path.join(cli_test.OPTS.samples, "sample.sjs"), "rb") as f:
            data = f.read()
        self.put("story.sjs", data)
        return set(data.decode("cp932"))


class ProgressCli(ProgressCase):
    def test_usage(self):
        for args in [(), ("-x",), ("a", "b", "c"), ("c", "-o"), ("--known-interval", "x", "c"),
                     ("--anki", "P", "c", "t")]:
            with self.subTest(args):
                self.assertEqual(self.progress(*args), (255, cli_test.message_usage(USAGE), b""))
        self.assertEqual(sorted(os.listdir(self.dir)), [])

    def test_page_against_the_model(self):
        """Schema 11 and 18, with and without a bound: every kanji once in
        each grouping, in the group KANJIDIC gives it, coloured by its
        cards' state; each group's count; the text's kanji framed."""
        self.need_kanjidic()
        facts = progress_model.kanjidic_fields(KANJIDIC)
        in_text = self.sample_text()
        for schema in (11, 18):
            kanji, states = self.collection("c%d.anki2" % schema, schema)
            before = self.get("c%d.anki2" % schema)
            cells = progress_model.expected_cells(kanji, facts)
            state_of = {}
            for k, (state, interval) in zip(kanji, states):
                state_of.setdefault(k, (state, interval))
            for bound in (0, 21):
                with self.subTest(schema=schema, bound=bound):
                    if bound:
                        known = {k for k, (s, ivl) in state_of.items() if ivl >= bound}
                        extra = ("--known-interval", str(bound))
                    else:
                        known = {k for k, (s, _ivl) in state_of.items() if s not in ("absent", "fresh")}
                        extra = ()
                    rc, out, err = self.progress("c%d.anki2" % schema, "story.sjs", "-o", "p.htm", *extra)
                    self.assertEqual((rc, err), (0, b""))
                    page = progress_model.read_page(self.get("p.htm").decode("utf-8"))
                    seen = {}
                    for grouping, group, k, state, framed, title in page.cells:
                        seen.setdefault(grouping, []).append(k)
                        self.assertEqual(group, cells[grouping][k], k)
                        self.assertEqual(progress_model.STATE_CLASSES[state], state_of[k][0], k)
                        self.assertEqual(framed, k in in_text, k)
                    self.assertEqual(sorted(seen), ["frequency", "grade", "jlpt"])
                    for grouping, ks in seen.items():
                        self.assertEqual(sorted(ks), sorted(cells[grouping]), grouping)
                    self.assertEqual(page.counts, progress_model.expected_counts(cells, known))
                    text_kanji = {k for k in in_text if k in state_of}
                    text_known = len(text_kanji & known)
                    total, all_known = len(state_of), len(known)
                    self.assertEqual(out.decode(), "p.htm: known %d of %d kanji (%d%%)\n"
                                     "story.sjs: known %d of the text's %d kanji (%d%%)\n"
                                     % (all_known, total, all_known * 100 // total, text_known,
                                        len(text_kanji), text_known * 100 // len(text_kanji)))
                    for s, name in enumerate(progress_model.STATE_CLASSES):
                        count = sum(1 for st, _ in state_of.values() if st == name)
                        self.assertTrue(page.ids["state%d" % s].endswith(": %d" % count), page.ids)
            self.assertEqual(self.get("c%d.anki2" % schema), before)

    def test_default_name_and_a_lone_argument_told_apart_by_its_bytes(self):
        self.need_kanjidic()
        self.collection("collection.txt", 11)
        self.sample_text()
        rc, out, err = self.progress("collection.txt")
        self.assertEqual((rc, err), (0, b""))
        self.assertTrue(out.startswith(b"progress.htm: known "), out)
        page = progress_model.read_page(self.get("progress.htm").decode("utf-8"))
        self.assertNotIn("text", page.ids)
        self.assertFalse(any(framed for *_, framed, _title in page.cells))
        # A text alone, and no profile to take the collection from.
        rc, out, err = self.progress("story.sjs")
        self.assertEqual(rc, 1)
        self.assertTrue(err.startswith(b"kanjiprogress: "), err)

    def test_the_profiles_collection(self):
        """A lone text or --anki take the only profile's collection; with
        two, --anki=NAME picks one, and none named is status 1, nothing
        written."""
        self.need_kanjidic()
        if cli_test.OPTS.emulator:
            self.skipTest("Wine's %APPDATA% is its own")
        self.sample_text()
        self.collection("home/data/Anki2/Anna/collection.anki2", 18)
        for args in [("story.sjs",), ("--anki",), ("--anki", "story.sjs"), ("--anki=Anna",)]:
            with self.subTest(args):
                rc, out, err = self.progress(*args)
                self.assertEqual((rc, err), (0, b""))
                self.assertTrue(out.startswith(b"progress.htm: known "), out)
                os.remove(self.path("progress.htm"))
        self.collection("home/data/Anki2/Béla/collection.anki2", 11)
        for args in [("--anki", "Béla", "story.sjs", "-o", "b.htm"), ("--anki", "Béla", "-o", "b.htm")]:
            with self.subTest(args):
                rc, out, err = self.progress(*args)
                self.assertEqual((rc, err), (0, b""))
        rc, out, err = self.progress("story.sjs")
        self.assertEqual((rc, out), (1, b""))
        self.assertIn(b"Anna", err)
        self.assertIn("Béla".encode(), err)
        self.assertFalse(os.path.exists(self.path("progress.htm")))

    def test_hungarian_page(self):
        self.need_kanjidic()
        self.collection("c.anki2", 18)
        rc, out, err = self.progress("c.anki2", settings={"LANG": "hu_HU.UTF-8", "LANGUAGE": "hu"})
        self.assertEqual(rc, 0, err)
        page = self.get("progress.htm").decode("utf-8")
        if '<html lang="hu">' not in page:
            self.skipTest("no Hungarian locale here")
        for word in ("Hol tartasz?", "1. évfolyam", "Alsó középiskola", "nincs az Ankiban"):
            self.assertIn(word, page)


class ProgressWindow(ProgressCase):
    def test_double_click(self):
        """No argument in a console window of its own, as a double-click in
        Explorer starts it: the only profile's page written and opened in
        the browser (under Wine one in the PATH that notes what it was
        given), then a key awaited. Elsewhere no argument is the usage."""
        if not cli_test.OPTS.emulator:
            self.assertEqual(self.progress()[0], 255)
            return
        import names_cli_test
        self.need_kanjidic()
        self.collection("Anki2/Anna/collection.anki2", 18)
        env, opened = self.noting_browser()
        # Anki's own setting for its folder, as a Windows path through
        # Wine's drive Z:.
        env["ANKI_BASE"] = "Z:" + os.path.realpath(self.path("Anki2")).replace("/", "\\")
        rc, shown = names_cli_test.ConsoleCli.on_terminal(self, cli_test.OPTS.progress, own_window=True, env=env)
        self.assertEqual(rc, 0, shown)
        self.assertTrue(shown.startswith(b"progress.htm: known "), shown)
        self.assertIn(b"Press a key to close this window.\n", shown)
        page = urllib.parse.quote(os.path.join(os.path.realpath(self.dir), "progress.htm"))
        self.assertEqual(opened(), b"file://" + page.encode() + b"\n")


class ProgressBadInput(ProgressCase):
    def test_not_a_collection_and_cut_collections(self):
        """Status 1, one line, no page written, the old page and the inputs
        unchanged."""
        self.collection("good.anki2", 18)
        good = self.get("good.anki2")
        cases = [
            ("a text", b"\x93\xfa\x96\x7b\r\n" * 100),
            ("cut short", good[:len(good) // 3]),
            ("the header alone", good[:100]),
        ]
        for name, data in cases:
            with self.subTest(name):
                self.put("c.anki2", data)
                self.put("story.txt", b"\x93\xfa\x96\x7b\r\n")
                self.put("old.htm", b"old page")
                rc, out, err = self.progress("c.anki2", "story.txt", "-o", "old.htm")
                self.assertEqual((rc, out), (1, b""))
                self.assertTrue(err.startswith(b"kanjiprogress: c.anki2: ") and err.count(b"\n") == 1, err)
                self.assertEqual(self.get("old.htm"), b"old page")
                self.assertEqual(self.get("c.anki2"), data)
                self.assertFalse(os.path.exists(self.path("progress.htm")))

    def test_page_that_is_an_input_and_missing_files(self):
        self.collection("c.anki2", 11)
        before = self.get("c.anki2")
        rc, out, err = self.progress("c.anki2", "-o", "c.anki2")
        self.assertEqual((rc, out), (1, b""))
        self.assertTrue(err.startswith(b"kanjiprogress: c.anki2: "), err)
        self.assertEqual(self.get("c.anki2"), before)
        self.assert_failure(self.progress("c.anki2", "missing.txt"), "kanjiprogress", "missing.txt",
                            "No such file or directory")
        self.assertFalse(os.path.exists(self.path("progress.htm")))
        self.put("old.htm", b"old page")
        self.assert_failure(self.progress("c.anki2", "-o", "nodir/p.htm"), "kanjiprogress", "nodir/p.htm",
                            "No such file or directory")


if __name__ == "__main__":
    cli_test.main(["progress", "study", "prep", "new", "cards"])
