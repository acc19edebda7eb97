"""A naive model of the progress page, for its tests: which group of each
grouping every kanji of the table belongs to, read from KANJIDIC itself
(its G, J and F fields), and each group's known/total; and a reader of the
page's HTML with Python's own parser.

The groupings: school grade (G1 to G6, G8 the secondary-school kanji, any
other or none its own group), old JLPT level (J4 to J1, none), frequency
rank in bands of 500 (F1-500, ..., none). A kanji the table holds twice (暦)
is one cell, at its first position."""

from html.parser import HTMLParser

STATE_CLASSES = ["absent", "fresh", "learning", "young", "mature"]


def kanjidic_fields(path):
    """For each kanji of KANJIDIC, its first entry's fields G, J and F as
    numbers (0 where missing)."""
    facts = {}
    with open(path, "rb") as f:
        for line in f:
            if line.startswith(b"#"):
                continue
            text = line.decode("euc_jp", errors="replace").rstrip("\n")
            kanji, _, rest = text.partition(" ")
            if len(kanji) != 1 or kanji in facts:
                continue
            got = {"G": 0, "J": 0, "F": 0}
            for field in rest.split(" "):
                if field[:1] in got and field[1:].isdigit() and got[field[:1]] == 0:
                    got[field[:1]] = int(field[1:])
            facts[kanji] = got
    return facts


def grade_group(g):
    if 1 <= g <= 6:
        return "Grade %d" % g
    return "Secondary school" if g == 8 else "No school grade"


def jlpt_group(j):
    return "JLPT level %d" % j if 1 <= j <= 4 else "No JLPT level"


def frequency_group(f):
    if f <= 0:
        return "No frequency rank"
    band = (f - 1) // 500
    return "Frequency rank %d to %d" % (band * 500 + 1, band * 500 + 500)


def expected_cells(kanji, facts):
    """{grouping: {kanji: group}} for every distinct table kanji."""
    out = {"grade": {}, "jlpt": {}, "frequency": {}}
    for k in kanji:
        if k in out["grade"]:
            continue
        got = facts.get(k, {"G": 0, "J": 0, "F": 0})
        out["grade"][k] = grade_group(got["G"])
        out["jlpt"][k] = jlpt_group(got["J"])
        out["frequency"][k] = frequency_group(got["F"])
    return out


def expected_counts(cells, known):
    """{(grouping, group): "k of n (p%)"} with known a set of kanji."""
    counts = {}
    for grouping, groups in cells.items():
        totals = {}
        for k, group in groups.items():
            kn, n = totals.get(group, (0, 0))
            totals[group] = (kn + (k in known), n + 1)
        for group, (kn, n) in totals.items():
            counts[(grouping, group)] = "%d of %d (%d%%)" % (kn, n, kn * 100 // n)
    return counts


class PageReader(HTMLParser):
    """The page's cells as (grouping, group, kanji, state, framed, title),
    and each group's count line."""

    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.cells, self.counts = [], {}
        self.grouping = self.group = None
        self.cell = None
        self.in_h2 = self.in_count = False
        self.h2 = self.count = ""
        self.ids = {}
        self.in_id = None

    def handle_starttag(self, tag, attrs):
        a = dict(attrs)
        classes = (a.get("class") or "").split()
        if tag == "section" and "grouping" in classes:
            self.grouping = a["id"]
        elif tag == "h2":
            self.in_h2, self.h2, self.count = True, "", ""
        elif tag == "span" and self.in_h2 and "n" in classes:
            self.in_count = True
        elif tag == "span" and "k" in classes:
            state = next(int(c[1:]) for c in classes if c[:1] == "s" and c[1:].isdigit())
            self.cell = [self.grouping, self.group, "", state, "framed" in classes, a.get("title", "")]
        if "id" in a and tag in ("p", "li"):
            self.in_id, self.ids[a["id"]] = a["id"], ""

    def handle_endtag(self, tag):
        if tag == "h2":
            self.in_h2 = False
            self.group = self.h2.strip()
            self.counts[(self.grouping, self.group)] = self.count.strip()
        elif tag == "span" and self.in_count:
            self.in_count = False
        elif tag == "span" and self.cell is not None:
            self.cells.append(tuple(self.cell))
            self.cell = None
        elif tag in ("p", "li"):
            self.in_id = None

    def handle_data(self, data):
        if self.in_count:
            self.count += data
        elif self.in_h2:
            self.h2 += data
        elif self.cell is not None:
            self.cell[2] += data
        if self.in_id:
            self.ids[self.in_id] += data


def read_page(text):
    reader = PageReader()
    reader.feed(text)
    reader.close()
    return reader
