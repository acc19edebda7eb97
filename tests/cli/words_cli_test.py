#!/usr/bin/env python3
"""The words MeCab finds in the cards' sentences, against the mecab command's
own output over the same sentences: the word of the sentence that holds the
kanji and its reading, and the sentence in furigana form as Anki's
{{furigana:}} filter (tests/model/anki_furigana.py) renders it."""

import html
import os
import re
import shutil
import subprocess
import sys

import cli_test
from cli_test import Case

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "model"))
from anki_furigana import furigana, read_text, rubies, shown_text  # noqa: E402
from anki_reader import read_anki_file  # noqa: E402
from apkg_reader import notes_by_kanji, read_package  # noqa: E402

WITH_MECAB = {"MECABRC": None}


def hiragana(text):
    return "".join(chr(ord(c) - 0x60) if "ァ" <= c <= "ヶ" or c in "ヽヾ" else c for c in text)


def is_kanji(c):
    return "\u4e00" <= c <= "\u9fff" or "\u3400" <= c <= "\u4dbf" or c in "々〆"


def mecab_words(sentence):
    """The mecab command's words of a sentence: (start, surface, base,
    reading) each, start the surface's index in the sentence."""
    out = subprocess.run(["mecab"], input=sentence + "\n", capture_output=True, text=True, check=True).stdout
    words, at = [], 0
    for line in out.split("\n"):
        if line in ("EOS", ""):
            continue
        surface, _, feature = line.partition("\t")
        fields = feature.split(",")
        at = sentence.index(surface, at)
        base = fields[6] if len(fields) > 6 and fields[6] != "*" else ""
        reading = fields[7] if len(fields) > 7 else ""
        words.append((at, surface, base, reading))
        at += len(surface)
    return words


def plain(sentence_html):
    """A card's sentence as text, and where its kanji is."""
    kanji_at = html.unescape(sentence_html.split("<b>")[0]).__len__()
    return html.unescape(sentence_html.replace("<b>", "").replace("</b>", "")), kanji_at


def read_model(sentence):
    """The sentence with each word that holds kanji read as mecab reads it."""
    out, at = "", 0
    for start, surface, _, reading in mecab_words(sentence):
        out += sentence[at:start]
        out += hiragana(reading) if reading and any(is_kanji(c) for c in surface) else surface
        at = start + len(surface)
    return out + sentence[at:]


class WordsCase(Case):
    def setUp(self):
        super().setUp()
        if not shutil.which("mecab") or not os.path.exists("/var/lib/mecab/dic/debian/sys.dic"):
            if os.environ.get("CI"):
                self.fail("the words need mecab and mecab-ipadic-utf8")
            self.skipTest("the words need mecab and mecab-ipadic-utf8")

    def study(self, text, program=None):
        self.put("t.txt", text.encode())
        self.put("kanji.hun", b"")
        rc, out, err = self.run_program(program or cli_test.OPTS.study, "t.txt", settings=WITH_MECAB)
        self.assertEqual((rc, err), (0, b""))
        return out, notes_by_kanji(read_package(self.get("t.apkg")))

    def check_notes(self, notes):
        """Each note against mecab's words of its sentence and Anki's filter."""
        for note in notes:
            sentence, kanji_at = plain(note["Mondat"])
            self.assertEqual(sentence[kanji_at], note["Kandzsi"])
            words = mecab_words(sentence)
            start, surface, base, reading = next(w for w in words if w[0] <= kanji_at < w[0] + len(w[1]))
            if note["Szó"] == surface:
                self.assertEqual(note["Szó olvasata"], hiragana(reading), note)
            elif base == "来る":
                # カ変: 来 reads こ, き or く as it inflects.
                self.assertEqual((note["Szó"], note["Szó olvasata"]), ("来る", "くる"))
            else:
                # The dictionary form, read as the surface's stem and the
                # form's own kana ending.
                self.assertEqual(note["Szó"], base, note)
                stem = os.path.commonprefix([surface, base])
                self.assertTrue(stem and note["Szó olvasata"].endswith(base[len(stem):]), note)
                self.assertTrue(hiragana(reading).startswith(
                    note["Szó olvasata"][:len(note["Szó olvasata"]) - len(base) + len(stem)]), note)
            rendered = furigana(note["Mondat olvasattal"])
            # Nothing of the text changed or lost, and every word read as
            # mecab reads it.
            self.assertEqual(shown_text(rendered), sentence, note)
            self.assertEqual(read_text(rendered), read_model(sentence), note)
            for base_text, _ in rubies(rendered):
                self.assertTrue(any(is_kanji(c) for c in base_text), rendered)
            # The card's kanji in bold, with its reading.
            marked = re.findall(r"<b>(.*?)</b>", rendered)
            self.assertEqual(len(marked), 1, rendered)
            self.assertIn(note["Kandzsi"], shown_text(marked[0]), rendered)


class WordsCli(WordsCase):
    def test_words_and_readings(self):
        """The word at the kanji's place: at a word's start, middle and end,
        in a verb's stem, in a compound MeCab splits, a word of its own, a
        カ変 verb; the cards file's two columns the same."""
        text = ("毎日、六時に手と顔をあらいます。\n本を返しました。\n"
                "全てのファイルの変更が成功した場合は、終了状態 0 を返す。\n図書館の説明 [1] を読む。\n"
                "お茶を飲み、来ない。\n")
        out, notes = self.study(text)
        if cli_test.OPTS.windows:
            self.assertRegex(out, rb"\nreadings of words: MeCab, [^\n]*\\mecab\n")
        else:
            self.assertIn(b"\nreadings of words: MeCab, /var/lib/mecab/dic/debian\n", out)
        got = {n["Kandzsi"]: (n["Szó"], n["Szó olvasata"]) for n in notes}
        expected = {
            "毎": ("毎日", "まいにち"), "日": ("毎日", "まいにち"),  # a word's start and end
            "六": ("六", "ろく"), "時": ("時", "じ"),  # 六時, split by MeCab
            "手": ("手", "て"),  # a word of its own
            "返": ("返す", "かえす"),  # 返し, the stem of a verb
            "場": ("場合", "ばあい"), "合": ("場合", "ばあい"),
            "書": ("図書館", "としょかん"),  # a word's middle
            "茶": ("お茶", "おちゃ"), "来": ("来る", "くる"),  # 来 of 来ない
        }
        for kanji, word in expected.items():
            self.assertEqual(got[kanji], word, kanji)
        fields = {n["Kandzsi"]: n["Mondat olvasattal"] for n in notes}
        self.assertEqual(fields["返"], "本[ほん]を<b>返[かえ]</b>しました。")
        self.assertEqual(fields["茶"], "お<b>茶[ちゃ]</b>を 飲[の]み、 来[こ]ない。")
        # The text's own brackets, which Anki's filter must not read.
        self.assertIn("&#91;1&#93;", fields["図"])
        self.check_notes(notes)
        _, cards = read_anki_file(self.get("t.cards.txt"))
        self.assertEqual([(c[0], c[3], c[4]) for c in cards], [(n["Kandzsi"], n["Szó"], n["Szó olvasata"])
                                                              for n in notes])

    def test_windows_notes_are_linux_notes(self):
        """kanjistudy.exe, with the dictionary the archive carries, makes the
        notes of the Linux build, field for field, the words included, and
        carries the same stroke-order font under the same name."""
        if not cli_test.OPTS.windows:
            self.skipTest("the Windows build's")
        linux = cli_test.OPTS.linux_study
        if not linux or not os.path.exists(linux):
            if os.environ.get("CI"):
                self.fail("the Linux build's kanjistudy is needed beside the Windows build")
            self.skipTest("no Linux build's kanjistudy")
        # As the archive holds them: the extract of KANJIDIC and MeCab's
        # dictionary beside the program.
        build = cli_test.build_root(cli_test.OPTS.study)
        os.makedirs(self.path("prog"))
        shutil.copy(cli_test.OPTS.study, self.path("prog"))
        shutil.copy(os.path.join(build, "dictionary", "kanjidic"), self.path("prog"))
        shutil.copytree(os.path.join(os.path.dirname(cli_test.OPTS.study), "mecab"), self.path("prog/mecab"))
        shutil.copy(os.path.join(os.path.dirname(cli_test.OPTS.study), "kanji-strokes.ttf.gz"), self.path("prog"))
        program = os.path.join(self.path("prog"), os.path.basename(cli_test.OPTS.study))
        with open(os.path.join(cli_test.OPTS.samples, "sample.sjs"), "rb") as f:
            text = f.read().decode("cp932") + "本を返しました。図書館の説明 [1] を読む。来ない。\n"
        _, notes = self.study(text, program)
        self.assertTrue(notes[0]["On-olvasat"] and notes[0]["Szó"], notes[0])
        windows_media = read_package(self.get("t.apkg"))["media"]
        os.remove(self.path("t.apkg"))
        p = subprocess.run([linux, "t.txt"], cwd=self.dir, capture_output=True, env=cli_test.program_env(WITH_MECAB))
        self.assertEqual(p.returncode, 0, p.stderr)
        linux_package = read_package(self.get("t.apkg"))
        self.assertEqual(windows_media, linux_package["media"])
        self.assertTrue(any(name.startswith("_") and name.endswith(".ttf") for name in windows_media), windows_media)
        linux_notes = notes_by_kanji(linux_package)
        self.assertEqual(len(notes), len(linux_notes))
        for windows_note, linux_note in zip(notes, linux_notes):
            self.assertEqual(windows_note, linux_note)

    def test_without_mecab(self):
        """No dictionary: the three fields empty, the report says so."""
        self.put("t.txt", "本を返しました。\n".encode())
        rc, out, err = self.run_program(cli_test.OPTS.study, "t.txt")
        self.assertEqual((rc, err), (0, b""))
        if cli_test.OPTS.windows:
            self.assertRegex(out, rb"\nreadings of words: no MeCab dictionary in [^\n]*\\mecab\n")
        else:
            self.assertIn(b"\nreadings of words: no MeCab dictionary (apt install mecab-ipadic-utf8)\n", out)
        for note in notes_by_kanji(read_package(self.get("t.apkg"))):
            self.assertEqual((note["Szó"], note["Szó olvasata"], note["Mondat olvasattal"]), ("", "", ""))

    def test_sample_text(self):
        """Every note of the sample text."""
        with open(os.path.join(cli_test.OPTS.samples, "sample.sjs"), "rb") as f:
            text = f.read().decode("cp932")
        _, notes = self.study(text)
        self.assertGreater(len(notes), 60)
        self.check_notes(notes)


if __name__ == "__main__":
    cli_test.main(programs=["study"], optional=["linux_study"])
