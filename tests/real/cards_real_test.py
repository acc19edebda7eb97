#!/usr/bin/env python3
"""The cards of a real Japanese text nobody here wrote, the manual pages of
Debian's manpages-ja, as a learner makes them: kanjiprep, kanjiscan and
kanjicards with the prepared text, with a whole dictionary from KANJIDIC
and the Hungarian meanings. Every card is read by Anki's import rules; its
front is the kanji, in order of first appearance; its back holds the
record's lines with their accents and, last, the sentence, which must be
the piece of the original UTF-8 text (Python's decoding) around the kanji's
first appearance, as a naive model here cuts it.

Exits 77 (skipped) where the manual pages or KANJIDIC are missing, unless
the variable CI is set."""

import html
import os
import sys

import realdata

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "model"))
from anki_reader import check_cards_file  # noqa: E402

OPTS = None
KANJIDIC = "/usr/share/edict/kanjidic"
CONTEXT = 40
# What kanjiprep makes a space, and what it drops without a word.
SPACES = "\t\u00a0\u202f\u205f" + "".join(chr(c) for c in range(0x2000, 0x200B))
INVISIBLE = "\u00ad\u200b\u200c\u200d\u2060\ufeff"


def shown_characters(text):
    """The original text as the cards show it, character by character: what
    code page 932 holds (in either mapping's form) decoded back by it, the
    full-width ASCII and U+3000 as ASCII and a space, every line end one
    "\\n", and what kanjiprep leaves out left out."""
    out = []
    for c in text.replace("\r\n", "\n").replace("\r", "\n"):
        if c == "\n":
            out.append(c)
            continue
        if c in SPACES:
            c = " "
        if c in INVISIBLE or (ord(c) < 0x20 and c != " ") or 0x7F <= ord(c) < 0xA0:
            continue
        if " " <= c <= "~":
            out.append(c)
            continue
        for codec in ("cp932", "shift_jis"):
            try:
                code = c.encode(codec)
                break
            except UnicodeEncodeError:
                code = None
        if code is None or len(code) != 2:
            continue  # left out, or a half-width form (the manual pages have none)
        c = code.decode("cp932")
        if "\uff01" <= c <= "\uff5e":
            c = chr(ord(c) - 0xFF01 + 0x21)
        elif c == "\u3000":
            c = " "
        out.append(c)
    return out


def model_sentence(chars, at):
    """The sentence around chars[at], by the rule the developer guide states."""
    ends = "。.!?"
    start = at
    while start > 0 and chars[start - 1] != "\n" and chars[start - 1] not in ends:
        start -= 1
    end = at + 1
    while end < len(chars) and chars[end] != "\n":
        end += 1
        if chars[end - 1] in ends:
            break
    before, after = chars[start:at], chars[at + 1:end]
    if len("".join(before).lstrip(" ")) > CONTEXT:
        lead = "…" + "".join(before[-CONTEXT:])
    else:
        lead = "".join(before).lstrip(" ")
    if len("".join(after).rstrip(" ")) > CONTEXT:
        tail = "".join(after[:CONTEXT]) + "…"
    else:
        tail = "".join(after).rstrip(" ")
    return html.escape(lead, quote=True).replace("&#x27;", "'") + "<b>%s</b>" % chars[at] + \
        html.escape(tail, quote=True).replace("&#x27;", "'")


class RealCards(realdata.FolderCase):
    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        realdata.write_man_pages_text(cls.path("man pages.txt"))
        # The same joined into one line, every line end a space: the shape of
        # a minified page or a subtitle file saved as one line.
        with open(cls.path("man pages.txt"), "rb") as f, open(cls.path("one line.txt"), "wb") as out:
            out.write(f.read().replace(b"\r", b" ").replace(b"\n", b" "))

    def run_ok(self, *args):
        rc, _, err = self.run_program(*args)
        self.assertEqual(rc, 0, err)
        return err

    def test_cards_of_the_manual_pages(self):
        self.run_ok(OPTS.dict, KANJIDIC, "kanji.hun", OPTS.hungarian)
        for name in ["man pages", "one line"]:
            with self.subTest(name):
                self.check_cards(name)

    def check_cards(self, name):
        """The cards of the text name.txt, each sentence against the model."""
        self.run_ok(OPTS.prep, name + ".txt", name + ".sjs")
        self.assertEqual(self.run_ok(OPTS.scan, name + ".sjs", name + ".lst"), b"")
        mecab = os.path.exists("/var/lib/mecab/dic/debian/sys.dic")
        if not mecab and os.environ.get("CI"):
            self.fail("MeCab's dictionary is not installed (apt-get install mecab-ipadic-utf8)")
        err = self.run_ok(OPTS.cards, name + ".lst", name + ".cards.txt", name + ".sjs")
        self.assertEqual(err, b"" if mecab else b"kanjicards: mecab: no MeCab dictionary; the words of the "
                         b"sentences are left out (apt install mecab-ipadic-utf8)\n")
        with open(self.path(name + ".cards.txt"), "rb") as f:
            notes = check_cards_file(self, f.read(), fields=5)
        if mecab:
            # The word holds its kanji, in its dictionary form too (来る of
            # 来), and has a reading in hiragana wherever MeCab knows it.
            for note in notes:
                self.assertIn(note[0], note[3], note)
            read = [n for n in notes if n[4]]
            self.assertGreater(len(read), len(notes) * 0.95)
            for note in read:
                self.assertTrue(all("\u3041" <= c <= "\u309f" or c == "ー" for c in note[4]), note)

        with open(self.path(name + ".txt"), encoding="utf-8") as f:
            original = f.read()
        chars = realdata.table_characters(OPTS.table)
        firsts = [chars[p - 1] for p in realdata.first_positions(original, OPTS.table)]
        self.assertEqual([n[0] for n in notes], list(dict.fromkeys(firsts)))
        self.assertGreater(len(notes), 1000)

        with open(OPTS.hungarian, "rb") as f:
            meanings = f.read().split(b"\r\n")
        shown = shown_characters(original)
        first_at = {}
        for i, c in enumerate(shown):
            first_at.setdefault(c, i)
        for kanji, back, tags, _, _ in notes:
            with self.subTest(kanji):
                self.assertEqual(tags, "kandzsi " + name.replace(" ", "_"))
                on, kun, meaning, sentence = back.split("<br>")
                self.assertTrue(on and kun, back)
                p = chars.index(kanji) + 1
                self.assertEqual(meaning, html.escape(meanings[3 * p - 1].decode("iso8859_2"), quote=True))
                self.assertEqual(sentence, model_sentence(shown, first_at[kanji]))


if __name__ == "__main__":
    sys.exit(realdata.main(["prep", "scan", "cards", "dict", "table", "hungarian"],
                           [realdata.MAN_PAGES, KANJIDIC], "manpages-ja kanjidic"))
