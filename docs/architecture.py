#!/usr/bin/env python3
"""The picture of the libraries and programs and their links, for the
developer guide: CMake's own graph of the targets (--graphviz), each
library placed in its group's box as the source tree groups it, and only
the links that no longer path implies drawn.

    python3 docs/architecture.py | dot -Tsvg -o docs/architecture.svg
"""

import os
import re
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.dirname(HERE)


def cmake_graph():
    """The targets' links as CMake sees them: {target: set of targets}."""
    with tempfile.TemporaryDirectory() as build:
        dot = os.path.join(build, "kanji.dot")
        subprocess.run(["cmake", "-S", SOURCE, "-B", build, "-DKANJI_TESTS=OFF", "-DKANJI_BENCH=OFF",
                        "--graphviz=" + dot], check=True, stdout=subprocess.DEVNULL)
        with open(dot, encoding="utf-8") as f:
            text = f.read()
    names = dict(re.findall(r'"(node\d+)" \[ label = "([^"]+)"', text))
    links = {name: set() for name in names.values()}
    for a, b in re.findall(r'"(node\d+)" -> "(node\d+)"', text):
        links[names[a]].add(names[b])
    return links


def groups():
    """Each library target's group, from the folders: libraries/GROUP/LIB."""
    out = {}
    top = os.path.join(SOURCE, "libraries")
    for group in sorted(os.listdir(top)):
        if os.path.isdir(os.path.join(top, group)):
            for lib in sorted(os.listdir(os.path.join(top, group))):
                if os.path.isdir(os.path.join(top, group, lib)):
                    out["kanji_" + lib] = group
    return out


def reduced(links):
    """The links that no longer path between the same two targets implies."""
    def reach(start, skip):
        seen, todo = set(), [b for b in links[start] if b != skip]
        while todo:
            n = todo.pop()
            if n not in seen:
                seen.add(n)
                todo.extend(links.get(n, ()))
        return seen
    return {a: {b for b in bs if b not in reach(a, b)} for a, bs in links.items()}


def outside_name(target):
    """A library from outside by its own name, not by where this machine keeps it."""
    for key, name in (("mecab", "MeCab"), ("sqlite", "SQLite"), ("zlib", "zlib"), ("thread", "threads"),
                      ("harfbuzz", "HarfBuzz")):
        if key in target.lower():
            return name
    return os.path.basename(target)


def main():
    links = cmake_graph()
    group_of = groups()
    folders = set(os.listdir(os.path.join(SOURCE, "programs")))
    programs = sorted(t for t in links if t in folders or t.endswith("_lib") and t[:-len("_lib")] in folders)
    # A wrapper of an outside library (kanji_sqlite, kanji_mecab) stands for it.
    for t in [t for t in links if t not in group_of and t not in programs and links[t]]:
        for bs in links.values():
            if t in bs:
                bs |= links[t]
                bs.discard(t)
        del links[t]
    # Outside libraries by their own names, not where this machine keeps them.
    name = {t: (t if t in group_of or t in programs else outside_name(t)) for t in links}
    links = reduced({name[a]: {name[b] for b in bs} for a, bs in links.items()})
    out = ["digraph kanji {", '  rankdir=LR; node [fontname="sans-serif", fontsize=11, shape=box];',
           '  subgraph cluster_programs { label="programs/"; style=rounded; color=gray40;']
    out += [f'    "{p}" [style=filled, fillcolor="#dde8f4"];' for p in programs]
    out.append("  }")
    for group in sorted(set(group_of.values())):
        out.append(f'  subgraph cluster_{group} {{ label="libraries/{group}/"; style=rounded; color=gray40;')
        out += [f'    "{t}" [label="{t[len("kanji_"):]}"];' for t in sorted(links) if group_of.get(t) == group]
        out.append("  }")
    for t in sorted(links):
        if t not in group_of and t not in programs:
            out.append(f'  "{t}" [shape=ellipse, color=gray50, fontcolor=gray30];')
    for a in sorted(links):
        for b in sorted(links[a]):
            out.append(f'  "{a}" -> "{b}";')
    out.append("}")
    print("\n".join(out))


if __name__ == "__main__":
    sys.exit(main())
