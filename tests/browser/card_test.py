#!/usr/bin/env python3
"""The package's card in headless Chromium: a note of a real package (the
sample text's 日, from kanjicards) rendered with its note type's templates and
CSS as Anki renders them, the front screenshot at a desktop's and a phone's
width and in night mode, each with the kanji drawn at least 80 pixels high
(its ink measured in the screenshot); the back drawn for a person to look
at, with the sizes and fonts the browser computed. The back's stroke order:
drawn from the package's media file, the very glyph that Debian's font
itself draws (their ink compared pixel by pixel), and without that file a
plain face, with the system's own stroke-order font hidden from the
browser so that only the media can draw it."""

import argparse
import json
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import zipfile
import zlib

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "model"))
from anki_furigana import furigana  # noqa: E402
from apkg_reader import notes_by_kanji, read_package  # noqa: E402
from browser_test import SKIP, chromium, find_chromium  # noqa: E402

LEAST_HEIGHT = 80


def render(template, fields, front=""):
    """Anki's template language as the card uses it: {{#F}}...{{/F}} kept
    where F is not empty, {{^F}}...{{/F}} where it is, {{F}} the field's
    text, {{furigana:F}} through Anki's furigana filter, {{FrontSide}} the
    front."""
    def section(m):
        return m.group(3) if bool(fields.get(m.group(2), "")) == (m.group(1) == "#") else ""
    text, before = template, None
    while text != before:
        before, text = text, re.sub(r"{{([#^])([^}]+)}}(.*?){{/\2}}", section, text, flags=re.S)

    def field(m):
        name = m.group(1)
        if name == "FrontSide":
            return front
        if name.startswith("furigana:"):
            return furigana(fields[name[len("furigana:"):]])
        return fields[name]
    return re.sub(r"{{([^}#^/]+)}}", field, text)


def card_page(body, css, night, script=""):
    # Anki's reviewer: the card's HTML in a body of class "card", with
    # "nightMode" added in night mode.
    classes = "card card1" + (" nightMode night_mode" if night else "")
    return ("<!doctype html><html><head><meta charset=\"utf-8\"><style>body{margin:0}%s</style></head>"
            "<body class=\"%s\"><div id=\"qa\">%s</div>%s</body></html>" % (css, classes, body, script))


def png_pixels(path):
    """The RGB(A) rows of a PNG that Chromium wrote (8 bits, no interlace)."""
    with open(path, "rb") as f:
        data = f.read()
    assert data[:8] == b"\x89PNG\r\n\x1a\n"
    at, idat, width, height, channels = 8, b"", 0, 0, 0
    while at < len(data):
        size, kind = struct.unpack(">I4s", data[at:at + 8])
        chunk = data[at + 8:at + 8 + size]
        if kind == b"IHDR":
            width, height, depth, colour = struct.unpack(">IIBB", chunk[:10])
            assert depth == 8 and colour in (2, 6)
            channels = 3 if colour == 2 else 4
        elif kind == b"IDAT":
            idat += chunk
        at += 12 + size
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, previous = [], bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - channels] if i >= channels else 0
            b = previous[i]
            c = previous[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + a) & 0xFF
            elif kind == 2:
                line[i] = (line[i] + b) & 0xFF
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 0xFF
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 0xFF
        rows.append([tuple(line[x * channels:x * channels + 3]) for x in range(width)])
        previous = line
    return rows


def ink_height(rows):
    """The height of what differs from the background (the top-left
    pixel) by more than a faint anti-aliasing edge."""
    background = rows[0][0]
    inked = [y for y, row in enumerate(rows)
             if any(sum(abs(p - q) for p, q in zip(px, background)) > 96 for px in row)]
    return (inked[-1] - inked[0] + 1) if inked else 0


def ink_mask(rows, box):
    """The inked pixels inside box (left, top, width, height), as a set of
    points from the ink's own top-left corner, so that two drawings of one
    glyph compare wherever each lies."""
    left, top, width, height = box
    background = rows[top][left]
    points = {(x, y) for y in range(top, min(top + height, len(rows)))
              for x in range(left, min(left + width, len(rows[0])))
              if sum(abs(p - q) for p, q in zip(rows[y][x], background)) > 96}
    if not points:
        return points
    x0, y0 = min(x for x, _ in points), min(y for _, y in points)
    return {(x - x0, y - y0) for x, y in points}


def overlap(a, b):
    """How much two masks are one: their common pixels of all."""
    return len(a & b) / max(1, len(a | b))


STROKES_RECT = ("<script>const r=document.querySelector('.strokes').getBoundingClientRect();"
                "document.body.setAttribute('data-rect',[r.left,r.top,r.width,r.height].map(Math.round).join(','))"
                "</script>")


FONT_NAME = "_kanjitools_strokes_4.003.ttf"
SYSTEM_PYTHON = "/usr/bin/python3"


def mnemosyne_answer(work, package_path, kanji):
    """Mnemosyne's import of the package and its answer of the kanji's card
    (tests/model/mnemosyne_card.py, in the system's Python, which has
    Debian's mnemosyne); None, having said so, where it is missing (a
    failure under CI)."""
    found = os.path.exists(SYSTEM_PYTHON) and subprocess.run(
        [SYSTEM_PYTHON, "-c", "import mnemosyne.libmnemosyne"], capture_output=True).returncode == 0
    if not found:
        message = "Mnemosyne is not installed: apt-get install mnemosyne"
        if os.environ.get("CI"):
            sys.exit(message)
        print("skipped: " + message)
        return None
    script = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "model", "mnemosyne_card.py")
    out = os.path.join(work, "mnemosyne.json")
    p = subprocess.run([SYSTEM_PYTHON, script, package_path, os.path.join(work, "mnemosyne"), kanji, out],
                       capture_output=True, stdin=subprocess.DEVNULL, timeout=300,
                       env={**os.environ, "HOME": work, "QT_QPA_PLATFORM": "offscreen"})
    if p.returncode != 0:
        sys.exit(f"Mnemosyne's import failed ({p.returncode}): {p.stderr.decode(errors='replace')[-2000:]}")
    with open(out, encoding="utf-8") as f:
        return json.load(f)


def check_strokes(browser, work, archive, package_path, back, css, kanji, stroke_font, out, failures):
    """The back's stroke order drawn from the package's media, against the
    font's own rendering of the kanji; the back without the media; and the
    back as Mnemosyne shows it once it has imported the package."""
    media = json.loads(archive.read("media").decode("utf-8"))
    if not media:
        message = "the package carries no stroke-order font (apt-get install fonts-kanjistrokeorders libharfbuzz-dev)"
        if os.environ.get("CI"):
            failures.append(message)
        else:
            print("skipped: " + message)
        return
    if not stroke_font or not os.path.exists(stroke_font):
        failures.append(f"Debian's stroke-order font is not at {stroke_font}")
        return
    # Chromium's fonts, but none that draws stroke order: a fontconfig of
    # the IPA Gothic the tests need anyway.
    conf = os.path.join(work, "fonts.conf")
    with open(conf, "w") as f:
        f.write('<?xml version="1.0"?><!DOCTYPE fontconfig SYSTEM "fonts.dtd"><fontconfig>'
                "<dir>/usr/share/fonts/opentype/ipafont-gothic</dir>"
                f"<cachedir>{work}/fontcache</cachedir></fontconfig>")
    saved = os.environ.get("FONTCONFIG_FILE")
    os.environ["FONTCONFIG_FILE"] = conf
    try:
        def strokes_mask(name, folder, html):
            """The ink where the page's .strokes lies, the page in folder."""
            page = os.path.join(folder, "back-%s.htm" % name)
            with open(page, "w", encoding="utf-8") as f:
                f.write(html)
            dom = chromium(browser, os.path.join(work, "profile-rect-" + name), "--dump-dom",
                           "file://" + page).decode("utf-8")
            box = tuple(int(v) for v in re.search(r'data-rect="([^"]*)"', dom).group(1).split(","))
            shot = os.path.join(out if name != "without-media" else work, f"back-strokes-{name}.png")
            chromium(browser, os.path.join(work, "profile-" + name), "--hide-scrollbars", "--screenshot=" + shot,
                     "--window-size=800,1400", "file://" + page)
            return ink_mask(png_pixels(shot), box)

        shots = {}
        for name, with_media in [("with-media", True), ("without-media", False)]:
            folder = os.path.join(work, name)
            os.makedirs(folder)
            if with_media:
                # Anki's media folder: each file under its name in the map.
                for member, media_name in media.items():
                    with open(os.path.join(folder, media_name), "wb") as f:
                        f.write(archive.read(member))
            shots[name] = strokes_mask(name, folder, card_page(back, css, False, STROKES_RECT))
        mnemosyne = mnemosyne_answer(work, package_path, kanji)
        if mnemosyne is not None:
            # Mnemosyne's reviewer: the answer's page, its media folder as
            # the page's folder.
            html = mnemosyne["answer"].replace("</body>", STROKES_RECT + "</body>")
            shots["mnemosyne"] = strokes_mask("mnemosyne", mnemosyne["media"], html)
            if FONT_NAME not in mnemosyne["files"]:
                failures.append(f"Mnemosyne's import left out the font: its media are {mnemosyne['files']}")
        # The font's own rendering: Debian's file, the kanji alone, at the
        # size the card's styling gives it.
        size = re.search(r"\.strokes \{[^}]*font-size: (\d+)px", css).group(1)
        page = os.path.join(work, "reference.htm")
        with open(page, "w", encoding="utf-8") as f:
            f.write("<!doctype html><html><head><meta charset=\"utf-8\"><style>"
                    f"@font-face{{font-family:reference;src:url('file://{stroke_font}')}}"
                    f"body{{margin:0;background:#fff}}div{{font:{size}px/1.2 reference;padding:20px}}"
                    f"</style></head><body><div lang=\"ja\">{kanji}</div></body></html>")
        shot = os.path.join(work, "reference.png")
        chromium(browser, os.path.join(work, "profile-reference"), "--hide-scrollbars", "--screenshot=" + shot,
                 "--window-size=800,600", "file://" + page)
        reference = ink_mask(png_pixels(shot), (0, 0, 800, 600))
    finally:
        if saved is None:
            del os.environ["FONTCONFIG_FILE"]
        else:
            os.environ["FONTCONFIG_FILE"] = saved
    if "mnemosyne" in shots:
        in_mnemosyne = overlap(shots["mnemosyne"], reference)
        print(f"in Mnemosyne: {in_mnemosyne:.3f} of the back's stroke order the font's own rendering")
        if in_mnemosyne < 0.9:
            failures.append(f"Mnemosyne's back does not draw the stroke order: {in_mnemosyne:.3f} in common")
    same, plain = overlap(shots["with-media"], reference), overlap(shots["without-media"], reference)
    print(f"back's stroke order: {len(shots['with-media'])} inked pixels, {same:.3f} of them the font's own "
          f"rendering; without the media {plain:.3f}")
    if len(reference) < 1000:
        failures.append(f"the font's own rendering of {kanji} has {len(reference)} inked pixels")
    if same < 0.9:
        failures.append(f"the back's stroke order is not the font's glyph of {kanji}: {same:.3f} in common")
    if plain > 0.5:
        failures.append(f"without the media the back still draws the font's glyph: {plain:.3f} in common")
    if not shots["without-media"]:
        failures.append("without the media the back shows no kanji where the stroke order goes")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--scan", required=True)
    parser.add_argument("--cards", required=True)
    parser.add_argument("--samples", required=True)
    parser.add_argument("--out", required=True)
    parser.add_argument("--stroke-font", default="")
    opts = parser.parse_args()

    browser = find_chromium()
    if not browser:
        return SKIP
    os.makedirs(opts.out, exist_ok=True)
    failures = []
    with tempfile.TemporaryDirectory(prefix="kanji-card-") as work:
        shutil.copy(os.path.join(opts.samples, "kanji.hun"), os.path.join(work, "kanji.hun"))
        shutil.copy(os.path.join(opts.samples, "sample.sjs"), os.path.join(work, "sample.sjs"))
        subprocess.run([opts.scan, "sample.sjs", "sample.lst"], cwd=work, check=True)
        subprocess.run([opts.cards, "sample.lst", "sample.apkg", "sample.sjs"], cwd=work, check=True)
        with open(os.path.join(work, "sample.apkg"), "rb") as f:
            package = read_package(f.read())
        note_type = next(iter(package["notetypes"].values()))
        template, css = note_type["tmpls"][0], note_type["css"]
        # A kanji whose strokes span the whole glyph's height (一 would be
        # a line): the sample's 日.
        note = next(n for n in notes_by_kanji(package) if n["Kandzsi"] == "日")
        fields = {f["name"]: note[f["name"]] for f in note_type["flds"]}
        front = render(template["qfmt"], fields)
        back = render(template["afmt"], fields, front)
        # With MeCab's words: the sentence with a reading above its kanji
        # in place of the plain one, and the word with its reading.
        if fields.get("Mondat olvasattal"):
            if back.count("<ruby>") == 0 or 'class="word"' not in back or fields["Mondat"] in back:
                failures.append("the back does not show the sentence with readings and the word")

        for name, size, night in [("desktop", "800,600", False), ("phone", "360,640", False),
                                  ("night", "800,600", True)]:
            page = os.path.join(work, name + ".htm")
            with open(page, "w", encoding="utf-8") as f:
                f.write(card_page(front, css, night))
            shot = os.path.join(opts.out, "front-%s.png" % name)
            chromium(browser, os.path.join(work, "profile-" + name), "--hide-scrollbars", f"--screenshot={shot}", f"--window-size={size}",
                     "file://" + page)
            height = ink_height(png_pixels(shot))
            print(f"front, {name} ({size}): {note['Kandzsi']} drawn {height} px high")
            if height < LEAST_HEIGHT:
                failures.append(f"the front's kanji is drawn {height} px high at {name}, under {LEAST_HEIGHT}")

        # What the browser computed for each part of the back, for the record.
        script = ("<script>const out={};for(const s of ['.kanji','.meaning','.readings td','.word','.sentence','.sentence rt','.facts'])"
                  "{const e=document.querySelector(s);if(e){const c=getComputedStyle(e);"
                  "out[s]={size:c.fontSize,family:c.fontFamily,height:Math.round(e.getBoundingClientRect().height)}}}"
                  "document.body.setAttribute('data-styles',JSON.stringify(out));</script>")
        page = os.path.join(work, "back.htm")
        with open(page, "w", encoding="utf-8") as f:
            f.write(card_page(back, css, False, script))
        dom = chromium(browser, os.path.join(work, "profile-back"), "--dump-dom", "file://" + page).decode("utf-8")
        styles = re.search(r'data-styles="([^"]*)"', dom)
        if styles:
            import html
            for part, style in json.loads(html.unescape(styles.group(1))).items():
                print(f"back {part}: {style['size']}, {style['height']} px high, font {style['family'][:60]}...")
        else:
            failures.append("the back's styles were not computed")
        chromium(browser, os.path.join(work, "profile-back2"), "--screenshot=" + os.path.join(opts.out, "back.png"),
                 "--window-size=800,700", "file://" + page)
        check_strokes(browser, work, zipfile.ZipFile(os.path.join(work, "sample.apkg")),
                      os.path.join(work, "sample.apkg"), back, css, note["Kandzsi"], opts.stroke_font, opts.out,
                      failures)
        print("fields:", json.dumps(fields, ensure_ascii=False))
        print("tags:", " ".join(note["tags"]))
    for failure in failures:
        print("FAIL: " + failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
