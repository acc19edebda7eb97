"""The words of a Hungarian message that a reader would take for English:
those its English original has too, and (with hunspell's hu_HU) those
Hungarian spelling does not know. Names stay as they are in any language:
the tools and their files, the formats and encodings, the programs the
messages name; they are taken out before the words are looked at."""

import re
import shutil
import subprocess

# A file or program name, an encoding, a code: kept in every language.
NAMES = re.compile(
    r"\S*[/\\]\S*|\S+::\S+"  # a path, a deck's name
    r"|\S*\.(?:hun|lst|sjs|htm|txt|apkg|anki2)\b"  # the tools' files, Anki's collection
    r"|\bkanji(?:scan|page|dict|new|prep|cards|study|progress)\b(?:\(1\))?"
    r"|(?<![\w-])--?[a-z][\w-]*(?:=\S*)?"  # a command-line option
    r"|\b(?:UTF-16LE|UTF-16BE|UTF-16|UTF-8|SHIFT_JIS|Shift_JIS|EUC-JP|EUCJP|ISO-2022-JP|CP932|SJIS)\b"
    r"(?:-[^\W\d_]+)?"  # with a Hungarian suffix: UTF-8-ban, EUC-JP-ben
    r"|\b0x[0-9A-F]+\b|\bU\+[0-9A-F]+\b|\b\d+(?:-[^\W\d_]+)?"
    r"|\bapt install \S+"  # a command to type
    r"|\b(?:col|notes|cards)(?:\.[a-z]+)?\b")  # the tables and columns of Anki's collection

# Words that are names, or Hungarian though English spells them the same;
# a name takes Hungarian suffixes (Ankihoz, Windowsban).
ALLOWED_NAMES = ["KANJIDIC", "kanjidic", "Anki", "Windows", "iconv", "zlib", "zip", "CR", "LF", "NUL", "data", "JLPT",
                 "MeCab", "mecab"]
HUNGARIAN_AS_ENGLISH = {"a", "is", "program", "használat"}

# Correct Hungarian that hunspell's hu_HU does not know: it has bájt (byte)
# but not its inflected forms and compounds.
ACCEPTED = {"bájtja", "bájtjai", "bájtjából", "bájtjánál", "bájtpár", "egybájtos", "kétbájtos"}

WORD = re.compile(r"[^\W\d_]+")


def words(text):
    """The words of a message, names taken out, placeholders too."""
    text = NAMES.sub(" ", re.sub(r"\{[1-9]\}", " ", text))
    return WORD.findall(text)


def is_name(word):
    return any(word == name or word.startswith(name) and word[len(name):].islower() for name in ALLOWED_NAMES)


def english_left(hungarian, english):
    """The words of the Hungarian that are the English original's own."""
    original = {w.lower() for w in words(english)}
    return sorted({w for w in words(hungarian)
                   if w.lower() in original and not is_name(w) and w.lower() not in HUNGARIAN_AS_ENGLISH})


def hunspell_available():
    return shutil.which("hunspell") is not None and \
        subprocess.run(["hunspell", "-D"], capture_output=True, text=True, input="").stderr.find("hu_HU") >= 0


def unknown_to_hunspell(texts):
    """The words of these Hungarian texts, names aside, that hunspell's
    hu_HU does not know."""
    candidates = sorted({w for t in texts for w in words(t) if not is_name(w)})
    p = subprocess.run(["hunspell", "-d", "hu_HU", "-l"], input="\n".join(candidates), capture_output=True,
                       text=True, check=True)
    return sorted(set(p.stdout.split()) - ACCEPTED)
