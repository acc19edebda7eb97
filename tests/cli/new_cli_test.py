#!/usr/bin/env python3
"""Command-line tests of kanjinew: the built program in temporary folders,
its list files compared byte for byte with literals written out here."""

import os

import cli_test
from cli_test import BAD_LISTS, Case, list_bytes

NEW_USAGE = (b"Haszn\xe1lat: kanjinew <text.lst> <known.lst | collection.anki2> <new.lst>\n"
             b"       kanjinew --anki [profile] <text.lst> <new.lst>\n"
             b"       --known-interval DAYS: known once a card's interval reaches DAYS days\n")

class NewCase(Case):
    def new(self, *args):
        return self.run_program(cli_test.OPTS.new, *args)


class NewCli(NewCase):
    def test_usage(self):
        for args in [(), ("text.lst",), ("text.lst", "known.lst")]:
            self.assertEqual(self.new(*args), (255, cli_test.message_usage(NEW_USAGE), b""))
        self.assertEqual(os.listdir(self.dir), [])

    def test_difference(self):
        cases = [
            # name, text.lst, known.lst, new.lst
            ("disjoint", b"2\r\n5\r\n25\r\n", b"1\r\n1\r\n", b"2\r\n5\r\n25\r\n"),
            ("equal", b"2\r\n5\r\n25\r\n", b"2\r\n25\r\n5\r\n", b"0\r\n"),
            ("text inside known", b"1\r\n25\r\n", b"3\r\n1\r\n25\r\n5\r\n", b"0\r\n"),
            ("known inside text, the text's order kept", b"4\r\n25\r\n1\r\n5\r\n1945\r\n", b"2\r\n1\r\n1945\r\n",
             b"2\r\n25\r\n5\r\n"),
            ("koyomi known as 480", b"3\r\n5\r\n1534\r\n25\r\n", b"1\r\n480\r\n", b"2\r\n5\r\n25\r\n"),
            ("koyomi known as 1534", b"3\r\n480\r\n1534\r\n5\r\n", b"1\r\n1534\r\n", b"1\r\n5\r\n"),
            ("koyomi not known: both positions stay", b"2\r\n480\r\n1534\r\n", b"1\r\n5\r\n",
             b"2\r\n480\r\n1534\r\n"),
            ("empty text", b"0\r\n", b"1\r\n5\r\n", b"0\r\n"),
            ("empty known", b"2\r\n5\r\n25\r\n", b"0\r\n", b"2\r\n5\r\n25\r\n"),
            ("both empty", b"0\r\n", b"0\r\n", b"0\r\n"),
            ("a count below zero is an empty list", b"-3\r\n", b"1\r\n5\r\n", b"0\r\n"),
            # Read as kanjipage reads a list, written as kanjiscan writes one.
            ("LF ends, one line, text after the last position", b"3\n5\n25\n17\n", b"1 17 junk", b"2\r\n5\r\n25\r\n"),
            ("a position the text lists twice is written once", b"3 5 5 25", b"0", b"2\r\n5\r\n25\r\n"),
            ("every position known", list_bytes(list(range(1, 1946))), list_bytes(list(range(1945, 0, -1))),
             b"0\r\n"),
            ("every position, 1534 alone known", list_bytes(list(range(1, 1946))), b"1\r\n1534\r\n",
             list_bytes([p for p in range(1, 1946) if p not in (480, 1534)])),
        ]
        for name, text, known, expected in cases:
            with self.subTest(name):
                self.put("text.lst", text)
                self.put("known.lst", known)
                self.put("new.lst", b"an old list, longer than the new one\r\n" * 3)
                self.assertEqual(self.new("text.lst", "known.lst", "new.lst", "ignored"), (0, b"", b""))
                self.assertEqual(self.get("new.lst"), expected)

    def test_the_same_path_twice(self):
        text, known = b"3\r\n5\r\n25\r\n17\r\n", b"1\r\n25\r\n"
        cases = [
            # name, arguments, new.lst's path, its bytes
            ("new.lst as text.lst", ("a.lst", "k.lst", "a.lst"), "a.lst", b"2\r\n5\r\n17\r\n"),
            ("new.lst as known.lst", ("a.lst", "k.lst", "k.lst"), "k.lst", b"2\r\n5\r\n17\r\n"),
            ("text.lst as known.lst", ("a.lst", "a.lst", "out.lst"), "out.lst", b"0\r\n"),
            ("all three", ("a.lst", "a.lst", "a.lst"), "a.lst", b"0\r\n"),
        ]
        for name, args, output, expected in cases:
            with self.subTest(name):
                self.put("a.lst", text)
                self.put("k.lst", known)
                self.assertEqual(self.new(*args), (0, b"", b""))
                self.assertEqual(self.get(output), expected)
                if output != "k.lst" and args[1] == "k.lst":
                    self.assertEqual(self.get("k.lst"), known)

    def test_sample_text_after_the_sample_known_list(self):
        """The README's session: the sample text's list less the kanji of
        samples/known.txt, here encoded by Python without its line ends."""
        with open(os.path.join(cli_test.OPTS.samples, "known.txt"), encoding="utf-8") as f:
            known = "".join(f.read().split())
        self.put("known.sjs", known.encode("shift_jis"))
        self.assertEqual(self.scan(os.path.join(cli_test.OPTS.samples, "sample.sjs"), "sample.lst")[0], 0)
        self.assertEqual(self.scan("known.sjs", "known.lst"), (0, b"", b""))
        self.assertEqual(self.new("sample.lst", "known.lst", "new.lst"), (0, b"", b""))
        chars = cli_test.TABLE_CHARS
        expected = [p for p in cli_test.SAMPLE_POSITIONS if chars[p - 1] not in known]
        self.assertLess(len(expected), len(cli_test.SAMPLE_POSITIONS))
        self.assertEqual(self.get("new.lst"), list_bytes(expected))


class NewBadInput(NewCase):
    def test_bad_lists(self):
        """A list that is not valid, in either place, is refused and named;
        no output is created or changed."""
        good = b"2\r\n5\r\n25\r\n"
        for name, data, reason in BAD_LISTS:
            for args in [("bad.lst", "good.lst"), ("good.lst", "bad.lst")]:
                with self.subTest(name, bad=args.index("bad.lst") + 1):
                    self.put("bad.lst", data)
                    self.put("good.lst", good)
                    self.put("old.lst", b"old list")
                    self.assert_failure(self.new(*args, "old.lst"), "kanjinew", "bad.lst", reason)
                    self.assertEqual(self.get("old.lst"), b"old list")
                    self.assert_failure(self.new(*args, "new.lst"), "kanjinew", "bad.lst", reason)
                    self.assertFalse(os.path.exists(self.path("new.lst")))
                    # The output at a bad list's own path keeps it too.
                    self.assert_failure(self.new(*args, "bad.lst"), "kanjinew", "bad.lst", reason)
                    self.assertEqual(self.get("bad.lst"), data)

    def test_the_text_is_named_before_the_known_list(self):
        self.put("a.lst", b"")
        self.put("b.lst", b"x")
        self.assert_failure(self.new("a.lst", "b.lst", "out.lst"), "kanjinew", "a.lst", "the count is missing")

    def test_files(self):
        good = b"1\r\n5\r\n"
        for place, arguments in [("text.lst", lambda source, target: (source, "in", target)),
                                 ("known.lst", lambda source, target: ("in", source, target))]:
            with self.subTest(place):
                self.check_file_failures("kanjinew", cli_test.OPTS.new, good, arguments)


if __name__ == "__main__":
    cli_test.main(programs=["new"])
