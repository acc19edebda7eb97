#!/usr/bin/env python3
"""Runs every command of the README and the guides, as a reader would
follow them, so that no recipe ends in an error.

The build is installed into a temporary prefix, whose bin/ is on PATH; each
document's commands run in a folder of its own that holds a copy of
samples/, block after block in one shell, under a terminal (a pty), so that
the output is what a reader sees. Where a document shows a command's output
(a line starting "$ " followed by the lines it prints), the real output must
be exactly that, with the temporary prefix written as /usr, where the .deb
installs. The Hungarian documents (*.hu.md) run under a Hungarian locale.

A fenced block's info string says what it is:
  sh              commands to run ("$ " lines with their output, or a script);
  sh pending=X,Y  the same, whose shown output waits for features X and Y:
                  until each has landed only the commands' status is checked;
                  once all have, the output is compared and the marker must go;
  sh source-tree  building, installing, testing, measuring (the presets, apt,
                  the packages): not run, but the presets, Debian packages
                  and package files they name must exist;
  bat             Windows commands: the programs and files they name must be
                  among those the Windows archive holds.
Any other block is text (a file's lines, a format) and is not run.
"""

import argparse
import json
import os
import pty
import re
import select
import shutil
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "model"))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import anki_collection  # noqa: E402
import needs  # noqa: E402

# What the documents' sessions show: KANJIDIC's dictionary and ICU's uconv.
NEEDS = {"/usr/share/edict/kanjidic": "kanjidic", "uconv": "icu-devtools"}
DOCUMENTS = ["README.md", "README.hu.md", "docs/user-guide.md", "docs/user-guide.hu.md", "docs/developer-guide.md"]
# The learner's READMEs stay short enough to read in one go.
README_LIMIT = 16 * 1024
MARK = "\x1eKANJI-DOCS"
OPTS = None


def blocks(text):
    """The fenced blocks of a Markdown text: (info words, lines, line number)."""
    found = []
    lines = text.split("\n")
    i = 0
    while i < len(lines):
        m = re.match(r"^```(.*)$", lines[i])
        if m:
            start = i
            body = []
            i += 1
            while i < len(lines) and lines[i] != "```":
                body.append(lines[i])
                i += 1
            found.append((m.group(1).split(), body, start + 1))
        i += 1
    return found


def steps(body):
    """A block's commands, each with the output it shows; a script's
    commands show none, so they must print nothing (no warning either)."""
    if not any(line.startswith("$ ") for line in body):
        return [(line, []) for line in body if line.strip() and not line.lstrip().startswith("#")]
    out = []
    for line in body:
        if line.startswith("$ "):
            out.append((line[2:], []))
        elif out:
            out[-1][1].append(line)
    for _, shown in out:
        while shown and not shown[-1]:
            shown.pop()
    return out


def features(words):
    for w in words:
        if w.startswith("pending="):
            return w[len("pending="):].split(",")
    return []


def run_in_terminal(script, cwd, env, timeout=300):
    """Runs a shell script under a pty; returns what the terminal showed."""
    master, slave = pty.openpty()
    p = subprocess.Popen(["sh", "-c", script], cwd=cwd, env=env, stdin=subprocess.DEVNULL, stdout=slave,
                         stderr=slave, close_fds=True)
    os.close(slave)
    chunks = []
    while True:
        ready, _, _ = select.select([master], [], [], timeout)
        if not ready:
            p.kill()
            raise AssertionError(f"the commands took more than {timeout} s")
        try:
            data = os.read(master, 65536)
        except OSError:  # EIO: the terminal's last writer has gone
            break
        if not data:
            break
        chunks.append(data)
    os.close(master)
    p.wait()
    return b"".join(chunks).replace(b"\r\n", b"\n")


class Docs(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.TemporaryDirectory(prefix="kanji-docs-")
        cls.prefix = os.path.join(cls.tmp.name, "usr")
        subprocess.run([OPTS.cmake, "--install", OPTS.build, "--prefix", cls.prefix], check=True,
                       stdout=subprocess.DEVNULL)
        # xdg-open shows a page in a browser; here it checks that the page is one.
        stubs = os.path.join(cls.tmp.name, "stubs")
        os.mkdir(stubs)
        with open(os.path.join(stubs, "xdg-open"), "w") as f:
            f.write('#!/bin/sh\nhead -c 200 "$1" | grep -qi "<html" || { echo "xdg-open: $1 is no page"; exit 1; }\n')
        os.chmod(os.path.join(stubs, "xdg-open"), 0o755)
        cls.path = os.pathsep.join([os.path.join(cls.prefix, "bin"), stubs, os.environ.get("PATH", "")])
        cls.texts = {}
        for name in DOCUMENTS:
            with open(os.path.join(OPTS.source, name), encoding="utf-8") as f:
                cls.texts[name] = f.read()
        with open(os.path.join(OPTS.source, "CMakePresets.json"), encoding="utf-8") as f:
            cls.presets = json.load(f)
        cls.landed = {}
        cls.home = cls.anki_home(os.path.join(cls.tmp.name, "home"))

    @staticmethod
    def anki_home(home):
        """The home of the documents' learner, whose one Anki profile holds
        the sample known.txt's kanji as the decks' notes, reviewed, every
        other one mature, and the first text's deck not yet reviewed."""
        folder = os.path.join(home, ".local", "share", "Anki2", "User 1")
        os.makedirs(folder)
        with open(os.path.join(OPTS.source, "samples", "known.txt"), encoding="utf-8") as f:
            known = [ch for ch in f.read() if not ch.isspace()]
        notes = [("kanjitools:%04X" % ord(k), [k], [anki_collection.REVIEW(30 if i % 2 == 0 else 7)])
                 for i, k in enumerate(known)]
        notes += [("kanjitools:%04X" % ord(k), [k], [anki_collection.NEW]) for k in "毎朝"]
        with open(os.path.join(folder, "collection.anki2"), "wb") as f:
            f.write(anki_collection.collection_bytes(18, notes, journal="wal"))
        return home

    @classmethod
    def tearDownClass(cls):
        cls.tmp.cleanup()

    def environment(self, document):
        env = {k: v for k, v in os.environ.items() if not k.startswith("LC_") and k not in ("LANGUAGE", "LANG")}
        env["LANG"] = "hu_HU.UTF-8" if document.endswith(".hu.md") else "C.UTF-8"
        env["PATH"] = self.path
        env["TERM"] = "dumb"
        env["HOME"] = self.home
        for name in ("XDG_DATA_HOME", "ANKI_BASE"):
            env.pop(name, None)
        return env

    def has_landed(self, feature):
        """Whether a feature that a pending block waits for is in this build."""
        if feature not in self.landed:
            work = tempfile.mkdtemp(dir=self.tmp.name)
            env = self.environment("probe.md")
            study = os.path.join(self.prefix, "bin", "kanjistudy")
            if feature == "apkg":
                shutil.copy(os.path.join(OPTS.source, "samples", "sample.sjs"), os.path.join(work, "probe.txt"))
                subprocess.run([study, "probe.txt"], cwd=work, env=env, capture_output=True)
                self.landed[feature] = os.path.exists(os.path.join(work, "probe.apkg"))
            elif feature == "hu":
                english = subprocess.run([study, "nosuch.txt"], cwd=work, env=env, capture_output=True).stderr
                env["LANG"] = "hu_HU.UTF-8"
                hungarian = subprocess.run([study, "nosuch.txt"], cwd=work, env=env, capture_output=True).stderr
                self.landed[feature] = english != hungarian
            else:
                raise AssertionError(f"no probe for the pending feature {feature!r}")
        return self.landed[feature]

    def test_commands(self):
        """Every runnable block, in each document's order, in one shell."""
        for document in DOCUMENTS:
            with self.subTest(document=document):
                # A document in Hungarian, or one that shows a Hungarian
                # message, runs under the Hungarian locale, glibc's reasons
                # in Hungarian among its output.
                with open(os.path.join(OPTS.source, document), encoding="utf-8") as f:
                    if document.endswith(".hu.md") or "LANG=hu_HU" in f.read():
                        needs.skip_or_fail(self, needs.locale("hu_HU.UTF-8"), needs.package("libc-l10n"))
                self.run_document(document)

    def run_document(self, document):
        work = os.path.join(self.tmp.name, "work-" + document.replace("/", "-"))
        shutil.copytree(os.path.join(OPTS.source, "samples"), os.path.join(work, "samples"))
        script = []
        expected = []
        stale = []
        for words, body, line in blocks(self.texts[document]):
            if words[:1] != ["sh"] or "source-tree" in words:
                continue
            pending = features(words)
            compare = all(self.has_landed(f) for f in pending)
            if pending and compare:
                stale.append(f"{document}:{line}: {','.join(pending)} now in the build: the block's output is "
                             "compared (see any difference above); drop its pending= marker")
            for command, shown in steps(body):
                # What the .deb installs below /usr is in the temporary prefix.
                script.append(command.replace("/usr/share/kanjitools", self.prefix + "/share/kanjitools"))
                script.append(f"printf '{MARK} %s\\n' $?")
                expected.append((line, command, shown if compare else None))
        if not script:
            return
        shown = run_in_terminal("\n".join(script) + "\n", work, self.environment(document))
        text = shown.decode("utf-8", errors="replace").replace(self.prefix, "/usr")
        # A CR before a line end shows as nothing on a terminal.
        text = re.sub(r"\r+\n", "\n", text)
        pieces = text.split(MARK + " ")
        self.assertEqual(len(pieces), len(expected) + 1, f"{document}: the shell stopped early:\n{text}")
        output = pieces[0]
        failures = []
        for (line, command, want), piece in zip(expected, pieces[1:]):
            status, _, rest = piece.partition("\n")
            if status.strip() != "0":
                failures.append(f"{document}:{line}: `{command}` exited {status.strip()}:\n{output}")
            elif want is not None and (output.rstrip("\n").split("\n") if output.strip("\n") else []) != want:
                failures.append(f"{document}:{line}: `{command}` printed\n{output}\ninstead of\n" + "\n".join(want))
            output = rest
        self.assertFalse(failures + stale, "\n\n".join(failures + stale))

    def preset_names(self, kind):
        return {p["name"] for p in self.presets.get(kind, [])}

    def binary_dir(self, preset):
        for p in self.presets["configurePresets"]:
            if p["name"] == preset:
                return p["binaryDir"].replace("${sourceDir}/", "")
        raise KeyError(preset)

    def cpack(self, name):
        with open(os.path.join(OPTS.build, "CPackConfig.cmake"), encoding="utf-8") as f:
            return re.search(rf'set\({name} "([^"]*)"\)', f.read()).group(1)

    def package_files(self):
        """The packages' paths in the source tree, as CPack names them."""
        name, version = self.cpack("CPACK_PACKAGE_NAME"), self.cpack("CPACK_PACKAGE_VERSION")
        packages = os.path.relpath(self.cpack("CPACK_PACKAGE_DIRECTORY"), OPTS.build)
        arch = subprocess.run(["dpkg", "--print-architecture"], capture_output=True, text=True).stdout.strip()
        with open(os.path.join(OPTS.source, "cmake", "packaging.cmake"), encoding="utf-8") as f:
            system = re.search(r"set\(CPACK_SYSTEM_NAME (\S+)\)", f.read()).group(1)
        return {f"{self.binary_dir('release')}/{packages}/{name}_{version}_{arch}.deb",
                f"{self.binary_dir('mingw')}/{packages}/{name}-{version}-{system}.zip"}

    def test_setup_commands(self):
        """The presets, Debian packages and package files that the build and
        install steps name exist."""
        workflows = self.preset_names("workflowPresets")
        configures = self.preset_names("configurePresets")
        builds = self.preset_names("buildPresets")
        packages = self.package_files()
        failures = []
        for document in DOCUMENTS:
            for words, body, line in blocks(self.texts[document]):
                if words[:2] != ["sh", "source-tree"]:
                    continue
                for command, _ in steps(body):
                    where = f"{document}:{line}: `{command}`"
                    for part in re.split(r"&&|;", command.split(" #")[0]):
                        tokens = part.split()
                        if tokens[:2] == ["cmake", "--workflow"] and tokens[-1] not in workflows:
                            failures.append(f"{where}: no workflow preset {tokens[-1]}")
                        elif tokens[:2] == ["cmake", "--preset"] and tokens[2] not in configures:
                            failures.append(f"{where}: no configure preset {tokens[2]}")
                        elif tokens[:3] == ["cmake", "--build", "--preset"] and tokens[3] not in builds:
                            failures.append(f"{where}: no build preset {tokens[3]}")
                        elif "--install" in tokens:
                            folder = tokens[tokens.index("--install") + 1]
                            if folder not in {self.binary_dir(p) for p in configures}:
                                failures.append(f"{where}: {folder} is no preset's build folder")
                        if "apt-get" in tokens or "apt" in tokens:
                            for name in tokens[tokens.index("install") + 1:]:
                                if name.startswith("./"):
                                    if name[2:] not in packages:
                                        failures.append(f"{where}: {name} is not where CPack writes the "
                                                        f"package: {sorted(packages)}")
                                elif not name.startswith("-") and not self.debian_package(name):
                                    failures.append(f"{where}: no Debian package {name}")
                    for name in re.findall(r"build/\S+\.(?:deb|zip)", command):
                        if name not in packages:
                            failures.append(f"{where}: {name} is not where CPack writes the package")
        self.assertFalse(failures, "\n".join(failures))

    def package_groups(self):
        """The Debian packages of cmake/debian/packages.txt, group by group,
        in the list's order."""
        groups = {}
        with open(os.path.join(OPTS.source, "cmake", "debian", "packages.txt"), encoding="utf-8") as f:
            for line in f:
                if line.strip() and not line.startswith("#"):
                    name, names = line.split()[:2]
                    for group in names.split(","):
                        groups.setdefault(group, []).append(name)
        return groups

    def test_install_lines_are_the_package_list(self):
        """Each install line of the documents names one group of the list
        of packages, whole and in its order; each README's first is the
        build's, the English one's second the tests' own."""
        groups = self.package_groups()
        self.assertLessEqual({"build", "tests", "deb", "windows"}, set(groups))
        failures = []
        for document in DOCUMENTS:
            lines = []
            for words, body, line in blocks(self.texts[document]):
                if words[:2] != ["sh", "source-tree"]:
                    continue
                for command, _ in steps(body):
                    tokens = command.split(" #")[0].split()
                    if tokens[:3] != ["sudo", "apt-get", "install"]:
                        continue
                    named = [t for t in tokens[3:] if not t.startswith("-")]
                    found = [group for group, names in groups.items() if names == named]
                    lines.append(found[0] if found else None)
                    if not found:
                        failures.append(f"{document}:{line}: `{command}` is no group of cmake/debian/packages.txt")
            # The learner's README in Hungarian, kept short, leaves the
            # optional line to the English one.
            first = ["build", "tests"] if document == "README.md" else ["build"]
            if document.startswith("README") and lines[:len(first)] != first:
                failures.append(f"{document}: its first install lines are {lines[:len(first)]}, not the groups "
                                f"{first}")
        self.assertFalse(failures, "\n".join(failures))

    @staticmethod
    def debian_package(name):
        for probe in (["dpkg", "-s", name], ["apt-cache", "show", name]):
            if shutil.which(probe[0]) and subprocess.run(probe, capture_output=True).returncode == 0:
                return True
        return False

    def test_demo_paths_in_text(self):
        """Every file the text names in the demo's folder is there once the
        demo has run."""
        release = self.binary_dir("release")
        if os.path.realpath(OPTS.build) != os.path.realpath(os.path.join(OPTS.source, release)):
            self.skipTest(f"the documents name {release}, not this build")
        subprocess.run([OPTS.cmake, "--build", OPTS.build, "--target", "demo"], check=True,
                       stdout=subprocess.DEVNULL)
        for document in DOCUMENTS:
            for name in re.findall(rf"{re.escape(release)}/demo/[\w./-]*[\w/]", self.texts[document]):
                with self.subTest(document=document, name=name):
                    self.assertTrue(os.path.exists(os.path.join(OPTS.source, name)), f"{name} is not in the build")

    def test_package_paths_in_text(self):
        """Every package file the text names is where CPack writes it."""
        packages = self.package_files()
        for document in DOCUMENTS:
            for name in re.findall(r"build/[\w./-]+\.(?:deb|zip)", self.texts[document]):
                with self.subTest(document=document, name=name):
                    self.assertIn(name, packages)

    def test_windows_commands(self):
        """The Windows commands name the archive's programs and files."""
        programs = {name + ".exe" for name in os.listdir(os.path.join(self.prefix, "bin"))}
        with open(os.path.join(OPTS.source, "cmake", "packaging.cmake"), encoding="utf-8") as f:
            packaging = f.read()
        installed = {os.path.basename(n) for n in re.findall(r"install\(FILES ([^)]*)\)", packaging) for n in n.split()}
        failures = []
        for document in DOCUMENTS:
            for words, body, line in blocks(self.texts[document]):
                if words[:1] != ["bat"]:
                    continue
                for command in body:
                    for name in re.findall(r"[\w.-]+\.(?:exe|bat)", command):
                        if name not in programs and name not in installed:
                            failures.append(f"{document}:{line}: {name} is not in the Windows archive")
        self.assertFalse(failures, "\n".join(failures))

    def test_links(self):
        """Every relative link leads to a file of the tree, and every anchor to
        a heading of its document."""
        failures = []
        for document in DOCUMENTS:
            text = re.sub(r"```.*?```", "", self.texts[document], flags=re.S)
            for target in re.findall(r"\]\(([^)\s]+)\)", text):
                if re.match(r"[a-z]+:", target):
                    continue
                path, _, anchor = target.partition("#")
                file = os.path.normpath(os.path.join(os.path.dirname(document), path)) if path else document
                if not os.path.exists(os.path.join(OPTS.source, file)):
                    failures.append(f"{document}: {target}: no such file")
                elif anchor and file.endswith(".md") and anchor not in self.anchors(file):
                    failures.append(f"{document}: {target}: no such heading")
        self.assertFalse(failures, "\n".join(failures))

    def anchors(self, document):
        with open(os.path.join(OPTS.source, document), encoding="utf-8") as f:
            text = re.sub(r"```.*?```", "", f.read(), flags=re.S)
        found = set()
        for heading in re.findall(r"^#+ (.*)$", text, re.M):
            slug = re.sub(r"[^\w\- ]", "", heading.strip().lower()).replace(" ", "-")
            found.add(slug)
        return found

    # Where each README says what the sample page's first row holds: its
    # kanji and its three cells.
    FIRST_ROW = {"README.md": r"The first row of the page is (\S) \(`([^`]*)`, `([^`]*)`, `([^`]*)`\)",
                 "README.hu.md": r"Az oldal első sora: (\S) \(`([^`]*)`, `([^`]*)`, `([^`]*)`\)"}

    def test_first_row_claims(self):
        """The first row the READMEs name is the first row of the page that
        kanjistudy makes of the sample text, cell by cell."""
        work = tempfile.mkdtemp(dir=self.tmp.name)
        shutil.copy(os.path.join(OPTS.source, "samples", "sample.sjs"), os.path.join(work, "story.txt"))
        subprocess.run([os.path.join(self.prefix, "bin", "kanjistudy"), "story.txt"], cwd=work,
                       env=self.environment("README.md"), check=True, capture_output=True)
        with open(os.path.join(work, "story.htm"), "rb") as f:
            page = f.read().decode("cp932")
        row = re.search(r"<TR>\n(.*?)</TR>", page, re.S).group(1)
        cells = tuple(re.sub(r"<[^>]*>", "", cell) for cell in re.findall(r"<TD[^>]*>(.*?)</TD>", row))
        for document, claim in self.FIRST_ROW.items():
            with self.subTest(document=document):
                found = re.search(claim, self.texts[document])
                self.assertIsNotNone(found, f"{document} says no first row as {claim}")
                self.assertEqual(found.groups(), cells)

    def test_readmes(self):
        """The learner's READMEs are short and point at each other from their
        first line."""
        for name, other in (("README.md", "README.hu.md"), ("README.hu.md", "README.md")):
            with self.subTest(name=name):
                data = self.texts[name].encode("utf-8")
                self.assertLessEqual(len(data), README_LIMIT)
                self.assertIn(f"]({other})", self.texts[name].split("\n", 1)[0])


def main():
    global OPTS
    parser = argparse.ArgumentParser()
    parser.add_argument("--source", required=True)
    parser.add_argument("--build", required=True)
    parser.add_argument("--cmake", required=True)
    OPTS, rest = parser.parse_known_args()
    missing = [package for need, package in NEEDS.items()
               if not (os.path.exists(need) if need.startswith("/") else shutil.which(need))]
    if missing and not os.environ.get("CI"):
        print(f"skipped: the documents' sessions need apt-get install {' '.join(missing)}")
        sys.exit(77)
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)


if __name__ == "__main__":
    main()
