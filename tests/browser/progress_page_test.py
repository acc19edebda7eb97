#!/usr/bin/env python3
"""kanjiprogress's page in headless Chromium, on a collection that Python's
sqlite3 makes in Anki's layout: a screenshot in which each kanji's cell has
its state's colour by the model of the collection, whatever the browser
made of the page's layout; the grouping switch, with and without a script;
a tapped kanji's details; no sideways scrolling at a phone's width."""

import argparse
import html
import json
import os
import re
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "model"))
import anki_collection  # noqa: E402
from browser_test import SKIP, chromium, find_chromium  # noqa: E402
from card_test import png_pixels  # noqa: E402

# Each state's colour, as the legend shows it.
COLOURS = {"absent": (0xE9, 0xE9, 0xE9), "fresh": (0x9E, 0xCA, 0xE1), "learning": (0xFD, 0xAE, 0x6B),
           "young": (0xA1, 0xD9, 0x9B), "mature": (0x23, 0x8B, 0x45)}

# Run after the page has loaded: the cells' places in the first grouping,
# then what a tap and the switch do, into an attribute that --dump-dom shows.
PROBE = """<script>
(function(){var narrow=NARROW;if(narrow)document.documentElement.style.width=narrow+'px';
var out={cells:[],width:document.documentElement.scrollWidth,
height:document.documentElement.scrollHeight};
document.querySelectorAll('#grade .k').forEach(function(c){var r=c.getBoundingClientRect();
out.cells.push([c.textContent,Math.round(r.left+window.scrollX),Math.round(r.top+window.scrollY),
Math.round(r.width),Math.round(r.height)])});
var shown=function(){return ['grade','jlpt','frequency'].filter(function(id){
return getComputedStyle(document.getElementById(id)).display!=='none'})};
var right=0;document.querySelectorAll('body *').forEach(function(e){
right=Math.max(right,e.getBoundingClientRect().right)});out.right=Math.ceil(right);
out.before=shown();document.querySelector('label[for=g-jlpt]').click();out.after=shown();
var c=document.querySelector('#jlpt .k');c.click();var d=document.getElementById('d');
out.tapped=[c.title,d.textContent,d.hidden];
document.body.setAttribute('data-probe',JSON.stringify(out))})();
</script>"""


def probe(browser, work, page, size, name, script=True, narrow=0):
    copy = os.path.join(work, name + ".htm")
    with open(page, encoding="utf-8") as f:
        text = f.read()
    if not script:
        text = re.sub(r"<script>.*?</script>", "", text, flags=re.S)
    with open(copy, "w", encoding="utf-8") as f:
        f.write(text.replace("</body>", PROBE.replace("NARROW", str(narrow)) + "</body>"))
    dom = chromium(browser, os.path.join(work, "profile-" + name), "--force-device-scale-factor=1", "--hide-scrollbars",
                   f"--window-size={size}", "--dump-dom", "file://" + copy).decode("utf-8")
    found = re.search(r'data-probe="([^"]*)"', dom)
    if not found:
        sys.exit("the probe did not run in " + name)
    return json.loads(html.unescape(found.group(1)))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--progress", required=True)
    parser.add_argument("--samples", required=True)
    parser.add_argument("--out", required=True)
    opts = parser.parse_args()

    browser = find_chromium()
    if not browser:
        return SKIP
    os.makedirs(opts.out, exist_ok=True)
    failures = []
    with tempfile.TemporaryDirectory(prefix="kanji-progress-") as work:
        collection = os.path.join(work, "collection.anki2")
        anki_collection.make_table_collection(collection, 18)
        kanji = anki_collection.table_kanji()
        state_of = {}
        for k, (state, _interval) in zip(kanji, anki_collection.model_progress(collection, kanji)):
            state_of.setdefault(k, state)
        page = os.path.join(work, "progress.htm")
        env = {k: v for k, v in os.environ.items() if k not in ("LANG", "LANGUAGE") and not k.startswith("LC_")}
        subprocess.run([opts.progress, collection, os.path.join(opts.samples, "sample.sjs"), "-o", page],
                       cwd=work, env=env, check=True, stdout=subprocess.DEVNULL)

        width = 900
        found = probe(browser, work, page, "%d,900" % width, "desktop")
        if sorted(c[0] for c in found["cells"]) != sorted(state_of):
            failures.append("the first grouping does not hold every kanji once")
        shot = os.path.join(opts.out, "progress.png")
        chromium(browser, os.path.join(work, "profile-shot"), "--force-device-scale-factor=1", "--hide-scrollbars",
                 f"--window-size={width},{found['height']}", f"--screenshot={shot}", "file://" + page)
        rows = png_pixels(shot)
        wrong = []
        for k, left, top, w, h in found["cells"]:
            # A corner of the cell, clear of the glyph, inside a text's frame.
            x, y = left + 5, top + 5
            if not (w > 10 and h > 10 and y < len(rows) and x < len(rows[0])):
                wrong.append((k, "no room", (left, top, w, h)))
                continue
            got, want = rows[y][x], COLOURS[state_of[k]]
            if any(abs(a - b) > 6 for a, b in zip(got, want)):
                wrong.append((k, state_of[k], got))
        print(f"{len(found['cells'])} cells checked in the screenshot ({width} px wide), {len(wrong)} wrong")
        if wrong:
            failures.append("cells not in their state's colour: %r" % wrong[:10])

        for name, script in (("switch", True), ("switch without the script", False)):
            got = found if script else probe(browser, work, page, "%d,900" % width, "noscript", script=False)
            if got["before"] != ["grade"] or got["after"] != ["jlpt"]:
                failures.append(f"{name}: shown {got['before']} then {got['after']}")
        title, shown, hidden = found["tapped"]
        if hidden or shown != title or "\n" not in title:
            failures.append(f"a tapped kanji shows {shown!r} (hidden: {hidden}) for its details {title!r}")

        # Headless windows are at least 500 px wide: the page itself is
        # made as narrow as a phone's.
        phone = probe(browser, work, page, "500,740", "phone", narrow=360)
        print(f"at 360 px: the page reaches {phone['right']} px")
        if phone["right"] > 360:
            failures.append(f"at a phone's width the page reaches {phone['right']} px")
    for failure in failures:
        print("FAIL: " + failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
