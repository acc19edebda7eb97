#!/usr/bin/env python3
"""Command-line tests of kanjicards: the built program in temporary folders,
its cards compared byte for byte with literals written out here, and read
as Anki's import reads them."""

import os
import sys

import cli_test
from cli_test import BAD_LISTS, Case, list_bytes

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "model"))
from anki_reader import check_cards_file  # noqa: E402

CARDS_USAGE = (b"Haszn\xe1lat: kanjicards <input.lst> <output.txt> [text.sjs]\n"
               b"       --writing: a card that asks for the kanji beside each kanji's card\n")
HEAD = b"#separator:tab\n#html:true\n#tags column:3\n"


def dictionary(records):
    """A kanji.hun of numbered lines up to the last record given, with the
    records given (position: three lines of bytes, each with its line end)
    in their places."""
    last = max(records)
    lines = [b"L%d\r\n" % n for n in range(1, 3 * last + 1)]
    for p, record in records.items():
        lines[3 * p - 3:3 * p] = record
    return b"".join(lines)


# Position 5 (日): spaces before a CR LF (which stay), an empty line, and a line
# ending CR CR LF with markup, quotes, Windows-1250 quotes and a tab.
# Position 25 (本): a NUL ending its text, control characters, a capital
# accented letter. Position 480 (暦): a CR inside a line, and what follows.
RECORDS = {
    5: [b"NICHI, JITSU  \r\n", b"\r\n", b"nap, <Jap\xe1n> & \"\xf5s\" \x84id\xe9zet\x94\tv\xe9ge  \r\r\n"],
    25: [b"HON\x01\x7f\r\n", b"moto\n", b"k\xf6nyv, \xd5r\x00rejtett\r\n"],
    480: [b"REKI\r\n", b"koyomi\r\n", b"napt\xe1r, kalend\xe1rium \rnem l\xe1tszik\r\n"],
}
BACKS = {
    5: "NICHI, JITSU  <br><br>nap, &lt;Japán&gt; &amp; &quot;ős&quot; „idézet” vége",
    25: "HON<br>moto<br>könyv, Őr",
    480: "REKI<br>koyomi<br>naptár, kalendárium",
}


def card(kanji, back, tags="kandzsi cards"):
    return ("%s\t%s\t%s\n" % (kanji, back, tags)).encode("utf-8")


def sjs(text):
    """A text as kanjiprep writes it: code page 932, CR LF line ends."""
    return text.replace("\n", "\r\n").encode("cp932")


class CardsCase(Case):
    def cards(self, *args):
        return self.run_program(cli_test.OPTS.cards, *args)


class CardsCli(CardsCase):
    def test_usage(self):
        for args in [(), ("cards.lst",)]:
            self.assertEqual(self.cards(*args), (255, cli_test.message_usage(CARDS_USAGE), b""))
        self.assertEqual(os.listdir(self.dir), [])

    def test_cards_bytes(self):
        """Accents kept, markup and quotes escaped, lines cut as the page
        cuts them, 暦 once (with the record of the position listed first),
        a list whose positions have no record."""
        self.put("kanji.hun", dictionary(RECORDS))
        cases = [
            # name, list, expected notes
            ("three records", [5, 25, 480], [card("日", BACKS[5]), card("本", BACKS[25]), card("暦", BACKS[480])]),
            ("暦 once, as 480", [480, 5, 1534], [card("暦", BACKS[480]), card("日", BACKS[5])]),
            ("暦 once, as 1534, past the dictionary's end", [1534, 480], [card("暦", "<br><br>")]),
            ("a record of numbered lines", [1], [card("人", "L1<br>L2<br>L3")]),
            ("empty list", [], []),
        ]
        for name, positions, notes in cases:
            with self.subTest(name):
                self.put("cards.lst", list_bytes(positions))
                self.put("out.txt", b"old cards")
                self.assertEqual(self.cards("cards.lst", "out.txt"), (0, b"", b""))
                data = self.get("out.txt")
                self.assertEqual(data, HEAD + b"".join(notes))
                check_cards_file(self, data)

    def test_tags(self):
        """"kandzsi" and the list's name without folder and extension, one word
        of UTF-8; names that Windows cannot hold only where it is not run."""
        self.put("kanji.hun", b"")
        cases = [
            # list path (bytes), tags, POSIX only
            (b"my story.lst", "kandzsi my_story", False),
            (b"sub/dir/text.v2.lst", "kandzsi text.v2", False),
            (b"no extension", "kandzsi no_extension", False),
            (b".lst", "kandzsi .lst", False),
            ("történet.lst".encode(), "kandzsi történet", False),
            # Outside Windows' ANSI code page (1250 under the tests' Wine).
            ("日本.lst".encode(), "kandzsi 日本", False),
            (b'a"b\tc.lst', "kandzsi a_b_c", True),
            # Latin-1 bytes, not UTF-8: each one a "_".
            (b"t\xf6rt\xe9net.lst", "kandzsi t_rt_net", True),
        ]
        for path, tags, posix in cases:
            with self.subTest(path):
                if posix:
                    self.posix_only()
                full = os.path.join(os.fsencode(self.dir), path)
                os.makedirs(os.path.dirname(full), exist_ok=True)
                with open(full, "wb") as f:
                    f.write(list_bytes([1]))
                self.assertEqual(self.cards(os.fsdecode(path), "out.txt"), (0, b"", b""))
                self.assertEqual(self.get("out.txt"), HEAD + card("人", "<br><br>", tags))

    def test_missing_dictionary(self):
        self.put("cards.lst", list_bytes([5, 25]))
        rc, out, err = self.cards("cards.lst", "out.txt")
        self.assertEqual((rc, out), (0, b""))
        self.assertTrue(err.startswith(b"kanjicards: kanji.hun: "), err)
        self.assertTrue(err.endswith(b"; the cards hold the kanji alone\n") and err.count(b"\n") == 1, err)
        self.assertEqual(self.get("out.txt"), HEAD + card("日", "<br><br>") + card("本", "<br><br>"))

    def test_sentences(self):
        """The fourth line of the back: the sentence of the kanji's first
        appearance, as the scanner records it."""
        self.put("kanji.hun", dictionary({5: [b"\r\n", b"\r\n", b"\r\n"]}))
        kana = "あいうえおかきくけこ" * 5  # fifty characters
        cases = [
            # name, text, list, kanji, its sentence
            ("marks and full-width ASCII", "ＡＢ　日本へ。本を読む！", [5, 25], "日本",
             ["AB <b>日</b>本へ。", "AB 日<b>本</b>へ。"]),
            ("after a line end, the spaces at the ends dropped", "前の行\n　　日は長い　\n", [5], "日",
             ["<b>日</b>は長い"]),
            ("the first appearance, not a later one", "日。\n本日！", [5, 25], "日本", ["<b>日</b>。", "<b>本</b>日!"]),
            ("？ and ． end a sentence too", "何？日本．本", [5, 25], "日本", ["<b>日</b>本.", "日<b>本</b>."]),
            ("cut at forty characters on each side", kana + "日" + kana + "。", [5], "日",
             ["…" + kana[-40:] + "<b>日</b>" + kana[:40] + "…"]),
            ("forty on each side, and spaces before a line end: no cut",
             "\n" + kana[:40] + "日" + kana[:40] + "　　\n", [5], "日", [kana[:40] + "<b>日</b>" + kana[:40]]),
            ("markup and quotes escaped", "＜日＞＆＂’", [5], "日", ["&lt;<b>日</b>&gt;&amp;&quot;’"]),
            ("暦 once: the sentence of its first position", "暦。暦", [480, 1534], "暦", ["<b>暦</b>。"]),
            ("a kanji the text lacks has an empty sentence", "日", [25, 5], "本日", ["", "<b>日</b>"]),
            ("a pair code page 932 lacks", "あ".encode("cp932") + b"\x85\x40" + "日".encode("cp932"), [5], "日",
             ["あ\ufffd<b>日</b>"]),
        ]
        for name, text, positions, kanji, sentences in cases:
            with self.subTest(name):
                self.put("cards.lst", list_bytes(positions))
                self.put("text.sjs", text if isinstance(text, bytes) else sjs(text))
                self.assertEqual(self.cards("cards.lst", "out.txt", "text.sjs", "ignored"),
                                 (0, b"", cli_test.no_mecab_warning()))
                data = self.get("out.txt")
                # Without MeCab the word and its reading are empty.
                notes = check_cards_file(self, data, fields=5)
                self.assertEqual({(n[3], n[4]) for n in notes}, {("", "")})
                self.assertEqual([n[0] for n in notes], list(kanji))
                backs = [n[1] for n in notes]
                recorded = {5: "<br><br>", 25: "<br><br>", 480: "<br><br>"}
                self.assertEqual(backs, [recorded[p] + "<br>" + s for p, s in zip(positions, sentences)])

    def test_latin2_against_python(self):
        """Every byte 0x80-0xFF of a dictionary line, against Python's codecs:
        ISO 8859-2, with 0x80-0x9F read as Windows-1250 (U+FFFD where it has
        no character)."""
        high = bytes(range(0x80, 0x100))
        self.put("kanji.hun", high + b"\r\n\r\n\r\n")
        self.put("cards.lst", list_bytes([1]))
        self.assertEqual(self.cards("cards.lst", "out.txt"), (0, b"", b""))
        expected = "".join(bytes([b]).decode("cp1250" if b < 0xA0 else "iso8859_2", errors="replace")
                           for b in high)
        self.assertEqual(check_cards_file(self, self.get("out.txt"))[0][1], expected + "<br><br>")

    def test_code_page_932_against_python(self):
        """Every double-byte character of code page 932 in a sentence, and
        every table kanji as a front, against Python's cp932 codec. Each
        sentence holds forty characters, a kanji of the table, thirty-nine
        more and 。, forty on each side; the fillers are no table kanji, so that each kanji first
        appears in its own sentence, and no mark that ends a sentence."""
        chars = cli_test.TABLE_CHARS
        table_codes = {c.encode("cp932") for c in chars}
        fillers = []
        for lead in list(range(0x81, 0xA0)) + list(range(0xE0, 0xFD)):
            for trail in list(range(0x40, 0x7F)) + list(range(0x80, 0xFD)):
                code = bytes([lead, trail])
                try:
                    u = code.decode("cp932")
                except UnicodeDecodeError:
                    continue
                if code not in table_codes and u not in "。．！？":
                    fillers.append((code, u))
        # What the cards give back as ASCII, and then escape for HTML.
        def shown(u):
            if "\uff01" <= u <= "\uff5e":
                u = chr(ord(u) - 0xFF01 + 0x21)
            elif u == "\u3000":
                u = " "
            return {"&": "&amp;", "<": "&lt;", ">": "&gt;", '"': "&quot;"}.get(u, u)
        text, expected, positions = [], {}, []
        p = 0
        for i in range(0, len(fillers), 79):
            while chars.index(chars[p]) != p:
                p += 1  # 暦's second position has no character of its own
            group = fillers[i:i + 79]
            text += [c for c, _ in group[:40]] + [chars[p].encode("cp932")] + [c for c, _ in group[40:]]
            text.append("。\r\n".encode("cp932"))
            sentence = "".join(shown(u) for _, u in group[:40]) + "<b>%s</b>" % chars[p] + \
                "".join(shown(u) for _, u in group[40:]) + "。"
            expected[chars[p]] = sentence.lstrip(" ")
            positions.append(p + 1)
            p += 1
        self.put("text.sjs", b"".join(text))
        every = list(range(1, len(chars) + 1))
        self.put("cards.lst", list_bytes(every))
        self.put("kanji.hun", b"")
        self.assertEqual(self.cards("cards.lst", "out.txt", "text.sjs"), (0, b"", cli_test.no_mecab_warning()))
        notes = check_cards_file(self, self.get("out.txt"), fields=5)
        self.assertEqual([n[0] for n in notes], [c for i, c in enumerate(chars) if chars.index(c) == i])
        sentences = {n[0]: n[1].split("<br>")[3] for n in notes}
        for kanji, sentence in expected.items():
            self.assertEqual(sentences[kanji], sentence, kanji)
        self.assertGreater(len(expected), 90)

    def test_sample_text(self):
        """Every kanji of the sample text has a card whose sentence holds it,
        and Anki reads the file as meant."""
        samples = cli_test.OPTS.samples
        self.put("kanji.hun", open(os.path.join(samples, "kanji.hun"), "rb").read())
        text = os.path.join(samples, "sample.sjs")
        self.assertEqual(self.scan(text, "sample.lst")[0], 0)
        self.assertEqual(self.cards("sample.lst", "sample.txt", text), (0, b"", cli_test.no_mecab_warning()))
        notes = check_cards_file(self, self.get("sample.txt"), fields=5)
        chars = cli_test.TABLE_CHARS
        self.assertEqual([n[0] for n in notes], [chars[p - 1] for p in cli_test.SAMPLE_POSITIONS])
        for note in notes:
            self.assertIn("<b>%s</b>" % note[0], note[1].split("<br>")[3])
            self.assertEqual(note[2], "kandzsi sample")


class CardsBadInput(CardsCase):
    def test_bad_lists(self):
        self.put("kanji.hun", dictionary(RECORDS))
        for name, data, reason in BAD_LISTS:
            with self.subTest(name):
                self.put("bad.lst", data)
                self.put("old.txt", b"old cards")
                self.assert_failure(self.cards("bad.lst", "old.txt"), "kanjicards", "bad.lst", reason)
                self.assertEqual(self.get("old.txt"), b"old cards")
                self.assert_failure(self.cards("bad.lst", "new.txt"), "kanjicards", "bad.lst", reason)
                self.assertFalse(os.path.exists(self.path("new.txt")))

    def test_files(self):
        self.put("kanji.hun", dictionary(RECORDS))
        self.put("text.sjs", sjs("日本"))
        self.check_file_failures("kanjicards", cli_test.OPTS.cards, b"1 5")
        # The text, in the third place.
        self.check_file_failures("kanjicards", cli_test.OPTS.cards, b"2 5 25",
                                 lambda source, target: ("in", target, source) if source != "in"
                                 else ("in", target, "text.sjs"))


if __name__ == "__main__":
    cli_test.main(programs=["cards"])
