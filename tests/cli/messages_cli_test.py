#!/usr/bin/env python3
"""Every message of the programs, in English and in Hungarian: each case run
without a locale (the bytes of every earlier version), under a Hungarian
UTF-8 and ISO 8859-2 locale, and under Wine with a Hungarian user, whose
redirected output is in the ANSI code page 1250. The Hungarian is written
out here, as the system's own reasons (glibc's translations)."""

import fcntl
import os
import pty
import re
import shutil
import struct
import subprocess
import sys
import termios

import cli_test
import study_cli_test
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import needs  # noqa: E402

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "model"))
import hungarian_words  # noqa: E402
from cli_test import TABLE_CHARS

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "model"))
import anki_collection  # noqa: E402

KANJIDIC = study_cli_test.KANJIDIC

# The system's reasons; Windows' C runtime has them in English only.
REASONS = {
    "ENOENT": ("No such file or directory", "Nincs ilyen fájl vagy könyvtár"),
    "EISDIR": ("Is a directory", "Ez egy könyvtár"),
}

ODD_PAIR = ("byte 1 starts a pair that is neither a double-byte character nor CR LF: single-byte characters shift "
            "the pairs after them, so the list may miss kanji or hold wrong ones (make the text the scanner's input "
            "with kanjiprep first; see kanjiprep(1))",
            "a szöveg 1. bájtjánál kezdődő bájtpár sem kétbájtos karakter, sem CR LF: az egybájtos karakterek "
            "elcsúsztatják az utánuk jövő párokat, így a listából kandzsik hiányozhatnak, vagy rossz kandzsik "
            "kerülhetnek bele (előbb alakítsd át a szöveget a kanjiprep programmal, és annak kimenetét add a kanjiscan programnak; "
            "lásd: kanjiprep(1))")
KNOWN = ("UTF-8, UTF-16 (or UTF-16LE, UTF-16BE), SHIFT_JIS (or CP932, SJIS), EUC-JP (or EUCJP), ISO-2022-JP",
         "UTF-8, UTF-16 (vagy UTF-16LE, UTF-16BE), SHIFT_JIS (vagy CP932, SJIS), EUC-JP (vagy EUCJP), ISO-2022-JP")
ENCODINGS = "[UTF-8|UTF-16|UTF-16LE|UTF-16BE|SHIFT_JIS|EUC-JP|ISO-2022-JP]"
WORKING = ("kanji.hun in the working directory", "a munkamappa kanji.hun fájlja")
# The usage lines whose words never change, in the encoding of each run.
SCAN_USAGE = cli_test.SCAN_USAGE.decode("iso8859_2")
PAGE_USAGE = cli_test.PAGE_USAGE.decode("iso8859_2")
NBSP = "\u00a0"


def study_report(page, kanji, cards, dictionary, new=None):
    """kanjistudy's report lines, each language's numbers as it writes them;
    READINGS stands for the line of the package's readings, which depends on
    where the case runs (readings_line)."""
    en, hu = dictionary
    if new is None:
        lines = (f"{page}.htm: the page of the text's {kanji[0]} kanji\n", f"{page}.htm: a szöveg {kanji[1]} kandzsijának oldala\n")
    else:
        lines = (f"{page}.htm: the page of {new} new kanji, of the {kanji[0]} in the text\n",
                 f"{page}.htm: a szöveg {kanji[1]} kandzsija közül {new} új kandzsi oldala\n")
    card = "card" if cards[0] == "1" else "cards"
    note = "note" if cards[0] == "1" else "notes"
    return (lines[0] + f"{page}.cards.txt: {cards[0]} {card} for Anki\n" +
            f"{page}.apkg: {cards[0]} {note} in Anki's deck Kandzsi::{page} (open it with a double-click, or in Anki "
            f"with File > Import)\ndictionary: {en}\nREADINGS\n" + no_font_line(0, cards) + no_mecab_line(0, cards),
            lines[1] + f"{page}.cards.txt: {cards[1]} kártya az Ankihoz\n" +
            f"{page}.apkg: {cards[1]} jegyzet az Anki Kandzsi::{page} paklijában (nyisd meg dupla kattintással, "
            f"vagy az Ankiban: Fájl > Importálás)\nszótár: {hu}\nREADINGS\n" + no_font_line(1, cards) +
            no_mecab_line(1, cards))


def no_font_line(lang, cards):
    """The report's line without the stroke-order font, which the copy of
    kanjistudy that the cases run has not beside it (DATA: program_place)."""
    if cards[0] == "0":
        return ""
    return ("stroke order: no font at DATA/kanji-strokes.ttf.gz; the cards show the kanji without it\n",
            "vonássorrend: nincs betűkészlet itt: DATA/kanji-strokes.ttf.gz; a kártyák nélküle mutatják a kandzsit\n")[lang]


def no_mecab_line(lang, cards):
    """The report's line on MeCab (WORDS, for words_line), where there were
    cards to read the sentences of."""
    return "" if cards[0] == "0" else "WORDS\n"


def words_line(lang):
    """The report's line on MeCab, which the tests' programs run without."""
    if cli_test.OPTS.windows:
        return ("readings of words: no MeCab dictionary in PROGRAM\\mecab\n",
                "szavak olvasata: nincs MeCab-szótár itt: PROGRAM\\mecab\n")[lang]
    return ("readings of words: no MeCab dictionary (apt install mecab-ipadic-utf8)\n",
            "szavak olvasata: nincs MeCab-szótár (telepítsd: apt install mecab-ipadic-utf8)\n")[lang]


def readings_line(where, lang):
    """The report's line of where the package's readings came from."""
    if cli_test.OPTS.windows:
        place = "PROGRAM\\kanjidic"
    elif where == "no kanjidic":
        place = KANJIDIC
    else:
        return (f"readings: KANJIDIC, {KANJIDIC}", f"olvasatok: KANJIDIC, {KANJIDIC}")[lang]
    return (f"readings: kanji.hun's romanized lines (no KANJIDIC at {place})",
            f"olvasatok: a kanji.hun latin betűs sorai (nincs KANJIDIC itt: {place})")[lang]


def english_meanings(meanings):
    """The dictionary's lines where the Hungarian meanings could not be read."""
    return (f"KANJIDIC, {KANJIDIC}, with its English meanings\nEnglish meanings: no Hungarian ones could be read "
            f"from {meanings} (they come with the programs: install them again, or copy hungarian.hun there from the "
            "source tree's data folder; or copy it into the working directory and make a kanji.hun of it there: "
            f"kanjidict {KANJIDIC} kanji.hun hungarian.hun)",
            f"KANJIDIC, {KANJIDIC}, az angol jelentéseivel\nangol jelentések: a magyar jelentéseket nem sikerült "
            f"beolvasni innen: {meanings} (a programokkal együtt települnek: telepítsd újra a programokat, vagy másold oda a "
            "forrásfa data mappájából a hungarian.hun fájlt; vagy másold a munkamappába, és készíts belőle ott "
            f"kanji.hun fájlt: kanjidict {KANJIDIC} kanji.hun hungarian.hun)")


def both(english, hungarian):
    return (english, hungarian)


def with_known_line(report, english, hungarian):
    """kanjistudy's report with the line of the known kanji after its first."""
    return tuple(text.replace("\n", "\n" + known + "\n", 1) for text, known in zip(report, (english, hungarian)))


# 人 reviewed, in Anki's schema 18.
ANKI_18 = anki_collection.collection_bytes(18, [("kanjitools:4EBA", ["人"], [anki_collection.REVIEW(30)])])


def line(program, path, message):
    """A report line: message is a pair of English and Hungarian, the name of
    a system reason, or with_reason()."""
    return (program, path, message)


def with_reason(name, english, hungarian):
    """A message that puts the system's reason in front, {} standing for it."""
    return ("reason", name, english, hungarian)


# Each case: name, the program's option, its arguments, the files it finds
# (name: bytes, or None for a folder), the status, standard output and
# standard error, each a pair of English and Hungarian (or None: nothing),
# and where it runs ("posix" only on Linux, where kanjistudy knows KANJIDIC's
# place; "kanjidic" where KANJIDIC is installed there too).
CASES = [
    ("kanjiscan usage", "scan", [], {}, 255, both(SCAN_USAGE, SCAN_USAGE), None),
    ("kanjipage usage", "page", [], {}, 255, both(PAGE_USAGE, PAGE_USAGE), None),
    ("kanjidict usage", "dict", [], {}, 255,
     both("Használat: kanjidict <kanjidic> <kanji.hun> [own.hun ...]\n",
          "Használat: kanjidict <kanjidic> <kanji.hun> [saját.hun ...]\n"), None),
    ("kanjicards usage", "cards", [], {}, 255,
     both("Használat: kanjicards <input.lst> <output.txt> [text.sjs]\n"
          "       --writing: a card that asks for the kanji beside each kanji's card\n",
          "Használat: kanjicards <bemenet.lst> <kimenet.txt> [szöveg.sjs]\n"
          "       --writing: minden kandzsihoz egy írókártya is, amely magát a kandzsit kérdezi\n"), None),
    ("kanjinew usage", "new", [], {}, 255,
     both("Használat: kanjinew <text.lst> <known.lst | collection.anki2> <new.lst>\n"
          "       kanjinew --anki [profile] <text.lst> <new.lst>\n"
          "       --known-interval DAYS: known once a card's interval reaches DAYS days\n",
          "Használat: kanjinew <szöveg.lst> <ismert.lst | collection.anki2> <új.lst>\n"
          "       kanjinew --anki [profil] <szöveg.lst> <új.lst>\n"
          "       --known-interval NAP: egy kandzsi akkor ismert, ha valamelyik kártyájának időköze eléri a NAP napot\n"), None),
    ("kanjiprep usage", "prep", [], {}, 255,
     both(f"Használat: kanjiprep <input> <output.sjs> {ENCODINGS}\n",
          f"Használat: kanjiprep <bemenet> <kimenet.sjs> {ENCODINGS}\n"), None),
    ("kanjistudy usage", "study", [], {}, 255,
     both("Használat: kanjistudy <text> [known text | collection.anki2]\n"
          "       kanjistudy --anki [profile] <text>\n"
          "       --known-interval DAYS: known once a card's interval reaches DAYS days\n"
          "       --writing: a card that asks for the kanji beside each kanji's card\n",
          "Használat: kanjistudy <szöveg> [ismert szöveg | collection.anki2]\n"
          "       kanjistudy --anki [profil] <szöveg>\n"
          "       --known-interval NAP: egy kandzsi akkor ismert, ha valamelyik kártyájának időköze eléri a NAP napot\n"
          "       --writing: minden kandzsihoz egy írókártya is, amely magát a kandzsit kérdezi\n"), None),

    ("a text that is not there", "study", ["nosuch.txt"], {}, 1, None, line("kanjistudy", "nosuch.txt", "ENOENT")),
    ("the page and the cards", "study", ["t.txt"], {"t.txt": "人一".encode(), "kanji.hun": b""}, 0,
     study_report("t", ("2", "2"), ("2", "2"), WORKING), None),
    ("one new kanji", "study", ["t.txt", "k.txt"], {"t.txt": "人一".encode(), "k.txt": "一".encode(), "kanji.hun": b""},
     0, study_report("t", ("2", "2"), ("1", "1"), WORKING, new="1"), None),
    # The whole table: 暦's two positions make one card.
    ("thousands", "study", ["t.txt"], {"t.txt": TABLE_CHARS.encode(), "kanji.hun": b""}, 0,
     study_report("t", ("1,945", "1945"), ("1,944", "1944"), WORKING), None),
    ("a character Shift_JIS cannot hold", "study", ["t.txt"], {"t.txt": "人😀".encode(), "kanji.hun": b""}, 0,
     study_report("t", ("1", "1"), ("1", "1"), WORKING),
     line("kanjistudy", "t.txt", both("1 character that Shift_JIS cannot hold was left out, at byte 4 (U+1F600)",
                                      "kimaradt 1 karakter, amelyet a Shift_JIS nem tud ábrázolni, a szöveg 4. "
                                      "bájtjánál (U+1F600)"))),

    ("kanji.hun unreadable, KANJIDIC without meanings", "study", ["t.txt"], {"t.txt": "人".encode(), "kanji.hun": None},
     0, study_report("t", ("1", "1"), ("1", "1"), english_meanings("@/share/kanjitools/hungarian.hun")),
     line("kanjistudy", "kanji.hun", with_reason("EISDIR", "{}; looking for another dictionary",
                                                 "{}; a program másik szótárt keres")), "kanjidic"),
    ("KANJIDIC with the meanings", "study", ["t.txt"],
     {"t.txt": "人".encode(), "share/kanjitools/hungarian.hun": b""}, 0,
     study_report("t", ("1", "1"), ("1", "1"), (
         f"KANJIDIC, {KANJIDIC}, with the Hungarian meanings of @/share/kanjitools/hungarian.hun",
         f"KANJIDIC, {KANJIDIC}, a magyar jelentésekkel innen: @/share/kanjitools/hungarian.hun")), None, "kanjidic"),
    ("meanings unreadable", "study", ["t.txt"],
     {"t.txt": "人".encode(), "share/kanjitools/hungarian.hun": None}, 0,
     study_report("t", ("1", "1"), ("1", "1"), english_meanings("@/share/kanjitools/hungarian.hun")),
     line("kanjistudy", "@/share/kanjitools/hungarian.hun",
          with_reason("EISDIR", "{}; the meanings stay KANJIDIC's English ones",
                      "{}; a jelentések a KANJIDIC angol jelentései maradnak")), "kanjidic"),
    ("kanji.hun beside the program", "study", ["t.txt"], {"t.txt": "人".encode(), "prog/kanji.hun": b""}, 0,
     study_report("t", ("1", "1"), ("1", "1"), ("kanji.hun beside the program, @/prog/kanji.hun",
                                                "a program melletti kanji.hun, @/prog/kanji.hun")), None, "posix"),
    ("no dictionary", "study", ["t.txt"], {"t.txt": "人".encode()}, 0,
     study_report("t", ("1", "1"), ("1", "1"), ("none", "nincs")),
     line("kanjistudy", "kanji.hun",
          both(f"not in the working directory nor beside the program, and no KANJIDIC at {KANJIDIC}; the page's text "
               "cells and the cards' backs stay empty",
               f"nincs sem a munkamappában, sem a program mellett, és KANJIDIC sincs itt: {KANJIDIC}; az oldal "
               "szövegcellái és a kártyák hátoldala üresek maradnak")), "no kanjidic"),
    ("no dictionary on Windows", "study", ["t.txt"], {"t.txt": "人".encode()}, 0,
     study_report("t", ("1", "1"), ("1", "1"), ("none", "nincs")),
     line("kanjistudy", "kanji.hun",
          both("not in the working directory nor beside the program; the page's text cells and the cards' backs stay "
               "empty",
               "nincs sem a munkamappában, sem a program mellett; az oldal szövegcellái és a kártyák hátoldala "
               "üresek maradnak")), "windows"),

    ("kanjipage without kanji.hun", "page", ["a.lst", "a.htm"], {"a.lst": b"0\r\n"}, 0, None,
     line("kanjipage", "kanji.hun", with_reason("ENOENT", "{}; the text cells stay empty",
                                                "{}; az oldal szövegcellái üresek maradnak"))),
    ("kanjicards without kanji.hun", "cards", ["a.lst", "a.txt"], {"a.lst": b"0\r\n"}, 0, None,
     line("kanjicards", "kanji.hun", with_reason("ENOENT", "{}; the cards hold the kanji alone",
                                                 "{}; a kártyákon csak a kandzsi áll"))),

    ("the count is not a number", "new", ["a.lst", "a.lst", "b.lst"], {"a.lst": b"x\r\n"}, 1, None,
     line("kanjinew", "a.lst", both("the count is not a number", "a lista darabszáma nem szám"))),
    ("the count is missing", "new", ["a.lst", "a.lst", "b.lst"], {"a.lst": b""}, 1, None,
     line("kanjinew", "a.lst", both("the count is missing", "hiányzik a lista darabszáma"))),
    ("the count is out of range", "new", ["a.lst", "a.lst", "b.lst"], {"a.lst": b"99999999999\r\n"}, 1, None,
     line("kanjinew", "a.lst", both("the count is out of range",
                                    "a lista darabszáma a megengedett tartományon kívül esik"))),
    ("a position is not a number", "new", ["a.lst", "a.lst", "b.lst"], {"a.lst": b"2\r\n5\r\nx\r\n"}, 1, None,
     line("kanjinew", "a.lst", both("position 2 is not a number", "a lista 2. eleme nem szám"))),
    ("a position is out of range", "new", ["a.lst", "a.lst", "b.lst"], {"a.lst": b"1\r\n1946\r\n"}, 1, None,
     line("kanjinew", "a.lst", both("position 1 is out of range 1 to 1945", "a lista 1. eleme nem 1 és 1945 közötti szám"))),
    ("a position is missing", "new", ["a.lst", "a.lst", "b.lst"], {"a.lst": b"2\r\n5\r\n"}, 1, None,
     line("kanjinew", "a.lst", both("position 2 of 2 is missing", "a lista 2. eleme hiányzik, pedig a darabszám 2"))),

    ("not an Anki collection", "new", ["a.lst", "c.anki2", "b.lst"], {"a.lst": b"0\r\n", "c.anki2": ANKI_18[:50]}, 1,
     None, line("kanjinew", "c.anki2", both("not an Anki collection", "nem Anki-gyűjtemény"))),
    ("a newer schema", "new", ["a.lst", "c.anki2", "b.lst"],
     {"a.lst": b"0\r\n", "c.anki2": anki_collection.collection_bytes(19)}, 0, None,
     line("kanjinew", "c.anki2", both("an Anki collection of schema 19, newer than these tools know: read as schema "
                                      "18, whose tables and columns it has",
                                      "Anki-gyűjtemény, a sémaverziója 19, újabb annál, amit ezek az eszközök ismernek: a "
                                      "18. sémaverzió szerint olvasom, mert annak adattáblái és oszlopai megvannak benne"))),
    ("a column missing", "new", ["a.lst", "c.anki2", "b.lst"],
     {"a.lst": b"0\r\n", "c.anki2": anki_collection.file_bytes("schema 19 without cards.ivl")}, 1, None,
     line("kanjinew", "c.anki2", both("an Anki collection of schema 19 without the column cards.ivl, which these "
                                      "tools read",
                                      "Anki-gyűjtemény, a sémaverziója 19, de nincs benne cards.ivl nevű oszlop, pedig ezek "
                                      "az eszközök azt olvassák"))),
    ("a table missing", "new", ["a.lst", "c.anki2", "b.lst"],
     {"a.lst": b"0\r\n", "c.anki2": anki_collection.file_bytes("a view in place of cards")}, 1, None,
     line("kanjinew", "c.anki2", both("an Anki collection without the table cards, which these tools read",
                                      "Anki-gyűjtemény, de nincs benne cards nevű adattábla, pedig ezek az eszközök azt "
                                      "olvassák"))),
    ("an older schema", "new", ["a.lst", "c.anki2", "b.lst"],
     {"a.lst": b"0\r\n", "c.anki2": anki_collection.collection_bytes(10)}, 1, None,
     line("kanjinew", "c.anki2", both("an Anki collection of schema 10: these tools read schema 11 and later",
                                      "Anki-gyűjtemény, de a sémaverziója 10, ezek az eszközök viszont csak a 11. sémaverziótól "
                                      "kezdve olvasnak"))),
    ("a damaged collection", "new", ["a.lst", "c.anki2", "b.lst"],
     {"a.lst": b"0\r\n", "c.anki2": ANKI_18[:len(ANKI_18) // 2]}, 1, None,
     line("kanjinew", "c.anki2", both("the collection is damaged or cut short", "a gyűjtemény sérült vagy csonka"))),
    ("the collection as the output", "new", ["a.lst", "c.anki2", "c.anki2"], {"a.lst": b"0\r\n", "c.anki2": ANKI_18},
     1, None, line("kanjinew", "c.anki2", both("this is the Anki collection, which is only read",
                                               "ez az Anki-gyűjtemény: csak olvasni szabad, felülírni nem"))),
    ("--known-interval with a list", "new", ["a.lst", "a.lst", "b.lst", "--known-interval", "21"],
     {"a.lst": b"0\r\n"}, 1, None,
     line("kanjinew", "a.lst", both("--known-interval needs an Anki collection",
                                    "a --known-interval csak Anki-gyűjteménnyel működik"))),
    ("the known kanji from Anki", "study", ["t.txt", "c.anki2"],
     {"t.txt": "人一".encode(), "c.anki2": ANKI_18, "kanji.hun": b""}, 0,
     with_known_line(study_report("t", ("2", "2"), ("1", "1"), WORKING, new="1"),
                     "known: 1 of 2 kanji of the text (50%)", "ismert kandzsi: a szöveg 2 kandzsija közül 1 (50%)"),
     None),

    ("not KANJIDIC", "dict", ["k", "out.hun"], {"k": b"x\n"}, 1, None,
     line("kanjidict", "k", both("not KANJIDIC, or not all of it: no entry for 1945 of the 1945 table positions",
                                 "nem KANJIDIC, vagy nem a teljes KANJIDIC: a táblázat 1945 helye közül 1945 helynek "
                                 "nincs benne bejegyzése"))),
    ("a pair out of step", "scan", ["in", "out.lst"], {"in": b"A\x93\xfa"}, 0, None, line("kanjiscan", "in", ODD_PAIR)),

    ("an unknown encoding", "prep", ["in", "out.sjs", "LATIN-1"], {"in": b""}, 1, None,
     line("kanjiprep", "LATIN-1", both(f"unknown encoding; known are {KNOWN[0]}",
                                        f"ismeretlen kódolás; ezek közül választhatsz: {KNOWN[1]}"))),
    ("invalid bytes, the encoding decided", "prep", ["in", "out.sjs"], {"in": "人".encode() + b"\xff\xfe\xff"}, 0, None,
     line("kanjiprep", "in", both(
         "3 characters not valid in Shift_JIS were left out, the first at byte 4 (0xFF) (the text was read as "
         "Shift_JIS, which its bytes suggested; name its encoding as the third argument if it is another)",
         "kimaradt 3 karakter, amely Shift_JIS kódolásban érvénytelen, az első a szöveg 4. bájtjánál (0xFF) (a szöveg "
         "bájtjai alapján a program Shift_JIS kódolásúnak vette; ha más a kódolása, add meg harmadik "
         "argumentumként)"))),
    # kanjistudy takes no encoding: its advice names the tool that does.
    ("invalid bytes in kanjistudy's text", "study", ["t.txt"], {"t.txt": "人".encode("cp932") + b"\xff", "kanji.hun": b""},
     0, study_report("t", ("1", "1"), ("1", "1"), WORKING),
     line("kanjistudy", "t.txt", both(
         "1 character not valid in Shift_JIS was left out, at byte 3 (0xFF) (the text was read as "
         "Shift_JIS, which its bytes suggested; if it is another, convert it first with kanjiprep, its encoding the "
         "third argument, and give kanjistudy what kanjiprep wrote)",
         "kimaradt 1 karakter, amely Shift_JIS kódolásban érvénytelen, a szöveg 3. bájtjánál (0xFF) (a szöveg "
         "bájtjai alapján a program Shift_JIS kódolásúnak vette; ha más a kódolása, előbb alakítsd át a kanjiprep "
         "programmal, harmadik argumentumként megadva a kódolást, és a kanjiprep kimenetét add a kanjistudy "
         "programnak)"))),
    ("an invalid byte, the encoding given", "prep", ["in", "out.sjs", "UTF-8"], {"in": b"ab\xff"}, 0, None,
     line("kanjiprep", "in", both("1 character not valid in UTF-8 was left out, at byte 3 (0xFF)",
                                  "kimaradt 1 karakter, amely UTF-8 kódolásban érvénytelen, a szöveg 3. bájtjánál (0xFF)"))),
    ("characters Shift_JIS cannot hold", "prep", ["in", "out.sjs"], {"in": "😀x😀".encode()}, 0, None,
     line("kanjiprep", "in", both(
         "2 characters that Shift_JIS cannot hold were left out, the first at byte 1 (U+1F600)",
         "kimaradt 2 karakter, amelyet a Shift_JIS nem tud ábrázolni, az első a szöveg 1. bájtjánál (U+1F600)"))),
    # Hungarian groups five digits and more, with a space no line breaks.
    ("a byte past ten thousand", "prep", ["in", "out.sjs"], {"in": b"a" * 12344 + "😀".encode()}, 0, None,
     line("kanjiprep", "in", both(
         "1 character that Shift_JIS cannot hold was left out, at byte 12345 (U+1F600)",
         f"kimaradt 1 karakter, amelyet a Shift_JIS nem tud ábrázolni, a szöveg 12{NBSP}345. bájtjánál (U+1F600)"))),
]


class MessagesCli(study_cli_test.StudyCase):
    def settings(self):
        """The settings a case runs under: name, environment, language
        (0 English, 1 Hungarian), the encoding of the messages, whether the
        system's reasons follow the language."""
        if cli_test.OPTS.emulator:
            # Wine's ANSI code page follows LANG, its user language
            # LC_MESSAGES; redirected, every line is UTF-8 whatever the code
            # page, a Hungarian one on a Western system (1252) too.
            return [("English user", {}, 0, "utf-8", False),
                    ("Hungarian user", {"LANG": "hu_HU.UTF-8"}, 1, "utf-8", False),
                    ("Hungarian user, Western system", {"LANG": "en_US.UTF-8", "LC_MESSAGES": "hu_HU.UTF-8"}, 1,
                     "utf-8", False)]
        runs = [("no locale", {}, 0, "iso8859_2", False), ("C.UTF-8", {"LANG": "C.UTF-8"}, 0, "utf-8", False)]
        for locale, codec in [("hu_HU.UTF-8", "utf-8"), ("hu_HU.ISO-8859-2", "iso8859_2")]:
            lacking = needs.locale(locale)
            if not lacking:
                runs.append((locale, {"LANG": locale}, 1, codec, True))
            elif needs.in_ci():
                self.fail("missing: " + lacking)
            else:
                print(f"missing: {lacking}: its runs are left out", file=sys.stderr)
        return runs

    def expand(self, expected, lang, codec, translated_reasons):
        if expected is None:
            return b""
        text = expected[lang].replace("@", os.path.realpath(self.dir))
        return text.encode(codec)

    def expected_line(self, message, lang, translated_reasons):
        """One of line()'s messages: a pair, a reason's name, or with_reason()."""
        if isinstance(message, str):
            return REASONS[message][lang if translated_reasons else 0]
        if message[0] == "reason":
            return message[2 + lang].replace("{}", REASONS[message[1]][lang if translated_reasons else 0])
        return message[lang]

    def test_every_message_in_both_languages(self):
        windows = cli_test.OPTS.windows
        kanjidic = not windows and os.path.exists(KANJIDIC)
        if not windows and not kanjidic and os.environ.get("CI"):
            self.fail(f"{KANJIDIC} is not installed (apt-get install kanjidic)")
        for run, settings, lang, codec, reasons in self.settings():
            for name, option, args, files, status, out, err, *where in CASES:
                where = where[0] if where else None
                if where in ("posix", "kanjidic", "no kanjidic") and windows or where == "windows" and not windows:
                    continue
                if where == "kanjidic" and not kanjidic:
                    continue
                if windows and err is not None and any("EISDIR" in str(m) for m in err):
                    continue
                with self.subTest(f"{name}, {run}"):
                    self.check_case(option, args, files, status, out, err, settings, lang, codec, reasons, where)

    def test_on_a_hungarian_windows_console(self):
        """Under Wine, standard output and error a console of a Hungarian
        user (its code page 852, not the 1250 of the messages): the console
        shows the characters of the messages, which Wine's console passes to
        this UTF-8 terminal; kanjiscan's and kanjipage's usage texts, whose bytes never change, show their á too."""
        if not cli_test.OPTS.emulator:
            self.skipTest("a Windows console: under Wine")
        self.put("a.lst", b"x\r\n")
        self.put("x.bin", b"ab\0\0cd")
        cases = [
            (cli_test.OPTS.study, [], "Használat: kanjistudy <szöveg> [ismert szöveg | collection.anki2]\n"
                                      "       kanjistudy --anki [profil] <szöveg>\n"
                                      "       --known-interval NAP: egy kandzsi akkor ismert, ha valamelyik kártyájának időköze eléri a NAP napot\n"
                                      "       --writing: minden kandzsihoz egy írókártya is, amely magát a kandzsit kérdezi\n"),
            (cli_test.OPTS.scan, [], "Használat: kanjiscan <input.sjs> <output.lst>\n"),
            (cli_test.OPTS.new, ["a.lst", "a.lst", "b.lst"], "kanjinew: a.lst: a lista darabszáma nem szám\n"),
            (cli_test.OPTS.prep, ["x.bin", "x.sjs"],
             "kanjiprep: x.bin: nem szöveg (NUL bájt van benne, az első a fájl 3. bájtja; ilyet csak UTF-16-os "
             "szöveg tartalmaz, ez pedig nem az)\n"),
        ]
        # The ANSI code page of a Hungarian system (1250) and of a Western
        # one (1252), which lacks ő: neither is what the console shows.
        for system, settings in [("1250", {"LANG": "hu_HU.UTF-8"}),
                                 ("1252", {"LANG": "en_US.UTF-8", "LC_MESSAGES": "hu_HU.UTF-8"})]:
            for program, args, shown in cases:
                with self.subTest(program=os.path.basename(program), code_page=system):
                    self.assertEqual(self.on_console(program, args, settings), shown.encode())

    def on_console(self, program, args, settings):
        """What a program run under Wine shows on a terminal, without the
        cursor's escape sequences and the CR that Wine's console adds; its
        standard input is no console, so that kanjistudy waits for no key.
        The terminal is 400 columns wide, so that no line wraps."""
        main, sub = pty.openpty()
        fcntl.ioctl(sub, termios.TIOCSWINSZ, struct.pack("HHHH", 50, 400, 0, 0))
        try:
            p = subprocess.Popen(cli_test.OPTS.emulator + [program, *args], cwd=self.dir, stdin=subprocess.DEVNULL,
                                 stdout=sub, stderr=sub, env=cli_test.program_env(settings))
            os.close(sub)
            sub = None
            got = cli_test.drain_terminal(main)
            p.wait(timeout=120)
        finally:
            os.close(main)
            if sub is not None:
                os.close(sub)
        return re.sub(rb"\x1b\[[0-9?;]*[A-Za-z]", b"", got).replace(b"\r", b"")

    def check_case(self, option, args, files, status, out, err, settings, lang, codec, reasons, where):
        for entry in os.listdir(self.dir):
            path = self.path(entry)
            shutil.rmtree(path) if os.path.isdir(path) and not os.path.islink(path) else os.remove(path)
        for name, data in files.items():
            if data is None:
                os.makedirs(self.path(name))
            else:
                self.put(name, data)
        # kanjistudy from a folder of its own, so that the places it looks
        # in beside it are the test's.
        program = getattr(cli_test.OPTS, option)
        if option == "study":
            program = self.copy_program("prog")
        if where == "no kanjidic":
            result = self.study_without_kanjidic(*args, program=program, cwd=self.dir, settings=settings)
        else:
            result = self.run_program(program, *args, settings=settings)
        if option == "study":
            result = (result[0], study_cli_test.program_place(result[1]), result[2])
        if out is not None:
            out = tuple(text.replace("READINGS", readings_line(where, i)).replace("WORDS\n", words_line(i))
                        for i, text in enumerate(out))
        expected_out = self.expand(out, lang, codec, reasons)
        if cli_test.OPTS.windows and option in ("scan", "page") and status == 255:
            # Their bytes are fixed on Windows, whose other messages are UTF-8.
            expected_out = {"scan": cli_test.SCAN_USAGE, "page": cli_test.PAGE_USAGE}[option]
        expected_err = b"" if err is None else self.expected_err(err, lang, codec, reasons)
        self.assertEqual(result, (status, expected_out, expected_err))
        if lang == 1:
            self.check_no_english(result, out, err, codec, reasons)

    def check_no_english(self, result, out, err, codec, reasons):
        """What a Hungarian user read holds no word of the English message,
        as a message the catalogue lacks would; the system's reasons aside
        where the system has them in English only."""
        english = self.expand(out, 0, "utf-8", False).decode() + \
            (self.expected_err(err, 0, "utf-8", False).decode() if err is not None else "")
        if english == self.expand(out, 1, "utf-8", False).decode() and err is None:
            return  # kanjiscan's and kanjipage's usage lines, the same words in every language
        shown = result[1].decode(codec) + result[2].decode(codec)
        if not reasons:
            for en, _ in REASONS.values():
                shown = shown.replace(en, " ")
        # The program's name and the file's, before the message, are names.
        head = re.compile(r"(?m)^kanji\w+: \S+: ")
        self.assertEqual(hungarian_words.english_left(head.sub("", shown), head.sub("", english)), [], shown)

    def expected_err(self, err, lang, codec, reasons):
        program, path, message = err
        text = f"{program}: {path}: {self.expected_line(message, lang, reasons)}\n"
        return text.replace("@", os.path.realpath(self.dir)).encode(codec)


if __name__ == "__main__":
    cli_test.main(["study", "prep", "new", "cards"])
