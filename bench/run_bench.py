#!/usr/bin/env python3
"""Benchmarks of the built programs, run side by side in one process so that
the noise of a shared machine hits both sides alike; prints medians, ratios
and peak resident memory.

Every run first names the processor, its vector extensions, the kernel levels
the build holds and the one the programs choose. The scanner's figures are
given for each kernel the processor runs, side by side in the same rounds
(KANJI_KERNEL chooses it), the chosen one marked; the bounds are per level:
avx512 as below, avx2 1.3x cat on kana and 1.4x on the others, sse2 no slower
than the plain kernel (within 5%).

  scan   kanjiscan against `cat FILE > /dev/null` on the same 256 MiB text, once
         clean and once with single bytes sprinkled through it (--baseline times
         another kanjiscan beside it); bounds 1.0x cat, sprinkled no slower
  kana   the same on 256 MiB of kana and line ends alone, no pair with a kanji's
         lead byte; bound 0.8x cat
  real   the same on the real-text test's text, the manual pages of manpages-ja
         prepared for the scanner, repeated to 256 MiB; bound 1.0x cat
  kernels each scanner kernel alone on 64 MiB of the kana, clean and real
         texts in memory, side by side, by the thread's processor time
  early  a 256 MiB text whose first 3,890 bytes complete the list, against cat
  small  a 4 KiB text, 1,000 runs (against --baseline where given)
  paths  one stream against chunks on every core, by file size, in one process
         (where they level sets the chunk threshold)
  phases where a scan's time goes: the process's start, then phase by phase in
         one process, on the kana, clean and real texts
  page   a 1,945-row page against a one-row page from a full dictionary
  scale  a 5 GiB sparse text and a 1 GiB one-line dictionary, in bounded memory
  prep   kanjiprep against the README's uconv | iconv pipeline, glibc's iconv
         (bound 0.4x where the processor has AVX-512, 0.5x for the AVX2
         kernels), nkf, cat and --prep-baseline on a 64 MiB UTF-8 text
         (--prep-mib), each kernel level the build and the processor have side
         by side (KANJI_KERNEL), the baseline at the same levels; the same in
         UTF-16LE (bound 0.6x iconv for AVX2); 4 KiB of it, and a 1 GiB text
         through a pipe, in bounded memory
  study  kanjistudy against kanjiprep, kanjiscan, kanjipage and kanjicards in a
         row on the same UTF-8 text; bound 1.0x the four, and bounded memory
  oneline kanjistudy and kanjicards on a 1 GiB text without a line end (the
         manual pages with every line end made a space, --oneline-mib), and on
         the manual pages as they are: peak RSS within 16 MiB, and the cards of
         the 1 GiB text those of its first two copies
  anki   kanjinew reading a learner's collection of 100,000 notes and 200,000
         cards (schema 18, WAL mode, made here) as the known kanji, against the
         sqlite3 shell running the reader's query over the same file (its rows
         to /dev/null, and a count over the same join); bounds 0.5 s and a
         peak RSS of 32 MiB
  progress  kanjiprogress on the anki bench's collection beside kanjinew
         reading it (the reader alone), in turn: bounds the page 0.1 s more than
         the reader, 0.6 s in all, a peak RSS of 32 MiB
  words  kanjistudy with the words of its cards' sentences (MeCab and its
         dictionary) against without them (MECABRC naming a missing file), in
         turn, on a learner's page (grep(1) of manpages-ja, 46 KB) and on
         section 1 of manpages-ja (5.5 MiB), each alone and with a known text
         leaving a tenth of its kanji new; beside --words-baseline (another
         build folder, as today's main's) where given: bounds with / without
         1.3x on the page, 1.6x on section 1, 1.15x on section 1 with the
         known text; memory beyond the mapped files 16 MiB; then the readers'
         and the deflate's times at one thread and at all, in one process
  align  a read loop of 128 KiB blocks over the kana text into a buffer on a
         64-byte boundary and into one at 16 mod 64, in turn in one process:
         their ratio, with the processor's name (well above 1 where the system
         copies slowly off the boundary, as on AMD Zen 3)
  cores  align first; then kanjiscan on the kana, real and corpus texts and
         kanjiprep on the prep text, pinned (taskset) to one, two and all
         processors, the kernel capped (--kernel, avx2), beside cat and the
         one-thread floor (one process reading the file once into an aligned
         buffer), and the baselines where given; kanjiprep into a file in
         processor time and time off the processor (its sync, the disk's)
         apart; bounds to cat on a processor with AVX2 and no AVX-512: one
         processor kana 1.45x, real 2.0x; two kana 1.0x, real 1.4x, corpus
         1.5x; all kana 0.5x, real 0.6x
"""

import argparse
import glob
import gzip
import os
import random
import shutil
import sqlite3
import statistics
import subprocess
import sys
import tempfile
import time
import zipfile

RSS_LIMIT_KIB = 16 * 1024
TIME = "/usr/bin/time"


def run(cmd, cwd=None, stdout=subprocess.DEVNULL, stderr=None, good=(0,), kernel=None):
    """Runs cmd, started directly, with KANJI_KERNEL set to kernel where
    given; returns its seconds, failing on a bad status."""
    env = dict(os.environ, KANJI_KERNEL=kernel) if kernel else None
    start = time.perf_counter()
    code = subprocess.call(cmd, cwd=cwd, stdout=stdout, stderr=stderr, stdin=subprocess.DEVNULL, env=env)
    seconds = time.perf_counter() - start
    if code not in good:
        sys.exit(f"{cmd[0]} exited with {code}")
    return seconds


def run_measured(cmd, cwd=None, stdout=subprocess.DEVNULL, stderr=None):
    """Runs cmd under GNU time; returns (seconds, peak RSS in KiB).

    GNU time forks a process of its own: a child forked from this Python
    process would count Python's pages as its own. Its start-up is in the
    seconds, so ratios are timed with run()."""
    with tempfile.NamedTemporaryFile("r") as rss:
        seconds = run([TIME, "-f", "%M", "-o", rss.name] + cmd, cwd, stdout, stderr)
        return seconds, int(rss.read().split()[-1])


def alternate(runs, a, b):
    """Times a and b alternately; returns their time lists."""
    ta, tb = [], []
    for _ in range(runs):
        ta.append(a())
        tb.append(b())
    return ta, tb


VECTOR_FLAGS = ["sse2", "ssse3", "sse4_1", "sse4_2", "avx", "avx2", "bmi1", "bmi2", "avx512f", "avx512bw",
                "avx512vl", "avx512vbmi", "avx512_vbmi2"]


def kernel_levels(opts):
    """The build's kernel levels, the processor's and the chosen one, as
    kanji_kernel_levels prints them, into opts; then prints them with the
    processor's name and vector extensions."""
    out = subprocess.run([os.path.join(opts.build, "bench", "kanji_kernel_levels")], check=True,
                         capture_output=True, text=True).stdout
    fields = dict(line.split(": ", 1) for line in out.splitlines())
    order = ["plain", "sse2", "avx2", "avx512"]
    opts.built = fields["built"].split()
    opts.processor = fields["processor"]
    opts.chosen = fields["chosen"]
    # The kernels this processor runs: every built level up to its own.
    opts.kernels = [k for k in opts.built if order.index(k) <= order.index(opts.processor)]
    model, flags = "unknown", set()
    try:
        with open("/proc/cpuinfo") as f:
            for line in f:
                key, _, value = line.partition(":")
                if key.strip() == "model name" and model == "unknown":
                    model = value.strip()
                elif key.strip() == "flags" and not flags:
                    flags = set(value.split())
    except OSError:
        pass
    print(f"processor: {model}, {os.cpu_count()} threads; vector extensions: "
          f"{' '.join(f for f in VECTOR_FLAGS if f in flags) or 'unknown'}")
    print(f"kernels: built {' '.join(opts.built)}; the processor runs {' '.join(opts.kernels)}; "
          f"chosen {opts.chosen}")


def scanners(opts):
    """The kanjiscan to measure once per kernel the processor runs, and, if
    given, the baseline beside it: (label, program, kernel)."""
    return ([(f"kanjiscan {k}", opts.scan, k) for k in opts.kernels] +
            ([("baseline", opts.baseline, None)] if opts.baseline else []))


def scan_bounds(kana):
    """The bound to cat per kernel level (None: none); sse2 is held to the
    plain kernel instead."""
    return {"avx512": 0.8 if kana else 1.0, "avx2": 1.3 if kana else 1.4}


def make_text(opts, work, kind):
    text = os.path.join(work, f"{kind}.sjs")
    subprocess.run([os.path.join(opts.build, "bench", "kanji_make_text"), text, str(opts.mib), kind], check=True)
    return text


def scan_against_cat(opts, text, label, kana=False, bounds=None):
    """Times cat, kanjiscan with each kernel and, if given, the baseline
    kanjiscan in turn; checks each kernel's bound to cat (bounds, else
    scan_bounds) and sse2 against plain. Returns whether every bound and the
    memory bound hold, and the chosen kernel's ratio to cat."""
    lst = text + ".lst"
    programs = scanners(opts)
    times = {name: [] for name in ["cat"] + [name for name, _, _ in programs]}
    with open(os.devnull, "wb") as null:
        run(["cat", text], stdout=null)  # into the page cache
        for _ in range(opts.runs):
            times["cat"].append(run(["cat", text], stdout=null))
            for name, program, kernel in programs:
                times[name].append(run([program, text, lst], stderr=subprocess.DEVNULL, kernel=kernel))
    peak = {name: run_measured([program, text, lst], stderr=subprocess.DEVNULL)[1] for name, program, _ in programs}
    size = os.path.getsize(text)
    medians = {name: statistics.median(t) for name, t in times.items()}
    cat_m = medians["cat"]
    print(f"{label}: {size >> 20} MiB, {opts.runs} runs each, in turn")
    for name, m in medians.items():
        extra = "" if name == "cat" else f"  ratio to cat {m / cat_m:.2f}, peak RSS {peak[name] / 1024:.1f} MiB"
        chosen = "  (chosen)" if name == f"kanjiscan {opts.chosen}" else ""
        print(f"  {name:<17} median {m * 1000:8.1f} ms  ({size / m / 1e9:.2f} GB/s){extra}{chosen}")
    ok = all(rss <= RSS_LIMIT_KIB for rss in peak.values())
    for level, bound in (bounds or scan_bounds(kana)).items():
        if f"kanjiscan {level}" in medians:
            print(f"  {level}:", end="")
            ok &= within(medians[f"kanjiscan {level}"] / cat_m, bound)
    if "kanjiscan sse2" in medians and bounds is None:
        print("  sse2:", end="")
        ok &= within(medians["kanjiscan sse2"] / medians["kanjiscan plain"], 1.05, "the plain kernel")
    if opts.baseline:
        chosen = medians[f"kanjiscan {opts.chosen}"]
        print(f"  ratio kanjiscan ({opts.chosen}) / baseline: {chosen / medians['baseline']:.2f}")
    return ok, medians[f"kanjiscan {opts.chosen}"] / cat_m


def within(ratio, bound, what="cat"):
    """Prints whether ratio keeps to the bound; returns it."""
    print(f" {ratio:.2f}, {'within' if ratio <= bound else 'ABOVE'} the bound of {bound}x {what}")
    return ratio <= bound


def bench_scan(opts, work):
    ok = True
    ratios = {}
    for kind in ["clean", "sprinkled"]:
        good, ratios[kind] = scan_against_cat(opts, make_text(opts, work, kind), f"scan, {kind} text")
        ok &= good
    return ok and within(ratios["sprinkled"], round(ratios["clean"], 2), "cat, the clean text's ratio")


def bench_kana(opts, work):
    good, _ = scan_against_cat(opts, make_text(opts, work, "kana"), "kana, no pair with a kanji's lead byte",
                               kana=True)
    return good


def real_text(opts, work):
    """The real-text test's text, prepared as that test prepares it and
    repeated to --mib, or None where the pages or the tools are missing."""
    text = os.path.join(work, "real.sjs")
    if os.path.exists(text):
        return text
    sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "real"))
    import realdata
    missing = [tool for tool in ["uconv", "iconv"] if shutil.which(tool) is None]
    if not realdata.have_man_pages():
        missing.append("the manual pages of manpages-ja")
    if missing:
        print("real: skipped, missing " + ", ".join(missing) + " (apt-get install icu-devtools manpages-ja)")
        return None
    realdata.write_man_pages_text(os.path.join(work, "text.txt"))
    subprocess.run(["sh", "-c", realdata.guide_commands(user_guide(os.path.dirname(os.path.abspath(__file__))))[0]],
                   cwd=work, check=True, stdin=subprocess.DEVNULL)
    with open(os.path.join(work, "text.sjs"), "rb") as f:
        prepared = f.read()
    # Every copy's pairs are the text's own while the text is made of pairs.
    if len(prepared) % 2 != 0:
        sys.exit("the prepared text has an odd length")
    text = os.path.join(work, "real.sjs")
    with open(text, "wb") as f:
        f.write((prepared * -(-(opts.mib << 20) // len(prepared)))[:opts.mib << 20])
    return text


def bench_real(opts, work):
    text = real_text(opts, work)
    if text is None:
        return True
    good, _ = scan_against_cat(opts, text, "real text, the manual pages of manpages-ja prepared")
    return good


def bench_early(opts, work):
    good, _ = scan_against_cat(opts, make_text(opts, work, "complete"), "early end, list complete at once",
                               bounds={"avx512": 0.2, "avx2": 0.2})
    return good


def bench_small(opts, work):
    full = make_text(opts, work, "clean")
    text = os.path.join(work, "small.sjs")
    with open(full, "rb") as f, open(text, "wb") as out:
        out.write(f.read(4096))
    lst = text + ".lst"
    programs = scanners(opts)
    times = {name: [] for name, _, _ in programs}
    for _ in range(opts.small_runs):
        for name, program, kernel in programs:
            times[name].append(run([program, text, lst], kernel=kernel))
    print(f"small: 4 KiB text, {opts.small_runs} runs each, in turn")
    for name in times:
        print(f"  {name:<17} median {statistics.median(times[name]) * 1000:7.3f} ms")
    if opts.baseline:
        print(f"  ratio kanjiscan ({opts.chosen}) / baseline: "
              f"{statistics.median(times[f'kanjiscan {opts.chosen}']) / statistics.median(times['baseline']):.2f}")
    return True


def bench_paths(opts, work):
    texts = [make_text(opts, work, "kana"), make_text(opts, work, "clean"), real_text(opts, work)]
    sizes = [str(k) for k in (256, 1024, 4096, 8192, 12288, 16384, 32768, 65536, 262144) if k << 10 <= opts.mib << 20]
    for text in filter(None, texts):
        for kernel in opts.kernels:
            print(f"paths: {os.path.basename(text)}, kernel {kernel}: the read strategies, in one process, "
                  f"medians of {opts.runs} runs")
            subprocess.run([os.path.join(opts.build, "bench", "kanji_scan_paths"), text, str(opts.runs)] + sizes,
                           check=True, env=dict(os.environ, KANJI_KERNEL=kernel))
    return True


def bench_kernels(opts, work):
    texts = [make_text(opts, work, "kana"), make_text(opts, work, "clean"), real_text(opts, work)]
    for text in filter(None, texts):
        subprocess.run([os.path.join(opts.build, "bench", "kanji_scan_kernels"), text, str(opts.runs * 3),
                        str(min(64, opts.mib))], check=True)
    return True


def bench_phases(opts, work):
    starts = []
    for _ in range(opts.small_runs // 10):
        start = time.perf_counter()
        subprocess.call([opts.scan], stdout=subprocess.DEVNULL, stdin=subprocess.DEVNULL)
        starts.append(time.perf_counter() - start)
    print(f"phases: the process's start (kanjiscan printing its usage), median {statistics.median(starts) * 1000:.3f} ms")
    texts = [make_text(opts, work, "kana"), make_text(opts, work, "clean"), real_text(opts, work)]
    for text in filter(None, texts):
        subprocess.run([os.path.join(opts.build, "bench", "kanji_scan_phases"), text, str(opts.runs)], check=True)
    return True


def bench_page(opts, work):
    # A full dictionary of 5,835 lines of a typical length, accents included.
    with open(os.path.join(work, "kanji.hun"), "wb") as f:
        for p in range(1, 1946):
            f.write(b"ON%d, YOMI%d  \r\nkun%d, yomi\r\nmagyar jelent\xe9s %d, sz\xf3 \xe9s t\xfbz\r\n" % (p, p, p, p))
    with open(os.path.join(work, "full.lst"), "wb") as f:
        f.write(b"".join(b"%d\r\n" % n for n in [1945] + list(range(1, 1946))))
    with open(os.path.join(work, "one.lst"), "wb") as f:
        f.write(b"1\r\n1945\r\n")
    full_t, one_t = alternate(
        opts.runs * 3,
        lambda: run([opts.page, "full.lst", "full.htm"], cwd=work),
        lambda: run([opts.page, "one.lst", "one.htm"], cwd=work))
    full_m, one_m = statistics.median(full_t), statistics.median(one_t)
    print(f"page: full dictionary, {opts.runs * 3} runs each, alternating")
    print(f"  1,945 rows median {full_m * 1000:7.2f} ms")
    print(f"  one row    median {one_m * 1000:7.2f} ms")
    print(f"  ratio full / one row: {full_m / one_m:.2f}")
    return True


def bench_scale(opts, work):
    ok = True
    # 5 GiB of zero bytes (sparse, so it costs no disk), then 日本日 at the end.
    text = os.path.join(work, "sparse.sjs")
    with open(text, "wb") as f:
        f.truncate(5 << 30)
        f.seek(5 << 30)
        f.write(b"\x93\xfa\x96\x7b\x93\xfa")
    lst = os.path.join(work, "sparse.lst")
    seconds, rss = run_measured([opts.scan, text, lst])
    with open(lst, "rb") as f:
        got = f.read()
    os.remove(text)
    good = got == b"2\r\n5\r\n25\r\n"
    ok &= good and rss <= RSS_LIMIT_KIB
    print(f"scale: 5 GiB sparse text: {'right list' if good else 'WRONG list ' + repr(got)}, "
          f"{seconds:.1f} s, peak RSS {rss / 1024:.1f} MiB")

    # A 1 GiB dictionary that is one line without LF.
    head = bytes(range(0x41, 0x5B)) * 12  # 312 letters, then zero bytes
    with open(os.path.join(work, "kanji.hun"), "wb") as f:
        f.write(head)
        f.truncate(1 << 30)
    with open(os.path.join(work, "one.lst"), "wb") as f:
        f.write(b"1\r\n1\r\n")
    seconds, rss = run_measured([opts.page, "one.lst", "one.htm"], cwd=work)
    with open(os.path.join(work, "one.htm"), "rb") as f:
        page = f.read()
    os.remove(os.path.join(work, "kanji.hun"))
    good = b'<TD WIDTH="80">' + head[:255] + b"</TD>\n" in page
    ok &= good and rss <= RSS_LIMIT_KIB
    print(f"scale: 1 GiB one-line dictionary: {'first 255 bytes in the first cell' if good else 'WRONG cell'}, "
          f"{seconds:.1f} s, peak RSS {rss / 1024:.1f} MiB")
    return ok


def prep_text(opts, work):
    """A large UTF-8 text: the Japanese manual pages of manpages-ja over and
    over where they are installed, else the corpus generator's text."""
    pages = sorted(glob.glob("/usr/share/man/ja/man1/*.gz"))
    if pages:
        source = b"".join(gzip.open(page).read() for page in pages)
    else:
        with open(make_text(opts, work, "sprinkled"), "rb") as f:
            source = f.read(16 << 20).decode("cp932", errors="ignore").encode()
    text = os.path.join(work, "prep.txt")
    with open(text, "wb") as f:
        for _ in range(-(-(opts.prep_mib << 20) // len(source))):
            f.write(source)
    return text, "manpages-ja" if pages else "generated"


def user_guide(here):
    return os.path.join(here, "..", "docs", "user-guide.md")


def readme_pipeline(here):
    """The user guide's uconv pipeline for a UTF-8 text, as a user copies it."""
    with open(user_guide(here), encoding="utf-8") as f:
        for line in f:
            if line.startswith("uconv -i -f UTF-8 "):
                return line.strip()
    sys.exit("the user guide holds no uconv pipeline")


def run_with_cpu(cmd, stdout=subprocess.DEVNULL, stderr=None, good=(0,)):
    """Runs cmd; returns its seconds and the seconds of processor time it and
    its children took (user and system), which a loaded machine's waiting
    leaves out."""
    start = time.perf_counter()
    p = subprocess.Popen(cmd, stdout=stdout, stderr=stderr, stdin=subprocess.DEVNULL)
    _, status, usage = os.wait4(p.pid, 0)
    seconds = time.perf_counter() - start
    p.returncode = os.waitstatus_to_exitcode(status)
    if p.returncode not in good:
        sys.exit(f"{cmd[0]} exited with {p.returncode}")
    return seconds, usage.ru_utime + usage.ru_stime


def prep_levels(opts):
    """The kernel levels that kanjiprep can run here, lowest first: those the
    build holds (its KANJI_KERNEL_CAP) that the processor has."""
    flags = set()
    with open("/proc/cpuinfo") as f:
        for line in f:
            if line.startswith("flags"):
                flags = set(line.split(":", 1)[1].split())
                break
    cap = "avx512"
    with open(os.path.join(opts.build, "CMakeCache.txt")) as f:
        for line in f:
            if line.startswith("KANJI_KERNEL_CAP:"):
                cap = line.strip().split("=", 1)[1]
    has = {"plain": True, "sse2": "sse2" in flags, "avx2": {"avx2", "bmi1", "bmi2"} <= flags,
           "avx512": {"avx512f", "avx512bw", "avx512vbmi", "avx512_vbmi2"} <= flags}
    order = ["plain", "sse2", "avx2", "avx512"]
    return [level for level in order[:order.index(cap) + 1] if has[level]]


def prep_converters(opts, text, out, encoding="UTF-8", levels=()):
    """The programs that the prep benchmark times in turn on text: kanjiprep
    into a file and into /dev/null (written in place, not synced), with the
    kernels it chooses and at each of levels, the --prep-baseline kanjiprep
    where given (at the same levels), glibc's iconv to code page 932 (-c: it
    stops at the first character it cannot convert otherwise, and exits 1
    after leaving some out), Debian's nkf where installed, and cat."""
    null = open(os.devnull, "wb")
    quiet = {"stderr": subprocess.DEVNULL}
    programs = [("to null", lambda: run_with_cpu([opts.prep, text, os.devnull], **quiet))]
    if encoding == "UTF-8":
        programs.insert(0, ("kanjiprep", lambda: run_with_cpu([opts.prep, text, out], **quiet)))
    for level in levels:
        programs.append((level, lambda level=level: run_with_cpu(["env", f"KANJI_KERNEL={level}", opts.prep, text,
                                                          os.devnull], **quiet)))
    if opts.prep_baseline:
        programs.append(("baseline", lambda: run_with_cpu([opts.prep_baseline, text, os.devnull], **quiet)))
        for level in levels:
            programs.append((f"base {level}", lambda level=level: run_with_cpu(
                ["env", f"KANJI_KERNEL={level}", opts.prep_baseline, text, os.devnull], **quiet)))
    programs.append(("iconv", lambda: run_with_cpu(["iconv", "-c", "-f", encoding, "-t", "CP932", text], stdout=null,
                                          good=(0, 1), **quiet)))
    if shutil.which("nkf"):
        nkf_from = {"UTF-8": "-W", "UTF-16LE": "-W16L"}[encoding]
        programs.append(("nkf", lambda: run_with_cpu(["nkf", nkf_from, "-s", text], stdout=null, **quiet)))
    programs.append(("cat", lambda: run_with_cpu(["cat", text], stdout=null)))
    return programs


def time_in_turn(programs, runs):
    """Each program once a round, runs rounds; their median seconds, and
    their median processor seconds as cpu[name]. Each round starts one
    program further on, so that no program always runs after the same one
    (kanjiprep into a file leaves the disk busy with its sync for whatever
    comes next)."""
    times = {name: [] for name, _ in programs}
    cpus = {name: [] for name, _ in programs}
    for r in range(runs):
        shift = r % len(programs)
        for name, program in programs[shift:] + programs[:shift]:
            seconds, cpu = program()
            times[name].append(seconds)
            cpus[name].append(cpu)
    medians = {name: statistics.median(t) for name, t in times.items()}
    medians["cpu"] = {name: statistics.median(t) for name, t in cpus.items()}
    return medians


def print_against(medians, size, unit):
    """Each median, and kanjiprep's (into /dev/null) against the others; each
    kernel level's against iconv, cat and nkf too, in time and in processor
    time."""
    ours = medians["to null"]
    cpu = medians["cpu"]
    for name, m in medians.items():
        if name == "cpu":
            continue
        rate = f"  ({size / m / 1e6:.0f} MB/s)" if unit == "ms" and size >= 1 << 20 else ""
        against = "" if name == "to null" else f"  kanjiprep (to null) / {name}: {ours / m:.2f}"
        if name not in ("kanjiprep", "to null", "baseline", "iconv", "nkf", "cat", "pipeline"):
            against = f"  / iconv {m / medians['iconv']:.2f}, / cat {m / medians['cat']:.1f}"
            if "nkf" in medians:
                against += f", / nkf {m / medians['nkf']:.2f}"
            against += f"; processor time / iconv's {cpu[name] / cpu['iconv']:.2f}"
        print(f"  {name:<11} median {m * 1000:8.3f} ms{rate}, processor {cpu[name] * 1000:8.3f} ms{against}")


def prep_level_bounds(medians, bounds):
    """Whether each level keeps to its bound against iconv (bounds: level to
    ratio) and to the baseline at the same level, where one was timed; prints
    each. Judged on processor time, which the other work of a shared machine
    disturbs less than the time itself (printed beside it)."""
    ok = True
    cpu = medians["cpu"]
    for level, bound in bounds.items():
        if level in medians:
            ratio = cpu[level] / cpu["iconv"]
            print(f"  ratio {level} / iconv: {ratio:.2f} in processor time, {medians[level] / medians['iconv']:.2f} "
                  f"in time ({'within' if ratio <= bound else 'ABOVE'} the bound of {bound})")
            ok &= ratio <= bound
    # No level slower than the baseline's at the same level, within 5%; not
    # plain, which a baseline before the scalar kernels ran with its SSE2
    # kernel.
    for level in [name for name in medians if f"base {name}" in medians and name != "plain"]:
        ratio = cpu[level] / cpu[f"base {level}"]
        print(f"  ratio {level} / baseline {level}: {ratio:.2f} in processor time, "
              f"{medians[level] / medians[f'base {level}']:.2f} in time "
              f"({'no slower' if ratio <= 1.05 else 'SLOWER'}, within 5%)")
        ok &= ratio <= 1.05
    return ok


def bench_prep(opts, work):
    text, source = prep_text(opts, work)
    pipeline = readme_pipeline(os.path.dirname(os.path.abspath(__file__))).replace("text.txt", text).replace(
        "text.sjs", os.path.join(work, "pipeline.sjs"))
    out = os.path.join(work, "prep.sjs")
    with open(os.devnull, "wb") as null:
        run(["cat", text], stdout=null)  # into the page cache
    levels = prep_levels(opts)
    programs = prep_converters(opts, text, out, levels=levels)
    programs.append(("pipeline", lambda: run_with_cpu(["sh", "-c", pipeline], stderr=subprocess.DEVNULL)))
    medians = time_in_turn(programs, opts.runs)
    _, rss = run_measured([opts.prep, text, out], stderr=subprocess.DEVNULL)
    size = os.path.getsize(text)
    print(f"prep: {size >> 20} MiB of UTF-8 ({source}), {opts.runs} runs each, in turn; "
          f"kanjiprep peak RSS {rss / 1024:.1f} MiB; kernel levels {', '.join(levels)}")
    print_against(medians, size, "ms")
    ratio = medians["pipeline"] / medians["kanjiprep"]
    to_iconv = medians["to null"] / medians["iconv"]
    print(f"  ratio pipeline / kanjiprep: {ratio:.1f} ({'at least' if ratio >= 5 else 'BELOW'} 5)")
    print(f"  ratio kanjiprep / iconv: {to_iconv:.2f} ({'within' if to_iconv <= 0.4 else 'ABOVE'} the bound of 0.4)")
    levels_ok = prep_level_bounds(medians, {"avx2": 0.5, "avx512": 0.4})
    os.remove(out)

    # The same text in UTF-16LE without a mark, as its NULs decide it.
    text16 = os.path.join(work, "prep16.txt")
    with open(text, "rb") as f, open(text16, "wb") as g:
        g.write(f.read().decode("utf-8", errors="replace").encode("utf-16-le"))
    medians16 = time_in_turn(prep_converters(opts, text16, out, "UTF-16LE", levels), opts.runs)
    print(f"prep: the same text in UTF-16LE ({os.path.getsize(text16) >> 20} MiB), {opts.runs} runs each, in turn")
    print_against(medians16, os.path.getsize(text16), "ms")
    levels_ok &= prep_level_bounds(medians16, {"avx2": 0.6})
    os.remove(text16)

    # A 4 KiB text: the table's filling from the system must not cost a
    # small text more than it saves.
    small = os.path.join(work, "prep-small.txt")
    with open(text, "rb") as f:
        head = f.read(4096)
    with open(small, "wb") as f:
        f.write(head[:len(head.decode("utf-8", errors="ignore").encode())])
    small_medians = time_in_turn(prep_converters(opts, small, out), opts.small_runs)
    print(f"prep: a 4 KiB text, {opts.small_runs} runs each, in turn")
    print_against(small_medians, os.path.getsize(small), "ms")
    small_ok = True
    if opts.prep_baseline:
        against = small_medians["to null"] / small_medians["baseline"]
        small_ok = against <= 1.05
        print(f"  ratio kanjiprep / baseline on 4 KiB: {against:.2f} "
              f"({'no slower' if small_ok else 'SLOWER'}, within 5%)")
    os.remove(out)

    # 1 GiB through a pipe into /dev/null: memory stays flat.
    with open(text, "rb") as f:
        block = f.read(1 << 20)
    with tempfile.NamedTemporaryFile("r") as rss_file:
        start = time.perf_counter()
        p = subprocess.Popen([TIME, "-f", "%M", "-o", rss_file.name, opts.prep, "/dev/stdin", "/dev/null"],
                             stdin=subprocess.PIPE, stderr=subprocess.DEVNULL)
        for _ in range(1024):
            p.stdin.write(block)
        p.stdin.close()
        code = p.wait()
        seconds = time.perf_counter() - start
        big_rss = int(rss_file.read().split()[-1])
    print(f"  1 GiB through a pipe: status {code}, {seconds:.1f} s, peak RSS {big_rss / 1024:.1f} MiB")
    return (ratio >= 5 and to_iconv <= 0.4 and levels_ok and small_ok and code == 0 and rss <= RSS_LIMIT_KIB
            and big_rss <= RSS_LIMIT_KIB)


def bench_study(opts, work):
    text, source = prep_text(opts, work)
    folder = os.path.join(work, "study")
    os.makedirs(folder)
    os.rename(text, os.path.join(folder, "text.txt"))
    # The dictionary both read from the working directory: a whole one where
    # KANJIDIC is installed, else the sample's.
    kanjidic = "/usr/share/edict/kanjidic"
    if os.path.exists(kanjidic):
        run([opts.dict, kanjidic, "kanji.hun", os.path.join(opts.here, "..", "data", "hungarian.hun")], cwd=folder)
    else:
        shutil.copy(os.path.join(opts.here, "..", "samples", "kanji.hun"), os.path.join(folder, "kanji.hun"))

    def four_steps():
        return (run([opts.prep, "text.txt", "steps.sjs"], cwd=folder, stderr=subprocess.DEVNULL) +
                run([opts.scan, "steps.sjs", "text.lst"], cwd=folder) +
                run([opts.page, "text.lst", "steps.htm"], cwd=folder) +
                run([opts.cards, "text.lst", "steps.cards.txt", "steps.sjs"], cwd=folder))

    with open(os.devnull, "wb") as null:
        run(["cat", os.path.join(folder, "text.txt")], stdout=null)  # into the page cache
    study_t, steps_t = alternate(
        opts.runs, lambda: run([opts.study, "text.txt"], cwd=folder, stderr=subprocess.DEVNULL), four_steps)
    _, rss = run_measured([opts.study, "text.txt"], cwd=folder, stderr=subprocess.DEVNULL)
    # The same results, the page's title (its third line) aside.
    for a, b, skip in [("text.htm", "steps.htm", 3), ("text.cards.txt", "steps.cards.txt", 0)]:
        with open(os.path.join(folder, a), "rb") as fa, open(os.path.join(folder, b), "rb") as fb:
            if fa.read().split(b"\n")[skip:] != fb.read().split(b"\n")[skip:]:
                sys.exit(f"kanjistudy's {a} is not the four steps' {b}")
    size = os.path.getsize(os.path.join(folder, "text.txt"))
    study_m, steps_m = statistics.median(study_t), statistics.median(steps_t)
    ratio = study_m / steps_m
    print(f"study: {size >> 20} MiB of UTF-8 ({source}), {opts.runs} runs each, alternating")
    print(f"  kanjistudy                                  median {study_m * 1000:8.1f} ms, "
          f"peak RSS {rss / 1024:.1f} MiB")
    print(f"  kanjiprep, kanjiscan, kanjipage, kanjicards median {steps_m * 1000:8.1f} ms")
    print(f"  ratio kanjistudy / the four: {ratio:.2f}")
    return within(ratio, 1.0, "the four") and rss <= RSS_LIMIT_KIB


def peak_anonymous(cmd, cwd):
    """Runs cmd, sampling its /proc status every millisecond; returns (peak
    RSS, peak anonymous RSS) in KiB: the latter leaves out the pages of
    mapped files, MeCab's dictionary among them."""
    p = subprocess.Popen(cmd, cwd=cwd, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                         stdin=subprocess.DEVNULL)
    rss = anon = 0
    while p.poll() is None:
        try:
            with open(f"/proc/{p.pid}/status") as f:
                fields = dict(line.split(":", 1) for line in f if ":" in line)
            rss = max(rss, int(fields.get("VmHWM", "0 kB").split()[0]))
            anon = max(anon, int(fields.get("RssAnon", "0 kB").split()[0]))
        except (OSError, ValueError):
            pass
        time.sleep(0.001)
    if p.returncode != 0:
        sys.exit(f"{cmd[0]} exited with {p.returncode}")
    return rss, anon


LEARNER_PAGE = "/usr/share/man/ja/man1/grep.1.gz"
MECAB_DIC = "/var/lib/mecab/dic/debian/sys.dic"


def known_leaving_a_tenth(cards_path, known_path):
    """Writes a known text of the kanji of a run's cards but every tenth:
    the text's kanji, a tenth of them left new."""
    with open(cards_path, encoding="utf-8") as f:
        kanji = [line.split("\t")[0] for line in f if not line.startswith("#")]
    with open(known_path, "w", encoding="utf-8") as f:
        f.write("".join(k + "\n" for i, k in enumerate(kanji) if i % 10 != 9))


def bench_words(opts, work):
    """kanjistudy with the words of its cards' sentences (MeCab and its
    dictionary) against without them (MECABRC naming a missing file), every
    side in turn, on a learner's page and on section 1, each alone and with a
    known text that leaves a tenth of its kanji new; beside --words-baseline's
    kanjistudy; then what the threads of the readers and of the deflate
    give."""
    pages = sorted(glob.glob("/usr/share/man/ja/man1/*.gz"))
    if not pages or not os.path.exists(LEARNER_PAGE) or not os.path.exists(MECAB_DIC):
        print("words: skipped, missing the manual pages of manpages-ja or MeCab's dictionary "
              "(apt-get install manpages-ja mecab-ipadic-utf8)")
        return True
    with open(os.path.join(work, "section1.txt"), "wb") as f:
        f.write(b"".join(gzip.open(page).read() for page in pages))
    with open(os.path.join(work, "page.txt"), "wb") as f:
        f.write(gzip.open(LEARNER_PAGE).read())
    kanjidic = "/usr/share/edict/kanjidic"
    if os.path.exists(kanjidic):
        run([opts.dict, kanjidic, "kanji.hun", os.path.join(opts.here, "..", "data", "hungarian.hun")], cwd=work)
    without_env = dict(os.environ, MECABRC=os.path.join(work, "no-mecabrc"))
    sides = [("new", opts.study)]
    if opts.words_baseline:
        sides.append(("main", program(opts.words_baseline, "kanjistudy")))

    def study(program_path, args, env=None):
        start = time.perf_counter()
        code = subprocess.call([program_path] + args, cwd=work, stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL, stdin=subprocess.DEVNULL, env=env)
        seconds = time.perf_counter() - start
        if code != 0:
            sys.exit(f"{program_path} exited with {code}")
        return seconds

    for text in ("page", "section1"):
        study(opts.study, [text + ".txt"])
        known_leaving_a_tenth(os.path.join(work, text + ".cards.txt"), os.path.join(work, text + ".known.txt"))
    # The bounds of the new side's ratio with MeCab to without.
    cases = [("page", ["page.txt"], 1.3), ("page, a tenth new", ["page.txt", "page.known.txt"], 1.3),
             ("section 1", ["section1.txt"], 1.6),
             ("section 1, a tenth new", ["section1.txt", "section1.known.txt"], 1.15)]
    print(f"words: a learner's page ({os.path.basename(LEARNER_PAGE)}, "
          f"{os.path.getsize(os.path.join(work, 'page.txt')) >> 10} KiB) and section 1 of manpages-ja "
          f"({os.path.getsize(os.path.join(work, 'section1.txt')) >> 10} KiB), each alone and with a known text "
          f"leaving a tenth of its kanji new; {processor_name()}, {len(os.sched_getaffinity(0))} processors; "
          f"{opts.runs} rounds, every side in turn; medians in ms")
    print("  " + " " * 24 + "".join(f"{name + ' with':>12}{name + ' without':>15}{'ratio':>7}" for name, _ in sides))
    ok = True
    for label, args, bound in cases:
        times = {(name, m): [] for name, _ in sides for m in ("with", "without")}
        for _, program_path in sides:
            study(program_path, args)
        for _ in range(opts.runs):
            for name, program_path in sides:
                times[(name, "with")].append(study(program_path, args))
                times[(name, "without")].append(study(program_path, args, without_env))
        row = f"  {label:24}"
        for name, _ in sides:
            w, wo = statistics.median(times[(name, "with")]), statistics.median(times[(name, "without")])
            row += f"{w * 1000:12.1f}{wo * 1000:15.1f}{w / wo:7.2f}"
            if name == "new" and w / wo > bound:
                ok = False
                row += f" (over {bound})"
        print(row)
    for label, args in [("page", ["page.txt"]), ("section 1", ["section1.txt"])]:
        rss, anon = peak_anonymous([opts.study] + args, work)
        print(f"  {label} with MeCab: peak RSS {rss / 1024:.1f} MiB, of it beyond the mapped files "
              f"(MeCab's dictionary among them) {anon / 1024:.1f} MiB")
        ok &= anon <= RSS_LIMIT_KIB
    # The package of section 1's cards, for the deflate's figure.
    with zipfile.ZipFile(os.path.join(work, "section1.apkg")) as package:
        package.extract("collection.anki2", work)
    print("  the threads' part, in one process (section 1):")
    subprocess.run([os.path.join(opts.build, "bench", "kanji_threads_gain"), "section1.txt", "collection.anki2",
                    str(max(opts.runs, 11))], cwd=work, check=True)
    return ok


def one_line_text(opts, work):
    """The manual pages of manpages-ja as one UTF-8 text, every line end made
    a space, repeated to --oneline-mib; and the pages as they are. None
    where they are missing."""
    pages = sorted(glob.glob("/usr/share/man/ja/man1/*.gz"))
    if not pages:
        return None
    source = b"".join(gzip.open(page).read() for page in pages)
    with open(os.path.join(work, "real.txt"), "wb") as f:
        f.write(source)
    one_line = source.replace(b"\r", b" ").replace(b"\n", b" ")
    with open(os.path.join(work, "start.txt"), "wb") as f:
        f.write(one_line * 2)
    size = opts.oneline_mib << 20
    with open(os.path.join(work, "one.txt"), "wb") as f:
        for _ in range(size // len(one_line)):
            f.write(one_line)
        f.write(one_line[:size % len(one_line)])
    return "one.txt", "start.txt", "real.txt"


def bench_oneline(opts, work):
    texts = one_line_text(opts, work)
    if texts is None:
        print("oneline: skipped, missing the manual pages of manpages-ja (apt-get install manpages-ja)")
        return True
    one, start, real = texts
    shutil.copy(os.path.join(opts.here, "..", "samples", "kanji.hun"), os.path.join(work, "kanji.hun"))

    def cards(name):
        with open(os.path.join(work, os.path.splitext(name)[0] + ".cards.txt"), "rb") as f:
            # The tags name the text.
            return f.read().replace(os.path.splitext(name)[0].encode() + b"\n", b"\n")

    ok = True
    print(f"oneline: the manual pages of manpages-ja, {os.path.getsize(os.path.join(work, real)) >> 10} KiB, "
          f"and as one line repeated to {opts.oneline_mib} MiB")
    for name, label in [(one, "one line"), (real, "as they are")]:
        seconds, rss = run_measured([opts.study, name], cwd=work, stderr=subprocess.DEVNULL)
        ok &= rss <= RSS_LIMIT_KIB
        print(f"  kanjistudy, {label:11}: {seconds:6.1f} s, peak RSS {rss / 1024:5.1f} MiB")
    run([opts.study, start], cwd=work, stderr=subprocess.DEVNULL)
    same = cards(one) == cards(start)
    ok &= same
    print(f"  the 1 GiB text's cards {'are' if same else 'are NOT'} those of its first two copies")

    for name, label in [(one, "one line"), (real, "as they are")]:
        sjs = os.path.splitext(name)[0] + ".sjs"
        run([opts.prep, name, sjs], cwd=work, stderr=subprocess.DEVNULL)
        run([opts.scan, sjs, "text.lst"], cwd=work)
        seconds, rss = run_measured([opts.cards, "text.lst", "text.cards.txt", sjs], cwd=work)
        os.remove(os.path.join(work, sjs))
        ok &= rss <= RSS_LIMIT_KIB
        print(f"  kanjicards, {label:11}: {seconds:6.1f} s, peak RSS {rss / 1024:5.1f} MiB")
    return ok


ANKI_QUERY = "select n.id, n.guid, n.flds, c.type, c.ivl from notes n join cards c on c.nid = n.id order by n.id"


def anki_collection(opts, path, notes=100_000, cards_per_note=2):
    """A learner's collection in Anki's schema 18, as Anki leaves it (WAL
    mode): the project's notes of the table's kanji, and other notes of
    vocabulary, a Japanese sentence and its meaning each, two cards a note,
    in every state."""
    sys.path.insert(0, os.path.join(opts.here, "..", "tests", "model"))
    import anki_collection as model
    kanji = list(dict.fromkeys(model.table_kanji()))
    rng = random.Random(18)
    c = model.Collection(path, 18)
    db = c.db
    kana = [chr(u) for u in range(0x3041, 0x3094)]
    kinds = [(0, 0, 0), (1, 1, 0), (3, 1, 4), (2, 2, 3), (2, 2, 15), (2, 2, 40), (2, -1, 90), (2, -3, 200)]
    note_rows, card_rows = [], []
    for i in range(notes):
        nid = 1500000000000 + i
        if i < len(kanji):
            k = kanji[i]
            guid = "kanjitools:%04X" % ord(k)
            fields = [k, "jelentés, még egy jelentés", "ON, OTHER", "kun-yomi, yomi", "<b>%s</b>の文です。" % k,
                      "7", "2", "3", str(i + 1)]
            mid = model.OWN_TYPE
        else:
            words = "".join(rng.choice(kanji) + "".join(rng.choices(kana, k=2)) for _ in range(6))
            guid = "g%09d" % i
            fields = ["<div>%s</div>" % words[:9], words + "。", "egy magyar mondat, a szavak jelentésével"]
            mid = model.OTHER_TYPE
        note_rows.append((nid, guid, mid, "\x1f".join(fields)))
        for ord_ in range(cards_per_note):
            ctype, queue, ivl = rng.choice(kinds)
            card_rows.append((1600000000000 + i * cards_per_note + ord_, nid, ord_, ctype, queue, ivl))
    db.executemany("insert into notes values (?, ?, ?, 0, 0, '', ?, '', 0, 0, '')", note_rows)
    db.executemany("insert into cards values (?, ?, 1, ?, 0, 0, ?, ?, 0, ?, 2500, 0, 0, 0, 0, 0, 0, '')", card_rows)
    c.close()
    db = sqlite3.connect(path)
    db.create_collation("unicase", model.unicase)
    db.execute("pragma journal_mode=wal")
    db.execute("analyze")
    db.close()


def bench_anki(opts, work):
    work = os.path.join(work, "anki")
    os.makedirs(work)
    path = os.path.join(work, "collection.anki2")
    anki_collection(opts, path)
    sqlite = shutil.which("sqlite3")
    if not sqlite:
        sys.exit("the sqlite3 shell is missing: apt-get install sqlite3")
    with open(os.path.join(work, "table.lst"), "wb") as f:
        f.write(b"".join(b"%d\r\n" % n for n in [1945] + list(range(1, 1946))))
    # Immutable, as the reader opens a WAL collection that no one holds
    # open: a read-only shell would leave -wal and -shm files beside it.
    uri = "file:%s?immutable=1" % path
    count = "select count(*), sum(length(n.flds)) from notes n join cards c on c.nid = n.id"
    with open(os.devnull, "wb") as null:
        run(["cat", path], stdout=null)  # into the page cache
        programs = [
            ("kanjinew", lambda: (run([opts.new, "table.lst", path, "new.lst"], cwd=work), 0)),
            ("sqlite3 rows", lambda: (run([sqlite, uri, ANKI_QUERY], stdout=null), 0)),
            ("sqlite3 count", lambda: (run([sqlite, uri, count], stdout=null), 0)),
        ]
        medians = time_in_turn(programs, opts.runs)
    _, rss = run_measured([opts.new, "table.lst", path, "new.lst"], cwd=work)
    _, sqlite_rss = run_measured([sqlite, uri, ANKI_QUERY], stdout=subprocess.DEVNULL)
    if sorted(os.listdir(work)) != ["collection.anki2", "new.lst", "table.lst"]:
        sys.exit(f"files beside the collection: {sorted(os.listdir(work))}")
    size = os.path.getsize(path)
    ours = medians["kanjinew"]
    print(f"anki: a collection of 100,000 notes and 200,000 cards ({size / (1 << 20):.1f} MiB, schema 18, WAL), "
          f"{opts.runs} runs each, in turn")
    print(f"  kanjinew      median {ours * 1000:7.1f} ms, peak RSS {rss / 1024:.1f} MiB")
    print(f"  sqlite3 rows  median {medians['sqlite3 rows'] * 1000:7.1f} ms, peak RSS {sqlite_rss / 1024:.1f} MiB"
          f"  kanjinew / it: {ours / medians['sqlite3 rows']:.2f}")
    print(f"  sqlite3 count median {medians['sqlite3 count'] * 1000:7.1f} ms"
          f"  kanjinew / it: {ours / medians['sqlite3 count']:.2f}")
    ok = ours <= 0.5 and rss <= 32 * 1024
    if not ok:
        print("  over the bounds: 0.5 s, 32 MiB")
    return ok


def processor_name():
    try:
        with open("/proc/cpuinfo") as f:
            for line in f:
                key, _, value = line.partition(":")
                if key.strip() == "model name":
                    return value.strip()
    except OSError:
        pass
    return "unknown"


def spread(values):
    return f"{min(values):.2f} to {max(values):.2f}"


def bench_align(opts, work):
    """A read loop of 128 KiB blocks over the text into a buffer on a 64-byte
    boundary and into one at 16 mod 64, in turn in one process; prints the
    medians and their ratio with the processor's name: where it is well
    above 1, every buffer a read fills must lie on the boundary."""
    text = make_text(opts, work, "kana")
    rounds = max(opts.runs, 9)
    out = subprocess.run([os.path.join(opts.build, "bench", "kanji_read_alignment"), text, str(rounds), "0", "16"],
                         check=True, capture_output=True, text=True).stdout
    loops = {0: [], 16: []}
    for line in out.split("\n"):
        if line:
            offset, ns = line.split()
            loops[int(offset)].append(int(ns) / 1e6)
    ratios = [b / a for a, b in zip(loops[0], loops[16])]
    aligned, misaligned = statistics.median(loops[0]), statistics.median(loops[16])
    ratio = statistics.median(ratios)
    print(f"align: {processor_name()}; a read loop of 128 KiB blocks over {os.path.getsize(text) >> 20} MiB, "
          f"{rounds} rounds in turn: aligned {aligned:.1f} ms, at 16 mod 64 {misaligned:.1f} ms (medians); "
          f"misaligned / aligned {ratio:.2f} (rounds {spread(ratios)})"
          f"{': this processor copies slowly off the boundary' if ratio > 1.2 else ''}")
    return True


def processor_sets():
    """The processors to pin to: one, two and all that this process may use."""
    cpus = sorted(os.sched_getaffinity(0))
    sets = [("1 processor", cpus[:1])]
    if len(cpus) >= 2:
        sets.append(("2 processors", cpus[:2]))
    if len(cpus) > 2:
        sets.append((f"all {len(cpus)} processors", cpus))
    return [(label, ",".join(map(str, s))) for label, s in sets]


# kanjiscan's bounds to cat per text and processor count, with the AVX2 kernels.
CORE_BOUNDS = {"1 processor": {"kana": 1.45, "real": 2.0},
               "2 processors": {"kana": 1.0, "real": 1.4, "corpus": 1.5},
               "all": {"kana": 0.5, "real": 0.6}}


def rounds_in_turn(programs, runs):
    """As time_in_turn, keeping every round's (seconds, processor seconds)."""
    results = {name: [] for name, _ in programs}
    for r in range(runs):
        shift = r % len(programs)
        for name, program in programs[shift:] + programs[:shift]:
            results[name].append(program())
    return results


def bench_cores(opts, work):
    """The aligned/misaligned ratio first; then kanjiscan on the kana, real
    and corpus texts and kanjiprep on the UTF-8 text, pinned by taskset to
    one, two and all processors, the kernel capped (--kernel), each beside
    cat and beside the one-thread floor (one process reading the file once
    into an aligned buffer), and the baselines where given. Ratios are taken
    round by round, medians and their spread printed. kanjiprep into a file
    ends with its sync: its processor time and its time off the processor
    (the disk's) apart."""
    bench_align(opts, work)
    kernel = ["env", f"KANJI_KERNEL={opts.kernel}"]
    floor_program = os.path.join(opts.build, "bench", "kanji_read_alignment")
    texts = [("kana", make_text(opts, work, "kana")), ("corpus", make_text(opts, work, "clean"))]
    real = real_text(opts, work)
    if real is not None:
        texts.insert(1, ("real", real))
    prep, _ = prep_text(opts, work)
    prep_out = os.path.join(work, "prep.sjs")
    null = open(os.devnull, "wb")
    quiet = {"stderr": subprocess.DEVNULL}
    ok = True
    # The bounds are those of a processor with AVX2 and no AVX-512, the kind
    # most learners have; elsewhere the table is printed, not judged.
    judged = opts.processor == "avx2" and opts.kernel == "avx2"
    print(f"cores: kernel {opts.kernel}, {opts.runs} rounds, each program once a round in turn; "
          f"ratios round by round, medians (spread); bounds {'judged' if judged else 'not judged here'}")
    for label, cpus in processor_sets():
        pin = ["taskset", "-c", cpus]
        bounds = CORE_BOUNDS.get(label, CORE_BOUNDS["all"] if label.startswith("all") else {})
        print(f"  {label} (taskset -c {cpus})")
        for kind, text in texts:
            lst = text + ".lst"
            programs = [("cat", lambda: run_with_cpu(pin + ["cat", text], stdout=null)),
                        ("floor", lambda: run_with_cpu(pin + [floor_program, text, "0"])),
                        ("kanjiscan", lambda: run_with_cpu(pin + kernel + [opts.scan, text, lst], **quiet))]
            if opts.baseline:
                programs.append(("baseline", lambda: run_with_cpu(pin + kernel + [opts.baseline, text, lst], **quiet)))
            results = rounds_in_turn(programs, opts.runs)
            med = {name: statistics.median(t for t, _ in r) for name, r in results.items()}
            line = f"    {kind:<7} cat {med['cat'] * 1000:6.1f} ms, floor {med['floor'] * 1000:6.1f} ms"
            for name in [n for n, _ in programs[2:]]:
                to_cat = [a[0] / c[0] for a, c in zip(results[name], results["cat"])]
                to_floor = [a[0] / f[0] for a, f in zip(results[name], results["floor"])]
                cpu = statistics.median(c for _, c in results[name])
                line += (f"; {name} {med[name] * 1000:6.1f} ms, processor {cpu * 1000:6.1f} ms, "
                         f"/ cat {statistics.median(to_cat):.2f} ({spread(to_cat)}), "
                         f"/ floor {statistics.median(to_floor):.2f}")
                if name == "kanjiscan" and kind in bounds:
                    good = statistics.median(to_cat) <= bounds[kind]
                    if judged:
                        line += f" [{'within' if good else 'ABOVE'} {bounds[kind]}]"
                        ok &= good
                    else:
                        line += f" [{bounds[kind]} on AVX2 alone]"
            if opts.baseline:
                to_base = [a[0] / b[0] for a, b in zip(results["kanjiscan"], results["baseline"])]
                line += f"; kanjiscan / baseline {statistics.median(to_base):.2f} ({spread(to_base)})"
            print(line)
        programs = [("cat", lambda: run_with_cpu(pin + ["cat", prep], stdout=null)),
                    ("iconv", lambda: run_with_cpu(pin + ["iconv", "-c", "-f", "UTF-8", "-t", "CP932", prep],
                                                   stdout=null, good=(0, 1), **quiet)),
                    ("to file", lambda: run_with_cpu(pin + kernel + [opts.prep, prep, prep_out], **quiet)),
                    ("to null", lambda: run_with_cpu(pin + kernel + [opts.prep, prep, os.devnull], **quiet))]
        if opts.prep_baseline:
            programs += [("base to file", lambda: run_with_cpu(pin + kernel + [opts.prep_baseline, prep, prep_out],
                                                               **quiet)),
                         ("base to null", lambda: run_with_cpu(pin + kernel + [opts.prep_baseline, prep, os.devnull],
                                                               **quiet))]
        results = rounds_in_turn(programs, opts.runs)
        line = f"    prep    {os.path.getsize(prep) >> 20} MiB of UTF-8:"
        for name, r in results.items():
            wall = statistics.median(t for t, _ in r)
            cpu = statistics.median(c for _, c in r)
            line += f" {name} {wall * 1000:.1f} ms, processor {cpu * 1000:.1f} ms"
            if name.endswith("to file"):
                line += f", off the processor (the sync) {statistics.median(t - c for t, c in r) * 1000:.1f} ms"
            line += ";"
        to_iconv = [a[1] / i[1] for a, i in zip(results["to null"], results["iconv"])]
        line += f" processor time / iconv's {statistics.median(to_iconv):.2f} ({spread(to_iconv)})"
        if opts.prep_baseline:
            to_base = [a[1] / b[1] for a, b in zip(results["to file"], results["base to file"])]
            line += f", to file / baseline's in processor time {statistics.median(to_base):.2f} ({spread(to_base)})"
        print(line)
    if os.path.exists(prep_out):
        os.remove(prep_out)
    return ok


def bench_progress(opts, work):
    """kanjiprogress on the anki bench's collection beside kanjinew reading
    the same collection as its known kanji, in turn in the same rounds: the
    reader alone against the reader and the page."""
    work = os.path.join(work, "progress")
    os.makedirs(work)
    path = os.path.join(work, "collection.anki2")
    anki_collection(opts, path)
    with open(os.path.join(work, "table.lst"), "wb") as f:
        f.write(b"".join(b"%d\r\n" % n for n in [1945] + list(range(1, 1946))))
    with open(os.devnull, "wb") as null:
        run(["cat", path], stdout=null)  # into the page cache
    programs = [
        ("kanjinew", lambda: (run([opts.new, "table.lst", path, "new.lst"], cwd=work), 0)),
        ("kanjiprogress", lambda: (run([opts.progress, path, "-o", "progress.htm"], cwd=work), 0)),
    ]
    medians = time_in_turn(programs, opts.runs)
    _, rss = run_measured([opts.progress, path, "-o", "progress.htm"], cwd=work)
    reader, ours = medians["kanjinew"], medians["kanjiprogress"]
    print(f"progress: the anki bench's collection of 100,000 notes and 200,000 cards, {opts.runs} runs each, in turn")
    print(f"  kanjinew      median {reader * 1000:7.1f} ms (the reader)")
    print(f"  kanjiprogress median {ours * 1000:7.1f} ms, peak RSS {rss / 1024:.1f} MiB; "
          f"the page {(ours - reader) * 1000:.1f} ms more, kanjiprogress / kanjinew {ours / reader:.2f}")
    ok = ours - reader <= 0.1 and ours <= 0.6 and rss <= 32 * 1024
    if not ok:
        print("  over the bounds: the page 0.1 s more than the reader, 0.6 s in all, 32 MiB")
    return ok


# Where a build tree holds its programs: bin/, or in a build of an older
# layout, which a bench may time beside this one, each in its own folder.
OLD_FOLDERS = {"kanjiscan": "scanner", "kanjipage": "page", "kanjiprep": "prep", "kanjistudy": "study",
               "kanjicards": "cards", "kanjidict": "builder", "kanjinew": "new", "kanjiprogress": "progress"}


def program(build, name):
    path = os.path.join(build, "bin", name)
    return path if os.path.exists(path) else os.path.join(build, OLD_FOLDERS[name], name)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("what", nargs="*", choices=["scan", "kana", "real", "early", "small", "paths", "kernels", "phases", "page", "scale", "prep", "study", "oneline", "anki", "align", "cores", "progress", "words", []], default=[])
    parser.add_argument("--build", default=os.path.join(here, "..", "build", "release"))
    parser.add_argument("--runs", type=int, default=7)
    parser.add_argument("--mib", type=int, default=256)
    parser.add_argument("--baseline", help="another kanjiscan to time beside this one")
    parser.add_argument("--small-runs", type=int, default=1000)
    parser.add_argument("--prep-mib", type=int, default=64)
    parser.add_argument("--prep-baseline", help="another kanjiprep to time beside this one in prep")
    parser.add_argument("--oneline-mib", type=int, default=1024)
    parser.add_argument("--kernel", default="avx2", help="the kernel level cores caps the programs at")
    parser.add_argument("--words-baseline", help="another build folder whose kanjistudy words times beside this one")
    opts = parser.parse_args()
    if not os.path.exists(TIME):
        sys.exit(f"{TIME} is missing: apt-get install time")
    for name in ("scan", "page", "prep", "study", "cards", "dict", "new", "progress"):
        setattr(opts, name, program(opts.build, "kanji" + name))
    opts.here = here
    what = opts.what or ["scan", "early", "page"]
    kernel_levels(opts)
    ok = True
    with tempfile.TemporaryDirectory(prefix="kanji-bench-") as work:
        for name in what:
            ok &= {"scan": bench_scan, "kana": bench_kana, "real": bench_real, "early": bench_early, "small": bench_small, "paths": bench_paths, "kernels": bench_kernels, "phases": bench_phases, "page": bench_page, "scale": bench_scale,
             "prep": bench_prep, "study": bench_study, "oneline": bench_oneline, "anki": bench_anki, "align": bench_align,
             "cores": bench_cores, "progress": bench_progress, "words": bench_words}[name](opts, work)
    if not ok:
        sys.exit("a result or the memory bound is wrong")


if __name__ == "__main__":
    main()
