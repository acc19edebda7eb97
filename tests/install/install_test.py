#!/usr/bin/env python3
"""Installs the build into a temporary prefix and checks that the two
programs, their man pages and the Hungarian meanings are there, that the installed programs run,
and that the man pages render without a warning."""

import os
import shutil
import subprocess
import sys
import tempfile

# No locale: the usage texts in the bytes of every version.
NO_LOCALE = {k: v for k, v in os.environ.items() if k not in ("LANG", "LANGUAGE") and not k.startswith("LC_")}

PROGRAMS = ["kanjiprep", "kanjiscan", "kanjipage", "kanjidict", "kanjinew", "kanjicards", "kanjistudy", "kanjiprogress"]
MAN_PAGES = [f"share/man/man1/{p}.1.gz" for p in PROGRAMS]
EXPECTED = [f"bin/{p}" for p in PROGRAMS] + MAN_PAGES
# Data installed beside the programs, and the first line of each.
DATA = {"share/kanjitools/hungarian.hun": b"\r\n", "share/kanjitools/README.md": b"# hungarian.hun"}


def main():
    cmake, build = sys.argv[1], sys.argv[2]
    failures = []
    with tempfile.TemporaryDirectory(prefix="kanji-install-") as prefix:
        subprocess.run([cmake, "--install", build, "--prefix", prefix], check=True, stdout=subprocess.DEVNULL)
        for name in EXPECTED:
            if not os.path.isfile(os.path.join(prefix, name)):
                failures.append(f"{name} is not installed")
        for name, start in DATA.items():
            path = os.path.join(prefix, name)
            if not os.path.isfile(path):
                failures.append(f"{name} is not installed")
                continue
            with open(path, "rb") as f:
                if not f.read().startswith(start):
                    failures.append(f"{name} is not the file it should be")
        for program in PROGRAMS:
            path = os.path.join(prefix, "bin", program)
            if os.path.isfile(path):
                p = subprocess.run([path], capture_output=True, stdin=subprocess.DEVNULL, env=NO_LOCALE)
                if p.returncode != 255 or not p.stdout.startswith(b"Haszn\xe1lat: " + program.encode()):
                    failures.append(f"installed {program} does not print its usage")
        man = shutil.which("man")
        if man is None:
            print("man is not installed: the rendering check is left out (apt-get install man-db)")
        else:
            env = dict(os.environ, LC_ALL="C.UTF-8", MANWIDTH="80")
            for page in MAN_PAGES:
                p = subprocess.run([man, "--warnings", "-l", os.path.join(prefix, page)], env=env,
                                   capture_output=True, stdin=subprocess.DEVNULL)
                if p.returncode != 0 or p.stderr:
                    failures.append(f"{page} renders with: {p.stderr.decode(errors='replace').strip()}")
                elif b"EXIT STATUS" not in p.stdout:
                    failures.append(f"{page} rendered without its EXIT STATUS section")
    for failure in failures:
        print("FAIL: " + failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
