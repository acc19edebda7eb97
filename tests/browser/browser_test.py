#!/usr/bin/env python3
"""Opens pages that kanjipage wrote in headless Chromium and checks what the
browser decoded: every kanji cell of a 1,945-row page is the table's
character at that position, in order, and dictionary markup shows as text.
Also takes a screenshot of the sample page into the build tree."""

import argparse
import html
import os
import re
import shutil
import subprocess
import sys
import tempfile

SKIP = 77  # ctest's SKIP_RETURN_CODE for this test

CHROMIUM_FLAGS = [
    "--headless", "--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
    "--disable-background-networking", "--disable-component-update", "--disable-sync",
]


def chromium(browser, profile, *args):
    """Runs the browser with a fresh profile; returns its standard output."""
    p = subprocess.run([browser, *CHROMIUM_FLAGS, f"--user-data-dir={profile}", *args],
                       stdin=subprocess.DEVNULL, capture_output=True, timeout=180)
    if p.returncode != 0:
        sys.exit(f"chromium failed ({p.returncode}): {p.stderr.decode(errors='replace')[-2000:]}")
    return p.stdout


def find_chromium():
    """The browser's path; None, having said so, where it is missing (a
    failure under CI)."""
    browser = shutil.which("chromium") or shutil.which("chromium-browser")
    if not browser:
        message = "chromium is not installed: apt-get install chromium fonts-ipafont-gothic"
        if os.environ.get("CI"):
            sys.exit(message)
        print("skipped: " + message)
    return browser


def table_characters(path):
    with open(path, encoding="utf-8") as f:
        return "".join(line.split(": ", 1)[1].strip() for line in f if ": " in line)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--scan", required=True)
    parser.add_argument("--page", required=True)
    parser.add_argument("--table", required=True)
    parser.add_argument("--samples", required=True)
    parser.add_argument("--out", required=True)
    opts = parser.parse_args()

    browser = find_chromium()
    if not browser:
        return SKIP

    chars = table_characters(opts.table)
    assert len(chars) == 1945
    os.makedirs(opts.out, exist_ok=True)
    with tempfile.TemporaryDirectory(prefix="kanji-browser-") as work:
        # Record 1 holds markup that must show literally; the rest say "rP".
        lines = [b"<b>&amp;", b"kun", b"jelent\xe9s"]
        for p in range(2, 1946):
            lines += [b"r%d" % p, b"k%d" % p, b"m%d" % p]
        with open(os.path.join(work, "kanji.hun"), "wb") as f:
            f.write(b"".join(line + b"\r\n" for line in lines))
        with open(os.path.join(work, "all.lst"), "wb") as f:
            f.write(b"".join(b"%d\r\n" % n for n in [1945] + list(range(1, 1946))))
        subprocess.run([opts.page, "all.lst", "all.htm"], cwd=work, check=True)

        dom = chromium(browser, os.path.join(work, "profile"), "--dump-dom",
                       "file://" + os.path.join(work, "all.htm")).decode("utf-8")
        cells = re.findall(r'<td width="10"><font size="6">(.*?)</font></td>', dom)
        failures = []
        if len(cells) != 1945:
            failures.append(f"{len(cells)} kanji cells, not 1945")
        for p, (cell, want) in enumerate(zip(cells, chars), start=1):
            if cell != want:
                failures.append(f"position {p}: the browser shows {cell!r}, the table holds {want!r}")
        texts = re.findall(r'<td width="80">(.*?)</td>', dom)
        if not texts or html.unescape(texts[0]) != "<b>&amp;":
            failures.append(f"the first dictionary cell shows {texts[:1]!r}, not the literal text <b>&amp;")
        if "<b>" in dom:
            failures.append("dictionary markup became an element")
        if len(texts) > 1 and texts[1] != "r2":
            failures.append(f"the second row shows {texts[1]!r}")

        # The sample page, as the demo writes it, for a person to look at.
        shutil.copy(os.path.join(opts.samples, "kanji.hun"), os.path.join(work, "kanji.hun"))
        subprocess.run([opts.scan, os.path.join(opts.samples, "sample.sjs"), "sample.lst"], cwd=work, check=True)
        subprocess.run([opts.page, "sample.lst", "sample.htm", "IPAGothic"], cwd=work, check=True)
        shot = os.path.join(opts.out, "sample.png")
        chromium(browser, os.path.join(work, "profile2"), f"--screenshot={shot}", "--window-size=1000,1400",
                 "file://" + os.path.join(work, "sample.htm"))
        if not os.path.exists(shot) or os.path.getsize(shot) == 0:
            failures.append("no screenshot was written")

    for failure in failures[:20]:
        print("FAIL: " + failure)
    if failures:
        return 1
    print(f"1945 kanji cells decoded to the table's characters; markup shown as text; screenshot: {shot}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
