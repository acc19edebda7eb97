#!/usr/bin/env python3
"""Makes the build's package with CPack in a temporary folder and checks it
as a user gets it: the .deb unpacked with dpkg-deb, its fields and files,
the programs run from it, and lintian's verdict where lintian is installed;
or the Windows .zip listed, with the files a Windows user needs and its
ready kanji.hun."""

import glob
import gzip
import os
import shutil
import subprocess
import sys
import tempfile
import zipfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "model"))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from font_cmap import characters, version  # noqa: E402
import needs  # noqa: E402

# No locale: the usage texts in the bytes of every version.
NO_LOCALE = {k: v for k, v in os.environ.items() if k not in ("LANG", "LANGUAGE") and not k.startswith("LC_")}

PROGRAMS = ["kanjiprep", "kanjiscan", "kanjipage", "kanjidict", "kanjinew", "kanjicards", "kanjistudy", "kanjiprogress"]


def make_package(cpack, build, generator, out):
    subprocess.run([cpack, "-G", generator, "-B", out, "--config", os.path.join(build, "CPackConfig.cmake")],
                   check=True, stdout=subprocess.DEVNULL)
    found = glob.glob(os.path.join(out, "*.deb" if generator == "DEB" else "*.zip"))
    if len(found) != 1:
        sys.exit(f"expected one package in {out}, found {found}")
    return found[0]


def check_deb(deb, work, failures):
    fields = {}
    for name in ["Package", "Version", "Maintainer", "Section", "Description", "Depends", "Architecture",
                 "Recommends", "Suggests"]:
        p = subprocess.run(["dpkg-deb", "-f", deb, name], capture_output=True, text=True)
        fields[name] = p.stdout.strip()
        if not fields[name]:
            failures.append(f"the .deb has no {name} field")
    if fields.get("Package") != "kanjitools" or fields.get("Version") != "1.0":
        failures.append(f"package and version are {fields.get('Package')} {fields.get('Version')}")
    if "libc6" not in fields.get("Depends", ""):
        failures.append(f"Depends does not name libc6: {fields.get('Depends')!r}")
    if (fields.get("Recommends"), fields.get("Suggests")) != ("kanjidic, mecab-ipadic-utf8, fonts-kanjistrokeorders",
                                                             "fonts-ipafont-mincho"):
        failures.append(f"Recommends and Suggests are {fields.get('Recommends')!r}, {fields.get('Suggests')!r}")
    root = os.path.join(work, "root")
    subprocess.run(["dpkg-deb", "-x", deb, root], check=True)
    expected = [f"usr/bin/{p}" for p in PROGRAMS] + [f"usr/share/man/man1/{p}.1.gz" for p in PROGRAMS] + [
        "usr/share/doc/kanjitools/README.md", "usr/share/doc/kanjitools/README.hu.md",
        "usr/share/doc/kanjitools/docs/user-guide.md", "usr/share/doc/kanjitools/docs/user-guide.hu.md",
        "usr/share/doc/kanjitools/docs/developer-guide.md", "usr/share/doc/kanjitools/docs/card-back.png",
        "usr/share/doc/kanjitools/docs/card-writing-front.png",
        "usr/share/doc/kanjitools/docs/progress.png", "usr/share/doc/kanjitools/copyright",
        "usr/share/doc/kanjitools/changelog.gz", "usr/share/kanjitools/hungarian.hun",
        "usr/share/kanjitools/README.md"]
    for name in expected:
        if not os.path.isfile(os.path.join(root, name)):
            failures.append(f"{name} is not in the .deb")
    with open(os.path.join(root, "usr/share/doc/kanjitools/copyright"), encoding="utf-8") as f:
        copyright_text = f.read()
    if "Permission is hereby granted" not in copyright_text:
        failures.append("the copyright file does not hold the licence")
    font = os.path.join(root, "usr/share/kanjitools/kanji-strokes.ttf.gz")
    if os.path.exists(font):
        with open(font, "rb") as f, open(os.path.join(root, "usr/share/kanjitools/kanji-strokes-copyright.txt"),
                                         "rb") as c:
            check_font(f.read(), c.read(), failures)
        if "Files: usr/share/kanjitools/kanji-strokes.ttf.gz" not in copyright_text or \
                "License: BSD-3-clause\n Redistribution" not in copyright_text:
            failures.append("the copyright file has no part for the stroke-order font with its licence")
    else:
        missing_font(failures)
    for program in PROGRAMS:
        p = subprocess.run([os.path.join(root, "usr/bin", program)], capture_output=True, stdin=subprocess.DEVNULL, env=NO_LOCALE)
        if p.returncode != 255 or not p.stdout.startswith(b"Haszn\xe1lat: " + program.encode()):
            failures.append(f"the packaged {program} does not print its usage")
    # The packaged scanner at work: 日本日 gives 5 and 25.
    with open(os.path.join(work, "in.sjs"), "wb") as f:
        f.write(b"\x93\xfa\x96\x7b\x93\xfa")
    p = subprocess.run([os.path.join(root, "usr/bin/kanjiscan"), "in.sjs", "out.lst"], cwd=work,
                       capture_output=True, stdin=subprocess.DEVNULL)
    with open(os.path.join(work, "out.lst"), "rb") as f:
        if p.returncode != 0 or f.read() != b"2\r\n5\r\n25\r\n":
            failures.append("the packaged kanjiscan does not scan")
    # The packaged kanjicards at work, with the system's code page 932: 日's
    # card from the list 1, 5, without a dictionary.
    with open(os.path.join(work, "in.lst"), "wb") as f:
        f.write(b"1\r\n5\r\n")
    p = subprocess.run([os.path.join(root, "usr/bin/kanjicards"), "in.lst", "cards.txt"], cwd=work,
                       capture_output=True, stdin=subprocess.DEVNULL)
    expected_cards = "#separator:tab\n#html:true\n#tags column:3\n日\t<br><br>\tkandzsi in\n".encode()
    with open(os.path.join(work, "cards.txt"), "rb") as f:
        if p.returncode != 0 or f.read() != expected_cards:
            failures.append("the packaged kanjicards does not make cards")
    # The packaged kanjiprep at work, with the system's code page 932: 日本 a.
    with open(os.path.join(work, "in.txt"), "wb") as f:
        f.write("日本 a\n".encode())
    p = subprocess.run([os.path.join(root, "usr/bin/kanjiprep"), "in.txt", "in.sjs"], cwd=work,
                       capture_output=True, stdin=subprocess.DEVNULL)
    with open(os.path.join(work, "in.sjs"), "rb") as f:
        if (p.returncode, p.stderr) != (0, b"") or f.read() != b"\x93\xfa\x96\x7b\x81\x40\x82\x81\r\n":
            failures.append("the packaged kanjiprep does not convert")
    lintian = shutil.which("lintian")
    if lintian is None:
        print("lintian is not installed: its check is left out (apt-get install lintian)")
        return
    p = subprocess.run([lintian, "--display-level", ">=warning", deb], capture_output=True, text=True)
    print("lintian:", p.stdout.strip() or "no errors or warnings")
    errors = [line for line in p.stdout.splitlines() if line.startswith("E:")]
    failures += [f"lintian: {line}" for line in errors]


def check_kanji_hun(hun, hungarian, failures):
    """The archive's ready dictionary: every record's readings filled from
    KANJIDIC and its meaning line the project's Hungarian one."""
    lines = hun.split(b"\r\n")
    if len(lines) != 5836 or lines[-1] != b"":
        failures.append(f"kanji.hun has {len(lines) - 1} lines, not 5,835")
        return
    if lines[0:2] != [b"JIN, NIN", b"hito, -ri, -to"]:
        failures.append(f"kanji.hun's first readings are {lines[0:2]}")
    expected = hungarian.split(b"\r\n")
    for p in range(1, 1946):
        if not lines[3 * p - 3] or not lines[3 * p - 2] or lines[3 * p - 1] != expected[3 * p - 1]:
            failures.append(f"kanji.hun's record {p} is {lines[3 * p - 3:3 * p]}")
            return


def zip_members(archive):
    with zipfile.ZipFile(archive) as z:
        return [(name, z.read(name)) for name in z.namelist()]


def check_extract(extract, failures):
    """The extract of KANJIDIC: comment lines, then a line for each of the
    table's 1,944 characters in order, each the kanji and its JIS code of
    KANJIDIC's line and a part of that line's other fields."""
    kanjidic = {}
    with open("/usr/share/edict/kanjidic", "rb") as f:
        for raw in f:
            line = raw.decode("euc_jp").rstrip("\n")
            if not line.startswith("#"):
                kanjidic.setdefault(line[:1], line)
    lines = [line for line in extract.decode("euc_jp").split("\n") if line and not line.startswith("#")]
    with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "data", "kanji_table.txt"),
              encoding="utf-8") as f:
        table = "".join(line.split(": ", 1)[1].strip() for line in f if ": " in line)
    chars = list(dict.fromkeys(table))
    if [line[:1] for line in lines] != chars:
        failures.append(f"the extract has {len(lines)} lines, not one for each of the {len(chars)} characters")
        return
    for line in lines:
        whole = kanjidic[line[:1]]
        fields = line.split(" ")
        names_from = whole.split(" ").index("T1") if " T1 " in whole else len(whole.split(" "))
        if fields[:2] != whole.split(" ")[:2] or not set(fields[2:]) <= set(whole.split(" ")[2:names_from]):
            failures.append(f"the extract's line {line!r} is not cut from KANJIDIC's {whole!r}")
            return
        if not any(f[:1] == "S" for f in fields):
            failures.append(f"the extract's line {line!r} has no stroke count")
            return


def table_kanji():
    with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "data", "kanji_table.txt"),
              encoding="utf-8") as f:
        return set("".join(line.split(": ", 1)[1].strip() for line in f if ": " in line))


def check_font(gz, copyright_bytes, failures):
    """The cards' stroke-order font as either package carries it: Debian's
    version 4.003, which the media name holds, its glyphs those of the
    table's kanji, all of them; its licence beside it."""
    font = gzip.decompress(gz)
    if "4.003" not in (version(font) or ""):
        failures.append(f"the stroke-order font's version is {version(font)!r}, not 4.003")
    glyphs = {chr(c) for c in characters(font)}
    table = table_kanji()
    if not table <= glyphs:
        failures.append(f"the stroke-order font lacks {len(table - glyphs)} of the table's kanji")
    if b"BSD-3-clause" not in copyright_bytes or b"Ulrich Apel" not in copyright_bytes:
        failures.append("the stroke-order font's copyright and licence are not beside it")


def missing_font(failures):
    message = "the build made no stroke-order font (apt-get install fonts-kanjistrokeorders libharfbuzz-dev)"
    if os.environ.get("CI"):
        failures.append(message)
    else:
        print("skipped: " + message)


def check_zip(archive, failures):
    with zipfile.ZipFile(archive) as z:
        names = z.namelist()
        hun = [z.read(name) for name in names if name.endswith("/kanji.hun")]
    with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "data", "hungarian.hun"), "rb") as f:
        hungarian = f.read()
    if hun:
        check_kanji_hun(hun[0], hungarian, failures)
    extract = [z_bytes for name, z_bytes in zip_members(archive) if name.endswith("/kanjidic")]
    if extract:
        check_extract(extract[0], failures)
    # Everything sits in one top folder named after the package.
    top = {name.split("/", 1)[0] for name in names}
    if len(top) != 1:
        failures.append(f"the archive has more than one top folder: {sorted(top)}")
        return
    inside = {name.split("/", 1)[1] for name in names if "/" in name}
    expected = [f"{p}.exe" for p in PROGRAMS] + [f"man/{p}.txt" for p in PROGRAMS] + [
        "README.md", "README.hu.md", "docs/user-guide.md", "docs/user-guide.hu.md", "docs/developer-guide.md",
        "docs/card-back.png", "docs/card-writing-front.png", "docs/progress.png", "LICENSE", "samples/sample.sjs", "samples/kanji.hun", "samples/known.txt", "kanji.hun",
        "kanji.hun.txt", "data/hungarian.hun", "data/README.md", "kanjistudy-known.bat", "kanjidic",
        "kanjidic.txt"] + [f"mecab/{f}" for f in ["sys.dic", "matrix.bin", "char.bin", "unk.dic", "dicrc",
                                                  "ipadic-copyright.txt", "mecab-COPYING.txt", "mecab-BSD.txt"]]
    for name in expected:
        if name not in inside:
            failures.append(f"{name} is not in {os.path.basename(archive)}")
    members = dict(zip_members(archive))
    font = [name for name in members if name.endswith("/kanji-strokes.ttf.gz")]
    if font:
        copyright_name = font[0][:-len("kanji-strokes.ttf.gz")] + "kanji-strokes-copyright.txt"
        check_font(members[font[0]], members.get(copyright_name, b""), failures)
    else:
        missing_font(failures)


def main():
    cpack, build, generator = sys.argv[1], sys.argv[2], sys.argv[3]
    if generator == "DEB":
        # CPack's .deb takes its Depends from dpkg-shlibdeps, and finds the
        # programs to give it with file.
        needs.exit_if_missing(needs.package("dpkg-dev"), needs.package("file"))
    failures = []
    with tempfile.TemporaryDirectory(prefix="kanji-package-") as work:
        package = make_package(cpack, build, generator, os.path.join(work, "out"))
        print("made", os.path.basename(package))
        if generator == "DEB":
            check_deb(package, work, failures)
        else:
            check_zip(package, failures)
    for failure in failures:
        print("FAIL: " + failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
