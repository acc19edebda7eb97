"""What a test needs of the machine beyond the build: a Debian package, a
locale, a mount namespace. Each probe gives None where the need is met, or
a line naming what is missing and how to get it. Outside CI (the variable
CI unset) a test that lacks one skips, naming it; in CI, where the machine
is set up for every test, it fails."""

import functools
import os
import shutil
import subprocess
import sys


def in_ci():
    return bool(os.environ.get("CI"))


@functools.lru_cache(maxsize=None)
def package(name):
    """The Debian package itself, as dpkg knows it installed: not merely a
    file that another package may also put in the same place."""
    if shutil.which("dpkg-query"):
        p = subprocess.run(["dpkg-query", "-W", "-f", "${db:Status-Status}", name], capture_output=True, text=True)
        if p.returncode == 0 and p.stdout == "installed":
            return None
    return f"the package {name} (apt-get install {name})"


@functools.lru_cache(maxsize=None)
def locale(name):
    """A locale such as hu_HU.ISO-8859-2, as `locale -a` lists it (its
    codeset written without dashes, in any case)."""
    p = subprocess.run(["locale", "-a"], capture_output=True, text=True)
    normal = name.lower().replace("-", "")
    if any(entry.lower().replace("-", "") == normal for entry in p.stdout.split()):
        return None
    language, codeset = name.split(".")
    return f"the locale {name} (localedef -i {language} -f {codeset} {name})"


@functools.lru_cache(maxsize=None)
def mount_namespace():
    """A mount namespace of the test's own, in which it may mount: root, and
    a system that lets it (a container may not)."""
    if os.geteuid() != 0 or not shutil.which("unshare"):
        return "a mount namespace (root and unshare)"
    p = subprocess.run(["unshare", "--mount", "sh", "-c", "mount -t tmpfs tmpfs /mnt"], capture_output=True,
                       text=True, stdin=subprocess.DEVNULL)
    if p.returncode != 0:
        return "a mount namespace (" + (p.stderr.strip().splitlines() or ["unshare failed"])[-1] + ")"
    return None


def missing(*probes):
    """The lines of the probes' results that name something missing."""
    return [line for line in probes if line]


def skip_or_fail(case, *probes):
    """Skips the unittest case (fails it in CI) if a probe names something
    missing."""
    lines = missing(*probes)
    if lines:
        text = "missing: " + "; ".join(lines)
        if in_ci():
            case.fail(text)
        case.skipTest(text)


def exit_if_missing(*probes):
    """For a whole test script: exits 77 (skipped; 1 in CI) if a probe names
    something missing, having said what."""
    lines = missing(*probes)
    if lines:
        print("missing: " + "; ".join(lines))
        sys.exit(1 if in_ci() else 77)
