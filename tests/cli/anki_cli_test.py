#!/usr/bin/env python3
"""Command-line tests of the learner's Anki collection as the known kanji, in
kanjinew and kanjistudy: collections made by Python's sqlite3 in Anki's
layout (tests/model/anki_collection.py), the known set against that model,
the collection read and never written, and Anki's profile folders found in a
made-up home."""

import hashlib
import os
import shutil
import sqlite3
import subprocess
import sys

import cli_test
import study_cli_test
from cli_test import TABLE_CHARS, list_bytes

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "model"))
import anki_collection as model  # noqa: E402

HITO, ICHI, NI = "人", "一", "二"  # positions 1, 2, 3
IN_USE = "Anki has the collection open: close Anki, then run again"


def windows_path(path):
    """A path of this machine as Wine's programs see it."""
    return "Z:" + path.replace("/", "\\")


def own_note(kanji, cards):
    return ("kanjitools:%04X" % ord(kanji), [kanji, "jelentés", "", "", "<b>%s</b>三" % kanji], cards)


class AnkiCase(study_cli_test.StudyCase):
    def new(self, *args, **kw):
        return self.run_program(cli_test.OPTS.new, *args, **kw)

    def snapshot(self):
        """The folder's listing and every file's digest, to show that a run
        left it as it was."""
        state = {}
        for root, _dirs, files in os.walk(self.dir):
            for name in files:
                path = os.path.join(root, name)
                with open(path, "rb") as f:
                    state[os.path.relpath(path, self.dir)] = hashlib.sha256(f.read()).hexdigest()
        return state

    def home(self, profiles, where=".local/share/Anki2"):
        """Profiles in a made-up home: name -> the collection's bytes; the
        environment that points the programs there and nowhere else."""
        for name, data in profiles.items():
            self.put(os.path.join("home", where, name, "collection.anki2"), data)
        os.makedirs(self.path("home"), exist_ok=True)
        if cli_test.OPTS.windows:
            # Wine sets APPDATA to its own prefix's; Anki's own setting leads here.
            return {"ANKI_BASE": windows_path(self.path(os.path.join("home", where))), "LC_MESSAGES": "en_US.UTF-8"}
        return {"HOME": self.path("home"), "XDG_DATA_HOME": "", "ANKI_BASE": ""}


class AnkiKnown(AnkiCase):
    def test_the_table_against_the_model(self):
        """Every kanji of the table once, in every state, in schema 11 and 18,
        in WAL mode as Anki leaves it: kanjinew keeps the model's unknown
        kanji, by state and by interval on both sides of 21 days; the folder
        is as it was but for the output."""
        self.put("text.lst", list_bytes(list(range(1, 1946))))
        for schema in (11, 18):
            path = self.path("collection.anki2")
            for f in os.listdir(self.dir):
                if f.startswith("collection"):
                    os.remove(self.path(f))
            progress = model.make_table_collection(path, schema)
            db = sqlite3.connect(path)
            db.execute("pragma journal_mode=wal")
            db.close()
            for days in (None, 1, 20, 21, 22):
                with self.subTest(schema=schema, days=days):
                    before = self.snapshot()
                    args = ["text.lst", "collection.anki2", "new.lst"]
                    if days is not None:
                        args += ["--known-interval", str(days)]
                    self.assertEqual(self.new(*args), (0, b"", b""))
                    if days is None:
                        known = lambda state, interval: state not in ("absent", "fresh")
                    else:
                        known = lambda state, interval, days=days: interval >= days
                    expected = [p for p, (state, interval) in enumerate(progress, 1) if not known(state, interval)]
                    self.assertEqual(self.get("new.lst"), list_bytes(expected))
                    after = self.snapshot()
                    del after["new.lst"]
                    before.pop("new.lst", None)
                    self.assertEqual(after, before)

    def test_options(self):
        """--anki's NAME is told from the plain arguments by their count;
        --known-interval takes a whole number of days."""
        data = model.collection_bytes(18, [own_note(HITO, [model.REVIEW(30)]), own_note(ICHI, [model.REVIEW(3)])])
        env = self.home({"Anna": data})
        self.put("text.lst", list_bytes([1, 2, 3]))
        cases = [
            # name, arguments, new.lst
            ("a collection", ["text.lst", "home/.local/share/Anki2/Anna/collection.anki2", "new.lst"], [3]),
            ("--anki, the only profile", ["--anki", "text.lst", "new.lst"], [3]),
            ("--anki NAME", ["--anki", "Anna", "text.lst", "new.lst"], [3]),
            ("--anki NAME after the lists", ["text.lst", "new.lst", "--anki", "Anna"], [3]),
            ("--anki=NAME", ["text.lst", "--anki=Anna", "new.lst"], [3]),
            ("--known-interval DAYS", ["--known-interval", "21", "--anki", "text.lst", "new.lst"], [2, 3]),
            ("--known-interval=DAYS", ["text.lst", "--anki", "new.lst", "--known-interval=3"], [3]),
            ("0 days: reviewed", ["--known-interval=0", "--anki", "text.lst", "new.lst"], [3]),
        ]
        for name, args, expected in cases:
            with self.subTest(name):
                self.assertEqual(self.new(*args, settings=env), (0, b"", b""))
                self.assertEqual(self.get("new.lst"), list_bytes(expected))
        usage = self.new()[1]
        for args in (["--known-interval", "x", "text.lst", "k", "new.lst"], ["--known-interval", "-1", "--anki", "a", "b"],
                     ["--known-interval=36501", "--anki", "a", "b"], ["--anki", "--anki", "a", "b"],
                     ["--anki=", "a", "b"], ["--anki", "text.lst"], ["text.lst", "new.lst", "--known-interval"]):
            with self.subTest(args=args):
                self.assertEqual(self.new(*args, settings=env), (255, usage, b""))
        self.put("known.lst", list_bytes([1]))
        self.assert_failure(self.new("text.lst", "known.lst", "new.lst", "--known-interval", "21"), "kanjinew",
                            "known.lst", "--known-interval needs an Anki collection")
        # The collection as the output too: refused, as it is only read.
        collection = "home/.local/share/Anki2/Anna/collection.anki2"
        for args in (["text.lst", collection, collection], ["--anki", "text.lst", collection],
                     ["text.lst", collection, "home/.local/share/Anki2/Anna/../Anna/collection.anki2"]):
            with self.subTest(args=args):
                self.assert_failure(self.new(*args, settings=env), "kanjinew", args[-1],
                                    "this is the Anki collection, which is only read")
                self.assertEqual(self.get(collection), data)

    def test_markup_and_other_note_types(self):
        """Another note type's kanji in any field, but not in its markup; the
        project's notes by their kanji alone; suspended and buried cards as
        their type says."""
        notes = [
            ("other", ['<img src="%s.png">' % NI, "<b>%s</b>" % HITO], [model.REVIEW(1, -1)]),
            own_note(ICHI, [model.NEW_SUSPENDED]),
            ("other2", ["五六"], [model.REVIEW(40, -3), model.NEW]),
        ]
        for schema in (11, 18):
            with self.subTest(schema=schema):
                self.put("c.anki2", model.collection_bytes(schema, notes))
                self.put("text.lst", list_bytes([1, 2, 3, 4, 7, 8, 9]))  # 人一二三五六七
                self.assertEqual(self.new("text.lst", "c.anki2", "new.lst"), (0, b"", b""))
                self.assertEqual(self.get("new.lst"), list_bytes([2, 3, 4, 9]))

    def test_kanjistudy_with_a_collection(self):
        """kanjistudy takes a collection where its known text goes, or finds
        it with --anki: the same page and cards as with a known text of the
        kanji the collection knows, and the report tells how many of the
        text's kanji are known."""
        notes = [own_note(HITO, [model.REVIEW(30)]), own_note(ICHI, [model.LEARNING]), own_note(NI, [model.NEW])]
        env = self.home({"Anna": model.collection_bytes(18, notes)})
        self.put("story.txt", "人一二三人".encode())
        self.put("known.txt", "人一".encode())
        self.put("kanji.hun", b"")
        dictionary = b"kanji.hun in the working directory"
        self.assertEqual(self.study("story.txt", "known.txt"), (0, study_cli_test.report(
            "story.htm", "story.cards.txt", 4, dictionary, new=2), b""))
        expected = [self.get(f) for f in ("story.htm", "story.cards.txt")]
        for f in ("story.htm", "story.cards.txt", "story.apkg"):
            os.remove(self.path(f))
        cases = [
            ("a collection", ["story.txt", "home/.local/share/Anki2/Anna/collection.anki2"], 2),
            ("--anki", ["--anki", "story.txt"], 2),
            ("--anki NAME, mature only", ["--anki", "Anna", "story.txt", "--known-interval", "21"], 1),
        ]
        for name, args, known in cases:
            with self.subTest(name):
                rc, out, err = self.study(*args, settings=env)
                lines = study_cli_test.report("story.htm", "story.cards.txt", 4, dictionary, new=4 - known)
                first = lines.index(b"\n") + 1
                known_line = b"known: %d of 4 kanji of the text (%d%%)\n" % (known, known * 25)
                self.assertEqual((rc, out, err), (0, lines[:first] + known_line + lines[first:], b""))
                if known == 2:
                    self.assertEqual([self.get(f) for f in ("story.htm", "story.cards.txt")], expected)

    def test_a_package_of_kanjistudy_once_imported(self):
        """The collection inside kanjistudy's own package, as Anki holds its
        notes once imported: its new cards know nothing; once reviewed, every
        kanji of the text is known by the notes' kanji field alone, not by the
        sentences' other kanji."""
        import zipfile
        self.put("story.txt", "人は一日".encode())
        self.put("kanji.hun", b"")
        self.assertEqual(self.study("story.txt")[0], 0)
        with zipfile.ZipFile(self.path("story.apkg")) as z:
            self.put("c.anki2", z.read("collection.anki2"))
        self.put("table.lst", list_bytes(list(range(1, 1946))))
        self.assertEqual(self.new("table.lst", "c.anki2", "new.lst"), (0, b"", b""))
        self.assertEqual(self.get("new.lst"), list_bytes(list(range(1, 1946))))
        db = sqlite3.connect(self.path("c.anki2"))
        guids = sorted(g for (g,) in db.execute("select guid from notes"))
        self.assertEqual(guids, ["kanjitools:4E00", "kanjitools:4EBA", "kanjitools:65E5"])
        # Only the note of 日 reviewed: its sentence holds 人 and 一, which stay unknown.
        db.execute("update cards set type = 2, queue = 2, ivl = 30 where nid = "
                   "(select id from notes where guid = 'kanjitools:65E5')")
        db.commit()
        db.close()
        self.assertEqual(self.new("table.lst", "c.anki2", "new.lst"), (0, b"", b""))
        self.assertEqual(self.get("new.lst"), list_bytes([p for p in range(1, 1946) if p != 5]))

    def test_hungarian_report(self):
        """The report's line and a failure in Hungarian (Windows: UTF-8
        redirected, whatever the code page)."""
        if not cli_test.OPTS.emulator:
            locales = subprocess.run(["locale", "-a"], capture_output=True, text=True).stdout.split()
            if "hu_HU.utf8" not in locales:
                if os.environ.get("CI"):
                    self.fail("the locale hu_HU.UTF-8 is not there")
                self.skipTest("no Hungarian locale")
        codec = "utf-8"
        hungarian = {"LANG": "hu_HU.UTF-8"}
        self.put("story.txt", "人一二".encode())
        self.put("kanji.hun", b"")
        self.put("c.anki2", model.collection_bytes(11, [own_note(HITO, [model.REVIEW(2)])]))
        rc, out, _err = self.study("story.txt", "c.anki2", settings=hungarian)
        self.assertEqual(rc, 0)
        self.assertIn("ismert kandzsi: a szöveg 3 kandzsija közül 1 (33%)\n".encode(codec), out)
        self.put("c.anki2", model.file_bytes("schema 19 without cards.ivl"))
        self.assertEqual(self.study("story.txt", "c.anki2", settings=hungarian),
                         (1, b"", "kanjistudy: c.anki2: Anki-gyűjtemény, a sémaverziója 19, de nincs benne cards.ivl nevű "
                                  "oszlop, pedig ezek az eszközök azt olvassák\n".encode(codec)))


class AnkiBadCollection(AnkiCase):
    def test_bad_collections(self):
        """A file that is not a collection from Anki's schema 11 on: status
        1, one line, no output touched, the file unchanged."""
        good = model.collection_bytes(18, [own_note(HITO, [model.REVIEW(30)])])
        db_path = self.path("plain.db")
        db = sqlite3.connect(db_path)
        db.execute("create table t (x)")
        db.commit()
        db.close()
        not_anki = self.get("plain.db")
        os.remove(db_path)
        cases = [
            # name, bytes, reason
            ("SQLite, not Anki's", not_anki, "not an Anki collection"),
            ("schema 10", model.collection_bytes(10), "an Anki collection of schema 10: these tools read schema 11 and later"),
            ("cut short", good[:len(good) // 2], "the collection is damaged or cut short"),
            ("the header alone", good[:100], "the collection is damaged or cut short"),
            ("less than SQLite's header", good[:50], "not an Anki collection"),
        ]
        self.put("text.lst", list_bytes([1, 2]))
        for name, data, reason in cases:
            with self.subTest(name):
                self.put("c.anki2", data)
                self.put("old.lst", b"old list")
                self.put("story.txt", "人".encode())
                before = self.snapshot()
                self.assert_failure(self.new("text.lst", "c.anki2", "old.lst"), "kanjinew", "c.anki2", reason)
                self.assert_failure(self.study("story.txt", "c.anki2"), "kanjistudy", "c.anki2", reason)
                self.assertEqual(self.snapshot(), before)

    def test_anki_running(self):
        """Anki holds its collection in WAL mode under an exclusive lock while
        it runs: the programs say so and touch nothing. The lock is held by
        a process of its own, as Anki's is: a process's POSIX locks on a file
        go with any of its descriptors of it that is closed."""
        self.put("collection.anki2", model.collection_bytes(18, [own_note(HITO, [model.REVIEW(30)])], journal="wal"))
        hold = ("import sqlite3, sys\n"
                "db = sqlite3.connect(sys.argv[1])\n"
                "db.execute('pragma locking_mode=exclusive')\n"
                "db.execute('update col set mod = 1')\n"
                "db.commit()\n"
                "print('held', flush=True)\n"
                "sys.stdin.read()\n")
        anki = subprocess.Popen([sys.executable, "-c", hold, self.path("collection.anki2")], stdin=subprocess.PIPE,
                                stdout=subprocess.PIPE)
        try:
            self.assertEqual(anki.stdout.readline(), b"held\n")
            self.put("text.lst", list_bytes([1, 2]))
            self.put("old.lst", b"old list")
            self.put("story.txt", "人".encode())
            before = self.snapshot()
            self.assertIn("collection.anki2-wal", before)
            self.assert_failure(self.new("text.lst", "collection.anki2", "old.lst"), "kanjinew", "collection.anki2",
                                IN_USE)
            self.assert_failure(self.study("story.txt", "collection.anki2"), "kanjistudy", "collection.anki2", IN_USE)
            self.assertEqual(self.snapshot(), before)
        finally:
            anki.stdin.close()
            anki.wait(timeout=60)
            anki.stdout.close()


CRASH = """
import os, sqlite3, sys
db = sqlite3.connect(sys.argv[1])
db.execute("pragma wal_autocheckpoint=0")
db.execute("update cards set type = 2, queue = 2, ivl = 5 where nid = "
           "(select id from notes where guid = 'kanjitools:4E00')")
db.commit()
os._exit(0)
"""

STOPPED_MID_WRITE = """
import os, sqlite3, sys
db = sqlite3.connect(sys.argv[1], isolation_level=None)
db.execute("pragma cache_size=1")
db.execute("begin")
db.execute("create table filler (x)")
db.execute("insert into filler with recursive n(i) as (select 1 union all select i + 1 from n where i < 2000) "
           "select randomblob(300) from n")
db.execute("update cards set ivl = ivl + 1")
os._exit(0)
"""

HOLD = """
import sqlite3, sys
db = sqlite3.connect(sys.argv[1])
db.execute("pragma locking_mode=exclusive")
db.execute("update col set mod = 1")
db.commit()
print("held", flush=True)
sys.stdin.read()
"""


class AnkiFiles(AnkiCase):
    def folder_state(self):
        """Every file's digest but SQLite's -shm index, which counts by its
        presence alone (what it holds is SQLite's business)."""
        return {name: (digest if not name.endswith("-shm") else "present")
                for name, digest in self.snapshot().items()}

    def make(self, case):
        """The folder of a case: c.anki2 and the files beside it; a process
        that holds the collection, or None."""
        path = self.path("c.anki2")
        if case in model.FILES:
            self.put("c.anki2", model.file_bytes(case))
            return None
        if case == "rollback journal left mid-write":
            self.put("c.anki2", model.file_bytes("schema 18"))
            subprocess.run([sys.executable, "-c", STOPPED_MID_WRITE, path], check=True)
            self.assertTrue(os.path.exists(path + "-journal"))
            return None
        self.put("c.anki2", model.file_bytes("WAL mode"))
        if case.startswith("a crash's -wal"):
            subprocess.run([sys.executable, "-c", CRASH, path], check=True)
            self.assertGreater(os.path.getsize(path + "-wal"), 0)
            if case.endswith("without its -shm"):
                os.remove(path + "-shm")
            return None
        anki = subprocess.Popen([sys.executable, "-c", HOLD, path], stdin=subprocess.PIPE, stdout=subprocess.PIPE)
        self.assertEqual(anki.stdout.readline(), b"held\n")
        return anki

    def test_every_file_and_journal(self):
        """Every schema read, every state of the journal and the odd files:
        the status, the message, the known set where one is read (人 and 二
        reviewed, 一 new in the main file and reviewed in a crash's -wal), and
        the folder as it was, SQLite's -shm index by its presence."""
        warning19 = ("an Anki collection of schema 19, newer than these tools know: read as schema 18, whose "
                     "tables and columns it has")
        cases = [
            # name, status, message, known positions (None: nothing written), -shm after
            ("schema 11", 0, "", [1, 3], False),
            ("schema 15", 0, "", [1, 3], False),
            ("schema 18", 0, "", [1, 3], False),
            ("schema 19", 0, warning19, [1, 3], False),
            ("schema 19 without cards.ivl", 1,
             "an Anki collection of schema 19 without the column cards.ivl, which these tools read", None, False),
            ("rollback journal left mid-write", 1,
             "Anki stopped while it wrote the collection: open the collection in Anki once, then run again", None,
             False),
            ("WAL mode", 0, "", [1, 3], False),
            ("a crash's -wal", 0, "", [1, 2, 3], True),
            ("a crash's -wal without its -shm", 0, "", [1, 2, 3], True),
            ("Anki holding the lock", 1, IN_USE, None, False),
            ("a trigger", 0, "", [1, 3], False),
            ("a view in place of cards", 1, "an Anki collection without the table cards, which these tools read",
             None, False),
            ("a 40 MB field", 0, "1 note longer than 16 MiB passed over: its kanji do not count", [1], False),
            ("a text interval", 0, "", [1], False),
        ]
        self.put("text.lst", list_bytes([1, 2, 3]))
        for name, status, message, known, shm_after in cases:
            with self.subTest(name):
                for f in os.listdir(self.dir):
                    if f.startswith("c.anki2") or f == "new.lst":
                        os.remove(self.path(f))
                self.put("new.lst", b"old list")
                anki = self.make(name)
                try:
                    before = self.folder_state()
                    rc, out, err = self.new("text.lst", "c.anki2", "new.lst", "--known-interval", "1")
                    after = self.folder_state()
                finally:
                    if anki:
                        anki.stdin.close()
                        anki.wait(timeout=60)
                        anki.stdout.close()
                line = b"kanjinew: c.anki2: %s\n" % message.encode() if message else b""
                self.assertEqual((rc, out, err), (status, b"", line))
                if known is None:
                    self.assertEqual(after, before)
                    continue
                self.assertEqual(self.get("new.lst"), list_bytes([p for p in (1, 2, 3) if p not in known]))
                del before["new.lst"], after["new.lst"]
                shm = "c.anki2-shm"
                self.assertEqual(after.pop(shm, None) is not None, shm_after)
                before.pop(shm, None)
                self.assertEqual(after, before)


class AnkiProfiles(AnkiCase):
    def test_profile_search(self):
        """--anki in the folders Anki keeps its profiles in: the only one, or
        the one named; several and no name, or none: status 1, the names or
        the places in the message, nothing written."""
        if cli_test.OPTS.windows:
            self.skipTest("Linux's folders")
        one = model.collection_bytes(11, [own_note(HITO, [model.REVIEW(5)])])
        two = model.collection_bytes(18, [own_note(ICHI, [model.REVIEW(5)])])
        home = self.path("home")
        linux = os.path.join(home, ".local/share/Anki2")
        flatpak = os.path.join(home, ".var/app/net.ankiweb.Anki/data/Anki2")
        xdg = self.path("xdg")
        cases = [
            # name, {folder: {profile: bytes}}, extra environment, --anki's arguments, new.lst or the message
            ("the only profile", {linux: {"User 1": one}}, {}, [], [2]),
            ("Anki2's other folders are no profiles", {linux: {"User 1": one, "addons21": None}}, {}, [], [2]),
            ("the Flatpak's", {flatpak: {"Anna": two}}, {}, [], [1]),
            ("XDG_DATA_HOME", {os.path.join(xdg, "Anki2"): {"Anna": two}, linux: {"User 1": one}},
             {"XDG_DATA_HOME": xdg}, [], [1]),
            ("ANKI_BASE alone, as Anki takes it", {self.path("base"): {"Anna": two}, linux: {"User 1": one}},
             {"ANKI_BASE": self.path("base")}, [], [1]),
            ("named", {linux: {"User 1": one}, flatpak: {"Anna": two}}, {}, ["Anna"], [1]),
            ("several", {linux: {"User 1": one, "Béla": two}, flatpak: {"Anna": two}}, {}, [],
             'several Anki profiles: "Béla", "User 1", "Anna"; name one: --anki NAME'),
            ("no such name", {linux: {"User 1": one}}, {}, ["Anna"],
             'no Anki profile named "Anna"; the profiles: "User 1"'),
            ("one name twice", {linux: {"Anna": one}, flatpak: {"Anna": two}}, {}, ["Anna"],
             'several Anki profiles named "Anna": %s/Anna/collection.anki2, %s/Anna/collection.anki2; give the '
             "collection's path instead" % (linux, flatpak)),
            ("none", {}, {}, [], "no Anki profile found in %s, %s" % (linux, flatpak)),
            ("no home", {}, {"HOME": ""}, [], "no Anki profile found (no home folder to look in)"),
        ]
        self.put("text.lst", list_bytes([1, 2]))
        for name, folders, extra, names, expected in cases:
            with self.subTest(name):
                for entry in ("home", "xdg", "base"):
                    if os.path.exists(self.path(entry)):
                        shutil.rmtree(self.path(entry))
                os.makedirs(home)
                for folder, profiles in folders.items():
                    for profile, data in profiles.items():
                        if data is None:
                            os.makedirs(os.path.join(folder, profile))
                        else:
                            self.put(os.path.join(folder, profile, "collection.anki2"), data)
                env = {"HOME": home, "XDG_DATA_HOME": "", "ANKI_BASE": ""}
                env.update(extra)
                self.put("old.lst", b"old list")
                before = self.snapshot()
                result = self.new("--anki", *names, "text.lst", "old.lst", settings=env)
                if isinstance(expected, list):
                    self.assertEqual(result, (0, b"", b""))
                    self.assertEqual(self.get("old.lst"), list_bytes(expected))
                else:
                    self.assert_failure(result, "kanjinew", "--anki", expected)
                    self.assertEqual(self.snapshot(), before)

    def test_profile_search_on_windows(self):
        """Under Wine: %APPDATA%\\Anki2 of Wine's own user, found through the
        wide calls (a profile named in Hungarian), and ANKI_BASE in a folder
        whose name the ANSI code page lacks, from the wide environment."""
        if not cli_test.OPTS.emulator:
            self.skipTest("Windows: under Wine")
        run = lambda *cmd: subprocess.run(cli_test.OPTS.emulator + list(cmd), capture_output=True, text=True,
                                          env=cli_test.program_env(), timeout=120).stdout.strip()
        appdata = run("cmd", "/c", "echo %APPDATA%")
        unix = subprocess.run(["winepath", "-u", appdata], capture_output=True, text=True).stdout.strip()
        anki2 = os.path.join(unix, "Anki2")
        if not unix or os.path.exists(anki2):
            self.skipTest(f"Wine's {appdata}\\Anki2 is not ours to make: {anki2}")
        data = model.collection_bytes(18, [own_note(HITO, [model.REVIEW(5)])])
        self.put("text.lst", list_bytes([1, 2]))
        try:
            for name in ("Béla", "User 1"):
                os.makedirs(os.path.join(anki2, name))
                with open(os.path.join(anki2, name, "collection.anki2"), "wb") as f:
                    f.write(data)
                self.assertEqual(self.new("--anki", "Béla", "text.lst", "new.lst"), (0, b"", b""))
                self.assertEqual(self.get("new.lst"), list_bytes([2]))
            self.assert_failure(self.new("--anki", "text.lst", "new.lst"), "kanjinew", "--anki",
                                'several Anki profiles: "Béla", "User 1"; name one: --anki NAME')
        finally:
            shutil.rmtree(anki2, ignore_errors=True)
        # A user folder the ANSI code page cannot hold: Japanese under any of
        # Europe's, ő under Western Europe's 1252 (Hungarian's 1250 has it).
        for folder, lang in (("山田", "hu_HU.UTF-8"), ("山田", "en_US.UTF-8"), ("Kővári", "en_US.UTF-8")):
            with self.subTest(folder=folder, lang=lang):
                self.put(os.path.join(folder, "Anki2", "Anna", "collection.anki2"), data)
                base = {"ANKI_BASE": windows_path(self.path(os.path.join(folder, "Anki2"))), "LANG": lang,
                        "LC_MESSAGES": "en_US.UTF-8"}
                os.remove(self.path("new.lst"))
                self.assertEqual(self.new("--anki", "text.lst", "new.lst", settings=base), (0, b"", b""))
                self.assertEqual(self.get("new.lst"), list_bytes([2]))
        self.assert_failure(self.new("--anki", "text.lst", "new.lst"), "kanjinew", "--anki",
                            "no Anki profile found in %s\\Anki2" % appdata)


if __name__ == "__main__":
    cli_test.main(["study", "prep", "new", "cards"])
