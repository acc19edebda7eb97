#!/usr/bin/env python3
"""Writes the anki fuzz target's seeds to fuzz/corpus/anki: small collections
in Anki's schemas 11 and 18 (with SQLite's smallest pages, so that a mutation
reaches every part), one in WAL mode, and the collections of the command-line
tests' table of files (the model's FILES), all made by the tests' model. The
table's 40 MB field is left out: a seed that size would slow every run, and
the reader's limit on a value is reached by a mutation of any field's size."""

import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "model"))
import anki_collection as model  # noqa: E402

NOTES = [
    ("kanjitools:4EBA", ["人", "ember", "JIN", "hito", "<b>人</b>が来た"], [model.REVIEW(30)]),
    ("kanjitools:65E5", ["日", "nap"], [model.LEARNING, model.NEW]),
    ("other", ['<img src="月.png">山', "川 &amp; <i>田</i>"], [model.REVIEW(4, -1), model.RELEARNING]),
]


def main():
    out = os.path.join(HERE, "corpus", "anki")
    os.makedirs(out, exist_ok=True)
    seeds = {
        "schema11": model.collection_bytes(11, NOTES, page_size=512),
        "schema18": model.collection_bytes(18, NOTES, page_size=512),
        "schema18-wal": model.collection_bytes(18, NOTES[:1], journal="wal", page_size=512),
    }
    for name in model.FILES:
        if name != "a 40 MB field":
            seeds["file-" + name.replace(" ", "-").replace(".", "-")] = model.file_bytes(name, page_size=512)
    for name, data in seeds.items():
        with open(os.path.join(out, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
