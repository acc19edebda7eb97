#!/usr/bin/env python3
"""Command-line tests of kanjiprep: the built program in temporary folders,
its outputs compared byte for byte with literals written out here or with
what Python's codecs and Unicode data give for the same characters."""

import os
import random
import subprocess
import unicodedata

import cli_test
from cli_test import Case

PREP_USAGE = b"Haszn\xe1lat: kanjiprep <input> <output.sjs> [UTF-8|UTF-16|UTF-16LE|UTF-16BE|SHIFT_JIS|EUC-JP|ISO-2022-JP]\n"
KNOWN = b"UTF-8, UTF-16 (or UTF-16LE, UTF-16BE), SHIFT_JIS (or CP932, SJIS), EUC-JP (or EUCJP), ISO-2022-JP"
CRLF = b"\r\n"


def sj(text):
    """Characters of JIS X 0208 as the output holds them."""
    return text.encode("cp932")


def unholdable(count, first, what):
    """what: the first character left out, "U+1F600" (or a JIS X 0212 code's bytes)."""
    if count == 1:
        return b"kanjiprep: in: 1 character that Shift_JIS cannot hold was left out, at byte %d (%s)\n" % (
            first, what.encode())
    return b"kanjiprep: in: %d characters that Shift_JIS cannot hold were left out, the first at byte %d (%s)\n" % (
        count, first, what.encode())


def invalid(count, first, name, what, given=True):
    """what: the first invalid byte, "0xFF" (a UTF-16 unit, "0xD800")."""
    chars = b"1 character" if count == 1 else b"%d characters" % count
    verb = b"was left out, at byte" if count == 1 else b"were left out, the first at byte"
    line = b"kanjiprep: in: %s not valid in %s %s %d (%s)" % (chars, name, verb, first, what.encode())
    if not given:
        line += (b" (the text was read as %s, which its bytes suggested; name its encoding as the third argument "
                 b"if it is another)" % name)
    return line + b"\n"


class PrepCase(Case):
    def prep(self, *args, **kw):
        return self.run_program(cli_test.OPTS.prep, *args, **kw)

    def check(self, cases):
        """Each case: name, input bytes, encoding argument or None, the
        output's bytes, standard error."""
        for name, data, name_arg, expected, err in cases:
            with self.subTest(name):
                self.put("in", data)
                self.put("out.sjs", b"old output")
                args = ["in", "out.sjs"] + ([name_arg] if name_arg else [])
                self.assertEqual(self.prep(*args), (0, b"", err))
                self.assertEqual(self.get("out.sjs"), expected)


class PrepCli(PrepCase):
    def test_usage(self):
        for args in [(), ("only",)]:
            self.assertEqual(self.prep(*args), (255, PREP_USAGE, b""))
        self.assertEqual(os.listdir(self.dir), [])

    def test_rules(self):
        self.check([
            ("each ASCII class", b"Az09!/:@[`{}", None, sj("Ａｚ０９！／：＠［｀｛｝"), b""),
            ("the ASCII signs whose full-width forms JIS X 0208 lacks or maps apart", b"\"'~-\\", None,
             b"\xfa\x57\xfa\x56\x81\x60\x81\x7c\x81\x5f", b""),
            ("a space and a tab", b"a b\tc", None, sj("ａ\u3000ｂ\u3000ｃ"), b""),
            ("LF, CR LF, a lone CR, CR CR LF", b"a\nb\r\nc\rd\r\r\ne", None,
             sj("ａ") + CRLF + sj("ｂ") + CRLF + sj("ｃ") + CRLF + sj("ｄ") + CRLF + CRLF + sj("ｅ"), b""),
            ("a line end at the end", b"a\r", None, sj("ａ") + CRLF, b""),
            # Named: NULs on their own would make it UTF-16.
            ("controls dropped, as if absent between CR and LF", b"a\x00\x07\x1a\x7f\r\x00\nb", "UTF-8",
             sj("ａ") + CRLF + sj("ｂ"), b""),
            ("C1 controls and the byte order mark", "\ufeffa\u0085\u009f\ufeffb".encode(), None, sj("ａｂ"), b""),
            ("half-width katakana and their marks", sj("ｶﾞﾊﾟｳﾞｱﾞﾟｶｰ｡"), "SHIFT_JIS", sj("ガパヴア゛゜カー。"), b""),
            ("half-width katakana in UTF-8", "ｷﾞｮｳﾞｪ".encode(), None, sj("ギョヴェ"), b""),
            ("combining marks", "か\u3099ハ\u309aあ\u3099\u309a".encode(), None, sj("がパあ゛゜"), b""),
            ("a mark after a line end or a dropped character", "ｶ\nﾞｶ\x00ﾞ".encode(), "UTF-8",
             sj("カ") + CRLF + sj("゛ガ"), b""),
            ("the differing forms, JIS and Windows",
             "〜～‖∥−－—―¢￠£￡¬￢¥￥‾￣¯¦￤".encode(), None,
             b"\x81\x60" * 2 + b"\x81\x61" * 2 + b"\x81\x7c" * 2 + b"\x81\x5c" * 2 + b"\x81\x91" * 2 +
             b"\x81\x92" * 2 + b"\x81\xca" * 2 + b"\x81\x8f" * 2 + b"\x81\x50" * 3 + b"\xfa\x55" * 2, b""),
            ("kanji of JIS X 0208, an NEC and an IBM extension", "漢字①ⅰ".encode(), None,
             sj("漢字") + b"\x87\x40\xfa\x40", b""),
            ("an emoji, a kanji outside code page 932, an accent", "a😀丂éb".encode(), None, sj("ａｂ"),
             unholdable(3, 2, "U+1F600")),
            ("invalid UTF-8, named", b"a\xffb\xe3\x81c\xe3", "utf-8", sj("ａｂｃ"), invalid(3, 2, b"UTF-8", "0xFF")),
            ("an empty text", b"", None, b"", b""),
        ])

    def test_encodings_and_their_detection(self):
        text = "日本語のテキスト、ASCII 1 つ。\nｶﾅ"
        jis_text = "日本語のテキスト、ASCII 1 つ。\n"
        expected = sj("日本語のテキスト、ＡＳＣＩＩ\u3000１\u3000つ。") + CRLF
        cases = [("UTF-8", text.encode(), expected + sj("カナ")),
                 ("UTF-8 with a byte order mark", b"\xef\xbb\xbf" + text.encode(), expected + sj("カナ")),
                 ("Shift_JIS", text.encode("cp932"), expected + sj("カナ")),
                 ("EUC-JP", text.encode("euc_jp"), expected + sj("カナ")),
                 ("ISO-2022-JP", jis_text.encode("iso2022_jp"), expected)]
        for label, data, out in cases:
            self.check([(label + ", decided", data, None, out, b""),
                        (label + ", named", data, label.split(",")[0].split(" ")[0].lower(), out, b"")])
        self.check([
            ("ISO-2022-JP: JIS X 0201 Roman, katakana, JIS X 0212", b"\x1b(J\\~\x1b(I\x36\x5e\x1b$(D\x30\x21\x1b(B~",
             "ISO-2022-JP", sj("￥￣ガ～"), unholdable(1, 15, "0x3021")),
            ("ISO-2022-JP by ESC ( J alone", b"a\x1b(J\\", None, sj("ａ￥"), b""),
            ("a stray ESC is no escape sequence: UTF-8", b"a\x1bb", None, sj("ａｂ"), b""),
            ("the other names", sj("ｱ"), "cp932", sj("ア"), b""),
            ("SJIS", sj("ｱ"), "sjis", sj("ア"), b""),
            ("EUCJP", "ｱ".encode("euc_jp"), "EucJp", sj("ア"), b""),
            ("EUC-JP: JIS X 0212 and invalid bytes", b"\x8f\xb0\xa1\xa4\xa2\x8e\x41\xff", "EUC-JP", sj("あＡ"),
             invalid(2, 6, b"EUC-JP", "0x8E") + unholdable(1, 1, "0x8FB0A1")),
            ("Shift_JIS: lead bytes without trail bytes", b"\x88\x20\x80\xa0\xfd\x82", "SHIFT_JIS", sj("\u3000"),
             invalid(5, 1, b"Shift_JIS", "0x88")),
            ("decided Shift_JIS, invalid bytes", b"\x82\xa0\xff", None, sj("あ"),
             invalid(1, 3, b"Shift_JIS", "0xFF", given=False)),
        ])

    def test_utf16(self):
        """UTF-16 by its mark, by its NULs and by name, against the bytes of
        the same text in UTF-8."""
        text = "日本語の\u3000テキスト、ASCII 1 つ。一\r\nｶﾞ😀"
        self.put("in", text.encode())
        self.assertEqual(self.prep("in", "utf8.sjs")[0], 0)
        expected = self.get("utf8.sjs")
        self.assertEqual(expected, sj("日本語の\u3000テキスト、ＡＳＣＩＩ\u3000１\u3000つ。一") + CRLF + sj("ガ"))
        le, be = text.encode("utf-16-le"), text.encode("utf-16-be")
        emoji_le = len(text[:-1].encode("utf-16-le")) + 1
        cases = [("LE with its mark", b"\xff\xfe" + le, None, 3), ("BE with its mark", b"\xfe\xff" + be, None, 3),
                 ("LE by its NULs", le, None, 1), ("BE by its NULs", be, None, 1),
                 ("LE named", le, "UTF-16LE", 1), ("BE named", be, "utf-16be", 1),
                 ("UTF-16 named, a mark deciding", b"\xfe\xff" + be, "UTF-16", 3),
                 ("UTF-16 named, little-endian without a mark", le, "UTF-16", 1)]
        for label, data, name, start in cases:
            self.check([(label, data, name, expected, unholdable(1, emoji_le + start - 1, "U+1F600"))])
        self.check([
            ("a lone high surrogate", "a".encode("utf-16-le") + b"\x3d\xd8" + "b".encode("utf-16-le"), "UTF-16LE",
             sj("ａｂ"), invalid(1, 3, b"UTF-16LE", "0xD83D")),
            ("a lone low surrogate, decided", b"\xfe\xff\xdc\x00\x00a", None, sj("ａ"),
             invalid(1, 3, b"UTF-16BE", "0xDC00", given=False)),
            ("a cut last unit", b"\xff\xfea\x00b", None, sj("ａ"), invalid(1, 5, b"UTF-16LE", "0x62", given=False)),
            ("a mark alone", b"\xff\xfe", None, b"", b""),
        ])

    def test_spaces_and_invisible_characters(self):
        """Unicode's spaces (but for the Ogham space mark, which shows a
        stroke) become U+3000; the format characters that show nothing are
        dropped, without a warning, in UTF-8 and UTF-16 alike."""
        spaces = [chr(c) for c in range(0x80, 0x10000) if unicodedata.category(chr(c)) == "Zs"
                  and c not in (0x1680, 0x3000)]
        self.assertEqual(len(spaces), 14)
        invisible = ["\u00ad", "\u200b", "\u200c", "\u200d", "\u2060", "\ufeff"]
        self.assertTrue(all(unicodedata.category(c) == "Cf" for c in invisible))
        for c in spaces:
            with self.subTest(unicodedata.name(c)):
                for codec in ["utf-8", "utf-16"]:
                    self.check([(codec, ("a" + c + "b").encode(codec), None, sj("ａ\u3000ｂ"), b"")])
        for c in invisible:
            with self.subTest(unicodedata.name(c)):
                for codec in ["utf-8", "utf-16"]:
                    # Dropped as if absent: a CR and an LF around it are one line end, a kana and its mark join.
                    self.check([(codec, ("a\r" + c + "\nｶ" + c + "ﾞ").encode(codec), None, sj("ａ") + CRLF + sj("ガ"),
                                 b"")])

    def test_decision_on_the_stretch_after_plain_ascii(self):
        """A long ASCII preface does not decide; the MiB after its end does,
        and what follows that MiB does not."""
        preface = b"ab\n" * 700000  # 2.1 MB
        euc = "日本".encode("euc_jp")
        after = preface + euc + b"x" * (1 << 20) + "語".encode("utf-8")
        expected = (sj("ａｂ") + CRLF) * 700000 + sj("日本") + sj("ｘ") * (1 << 20)
        self.put("in", after)
        rc, out, err = self.prep("in", "out.sjs")
        self.assertEqual((rc, out), (0, b""))
        self.assertTrue(err.startswith(b"kanjiprep: in: 1 character not valid in EUC-JP was left out"), err)
        got = self.get("out.sjs")
        self.assertEqual(got[:len(expected)], expected)
        # 語 in UTF-8 (E8 AA 9E) read as EUC-JP: E8 AA is a JIS X 0208 code, 9E is not valid.
        self.assertEqual(got[len(expected):], b"\xe8\xaa".decode("euc_jp").encode("cp932"))

    def test_voiced_marks_against_unicode(self):
        """Every kana with each mark, half-width and combining, against
        Unicode's compositions: a joined form where code page 932 holds one,
        else the kana and the spacing mark."""
        def expect(base, mark):
            joined = unicodedata.normalize("NFC", unicodedata.normalize("NFKC", base) + mark)
            try:
                return joined.encode("cp932") if len(joined) == 1 else None
            except UnicodeEncodeError:
                return None
        kana = [chr(c) for c in range(0x3041, 0x3097)] + [chr(c) for c in range(0x30A1, 0x30FB)]
        kana += ["\u309d", "\u30fd"] + [chr(c) for c in range(0xFF66, 0xFF9E)]
        text, expected = "", b""
        for base in kana:
            try:
                full = unicodedata.normalize("NFKC", base).encode("cp932")
            except UnicodeEncodeError:
                continue  # ゔ, ヷ and the like: a test of their own below
            for mark, halfwidth, spacing in [("\u3099", "\uff9e", "゛"), ("\u309a", "\uff9f", "゜")]:
                for written in [mark, halfwidth]:
                    text += base + written + "\n"
                    expected += (expect(base, mark) or full + sj(spacing)) + CRLF
        self.check([("every kana and mark", text.encode(), None, expected, b""),
                    ("precomposed kana that code page 932 lacks", "ゔヷ".encode(), None, b"", unholdable(2, 1, "U+3094"))])

    def test_same_path_pipe_and_standard_output(self):
        self.put("same", "漢字 kana\n".encode())
        self.assertEqual(self.prep("same", "same"), (0, b"", b""))
        self.assertEqual(self.get("same"), sj("漢字\u3000ｋａｎａ") + CRLF)
        self.posix_only()
        big = ("日本語\n" * 300000).encode()  # larger than a pipe's buffer and the stretch that decides
        self.assertEqual(self.prep("/dev/stdin", "out.sjs", stdin=big), (0, b"", b""))
        self.assertEqual(self.get("out.sjs"), (sj("日本語") + CRLF) * 300000)
        self.put("in", "ｱ".encode("euc_jp"))
        self.assertEqual(self.prep("in", "/dev/stdout"), (0, sj("ア"), b""))

    def test_the_output_scans_without_a_warning(self):
        self.put("in", "人 a 日本\tｶﾞ\r\n暦~暦".encode())
        self.assertEqual(self.prep("in", "in.sjs"), (0, b"", b""))
        self.assertEqual(self.scan("in.sjs", "in.lst"), (0, b"", b""))
        self.assertEqual(self.get("in.lst"), b"5\r\n1\r\n5\r\n25\r\n480\r\n1534\r\n")


    def test_every_size_around_the_reads_and_writes(self):
        """ASCII texts of every size around the reads (16 KiB, then 128 KiB)
        and around the output's buffer (64 KiB, from 32 KiB of input): the
        output is every character's full-width pair, and CR LF for LF."""
        kib = 1024
        line = "Text, 0123~\n"
        for size in [0, 1] + [e + d for e in (16 * kib, 32 * kib, 128 * kib, 144 * kib, 272 * kib) for d in (-1, 0, 1)]:
            with self.subTest(size=size):
                text = (line * (size // len(line) + 1))[:size]
                expected = b"".join(CRLF if ch == "\n" else sj(chr(ord(ch) + 0xFEE0)) if ch != " " else sj("\u3000")
                                    for ch in text)
                self.put("in", text.encode())
                self.assertEqual(self.prep("in", "out.sjs"), (0, b"", b""))
                self.assertEqual(self.get("out.sjs"), expected)

    def test_every_kernel_level_gives_the_same(self):
        """A text long enough for the block kernels, in UTF-8 and UTF-16, at
        every kernel level (KANJI_KERNEL: the program takes at most what the
        processor has), against the output written out here."""
        pieces = ["かな", "漢字", "text", " ", "0123", "\r\n", "\n", "\r", "カタカナ", "é", "、。"]
        rng = random.Random(27)
        text = "".join(rng.choice(pieces) for _ in range(30000))
        expected = bytearray()
        after_cr = False
        for ch in text:
            if ch == "é":
                continue  # left out; it parts no CR LF
            if ch == "\n" and after_cr:
                after_cr = False
                continue
            after_cr = ch == "\r"
            if ch in "\r\n":
                expected += CRLF
            elif ch == " ":
                expected += sj("\u3000")
            elif ch < "\x7f":
                expected += sj(chr(ord(ch) + 0xFEE0))
            else:
                expected += sj(ch)
        count = text.count("é")
        for codec, name in [("utf-8", "UTF-8"), ("utf-16-le", "UTF-16LE"), ("utf-16-be", "UTF-16BE")]:
            data = text.encode(codec)
            first = len(text[:text.index("é")].encode(codec)) + 1
            for level in ["plain", "sse2", "avx2", "avx512"]:
                with self.subTest(f"{name}, {level}"):
                    self.put("in", data)
                    os.environ["KANJI_KERNEL"] = level
                    try:
                        result = self.prep("in", "out.sjs", name)
                    finally:
                        del os.environ["KANJI_KERNEL"]
                    self.assertEqual(result, (0, b"", unholdable(count, first, "U+00E9")))
                    self.assertEqual(self.get("out.sjs"), bytes(expected))


class PrepBadInput(PrepCase):
    def test_files(self):
        self.check_file_failures("kanjiprep", cli_test.OPTS.prep, "漢字".encode())

    def test_unknown_encoding(self):
        self.put("in", b"text")
        self.put("old", b"old output")
        for name in ["LATIN2", "", "utf-32", "UCS-2"]:
            with self.subTest(name):
                self.assert_failure(self.prep("in", "old", name), "kanjiprep", name,
                                    "unknown encoding; known are " + KNOWN.decode())
                self.assertEqual(self.get("old"), b"old output")

    def test_same_path_in_a_folder_that_takes_no_new_file(self):
        """Written in place, the output would truncate the input it is read
        from: refused, and the text stays."""
        self.posix_only()
        os.mkdir(self.path("ro"))
        self.put("ro/text", "漢字".encode())
        self.put("ro/other", b"old")
        prefix = []
        if os.geteuid() == 0:
            os.chmod(self.dir, 0o755)
            os.chmod(self.path("ro"), 0o755)
            for name in ["ro/text", "ro/other"]:
                os.chown(self.path(name), 65534, 65534)
            prefix = ["setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"]
        else:
            os.chmod(self.path("ro"), 0o555)
        try:
            def run(*args):
                p = subprocess.run(prefix + [cli_test.OPTS.prep, *args], cwd=self.dir, capture_output=True,
                                   stdin=subprocess.DEVNULL)
                return p.returncode, p.stdout, p.stderr
            self.assert_failure(run("ro/text", "ro/text"), "kanjiprep", "ro/text", "Permission denied")
            self.assertEqual(self.get("ro/text"), "漢字".encode())
            # Another file there is written in place, as every output is.
            self.assertEqual(run("ro/text", "ro/other"), (0, b"", b""))
            self.assertEqual(self.get("ro/other"), sj("漢字"))
            self.assertEqual(sorted(os.listdir(self.path("ro"))), ["other", "text"])
        finally:
            os.chmod(self.path("ro"), 0o755)


if __name__ == "__main__":
    cli_test.main(programs=("prep",))
