#!/usr/bin/env python3
"""The Hungarian meanings that the project ships (data/hungarian.hun),
entry by entry: the file's layout, each meaning line's bytes and items,
KANJIDIC's English left behind, every word known to Hungarian spell checking
(hunspell with Debian's hu_HU dictionary), and no line pasted for two kanji.

Exits 77 (skipped) where hunspell, its Hungarian dictionary or KANJIDIC is
missing, unless the variable CI is set."""

import re
import subprocess
import sys
import unittest

import realdata

OPTS = None
KANJIDIC = "/usr/share/edict/kanjidic"
HU_DICTIONARY = "/usr/share/hunspell/hu_HU.dic"

# Correct Hungarian that hunspell's hu_HU does not know, with the reason
# each is kept.
ACCEPTED = {
    "nó": "the Hungarian spelling of the Japanese classical theatre (能, 謡)",
    "sógi": "the Hungarian spelling of the Japanese board game (棋), a loan word",
    "szen": "the Hungarian spelling of the coin worth a hundredth of a yen (銭)",
    "jang": "the Hungarian spelling of yang, as in jin és jang (陽)",
    "kriptoméria": "the Hungarian botanical name of the Japanese cedar's genus (杉)",
    "Han-dinasztia": "a dynasty's name in Hungarian spelling: the proper name is unknown to the dictionary (漢)",
    "Csing-dinasztia": "a dynasty's name in Hungarian spelling: the proper name is unknown to the dictionary (清)",
    "Tang-dinasztia": "a dynasty's name in Hungarian spelling: the proper name is unknown to the dictionary (唐)",
    "Sóva-kor": "an era's name in Hungarian spelling: the proper name is unknown to the dictionary (昭, as in 昭和)",
    "koto": "the Hungarian name of the Japanese long zither, a loan word (琴)",
    "kombu": "the Hungarian name of the edible kelp 昆布, a loan word (昆)",
}

# Different kanji that share one meaning line because they are true
# synonyms (variants of one word), as sets of table characters.
SYNONYMS = [
]

# The nine lowercase accented vowels (ISO 8859-2 bytes) that the page turns
# into plain vowels. Any other byte above 0x7E would reach the page, which
# declares Shift_JIS, and show as a wrong character there.
ACCENTED = set(b"\xe1\xe9\xed\xf3\xf6\xf5\xfa\xfc\xfb")


def items(line):
    """The items of a meaning line: split at ", " outside parentheses."""
    out, depth, start = [], 0, 0
    for i, c in enumerate(line):
        if c == "(":
            depth += 1
        elif c == ")":
            depth -= 1
        elif depth == 0 and line.startswith(", ", i):
            out.append(line[start:i])
            start = i + 2
    out.append(line[start:])
    return out


def kanjidic_english():
    """Each kanji's English meanings as KANJIDIC's entry gives them, joined
    as kanjidict joins them."""
    english = {}
    with open(KANJIDIC, "rb") as f:
        for raw in f.read().split(b"\n"):
            if raw and not raw.startswith(b"#"):
                line = raw.decode("euc_jp").rstrip("\r")
                english.setdefault(line[0], ", ".join(re.findall(r"\{([^}]*)\}", line)))
    return english


class Hungarian(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.chars = realdata.table_characters(OPTS.table)
        with open(OPTS.hun, "rb") as f:
            cls.data = f.read()
        lines = cls.data.split(b"\r\n")
        cls.raw = lines[2::3]
        cls.meanings = [line.decode("iso8859_2") for line in cls.raw]

    def test_layout(self):
        self.assertTrue(self.data.endswith(b"\r\n"))
        lines = self.data[:-2].split(b"\r\n")
        self.assertEqual(len(lines), 5835)
        for p in range(1, 1946):
            self.assertEqual(lines[3 * p - 3:3 * p - 1], [b"", b""], "reading lines of position %d" % p)

    def test_every_line_is_clean_hungarian_text(self):
        for p, (raw, line) in enumerate(zip(self.raw, self.meanings), 1):
            where = "position %d, %s: %r" % (p, self.chars[p - 1], line)
            self.assertNotEqual(raw, b"", where)
            self.assertLessEqual(len(raw), 255, where)
            self.assertTrue(all(0x20 <= b < 0x7F or b in ACCENTED for b in raw), where)
            self.assertEqual(line, line.strip(), where)
            parts = items(line)
            self.assertTrue(1 <= len(parts) <= 4, where)
            self.assertTrue(all(part and part == part.strip() for part in parts), where)
            self.assertEqual(line.count("("), line.count(")"), where)
            # kanjipage writes these as entities: fine, but not what a
            # meaning holds.
            self.assertFalse(set('&<>"') & set(line), where)

    def test_not_kanjidic_english(self):
        english = kanjidic_english()
        for p, line in enumerate(self.meanings, 1):
            char = self.chars[p - 1]
            self.assertNotEqual(line, english[char], "position %d, %s" % (p, char))

    def test_spelling(self):
        text = "\n".join(self.meanings) + "\n"
        p = subprocess.run(["hunspell", "-d", "hu_HU", "-i", "ISO8859-2", "-l"], input=text.encode("iso8859_2"),
                           capture_output=True, check=True)
        unknown = set(p.stdout.decode("iso8859_2").split())
        not_accepted = sorted(unknown - set(ACCEPTED))
        users = {w: [i + 1 for i, m in enumerate(self.meanings) if re.search(r"\b%s\b" % re.escape(w), m)][:5]
                 for w in not_accepted}
        self.assertEqual(not_accepted, [], users)
        # An accepted word that is no longer used, or that hunspell now
        # knows, is dropped from the list.
        self.assertEqual(sorted(set(ACCEPTED) - unknown), [])

    def test_one_line_per_kanji(self):
        self.assertEqual(self.meanings[479], self.meanings[1533], "both records of 暦")
        synonyms = [set(group) for group in SYNONYMS]
        by_line = {}
        for p, line in enumerate(self.meanings, 1):
            by_line.setdefault(line, set()).add(self.chars[p - 1])
        shared = {line: chars for line, chars in by_line.items() if len(chars) > 1 and chars not in synonyms}
        self.assertEqual(shared, {})


def main():
    return realdata.main(["hun", "table"], ["hunspell", HU_DICTIONARY, KANJIDIC], "hunspell hunspell-hu kanjidic")


if __name__ == "__main__":
    sys.exit(main())
