#!/usr/bin/env python3
"""Runs two zavcalc builds on the same command files and compares, byte for
byte, everything each run leaves behind.

    compare_outputs.py OLD NEW [--tests BUILD] [--corpus DIR] [-j N] [--keep DIR]

OLD and NEW are zavcalc executables or build folders (BUILD/engine/zavcalc).
The command files covered:

  * every *.zav under examples/, tests/data/reference/ and tests/**/cases/,
    each run as "zavcalc IN=NAME.zav OUT=NAME.out" in a scratch copy of the
    folder that holds it (the data beside it come along);
  * with --tests BUILD, every zavcalc run of the engine's test programs in
    BUILD/tests/engine/: each test program is run once with ZAVCALC set to a
    recorder, which saves the run's folder, arguments and standard input
    before it starts the real program; the recorded runs are replayed.
    --corpus DIR keeps the recordings in DIR (or reuses them when DIR holds
    some already and --tests is not given), so that one recording serves
    many comparisons.

Each run happens in the same scratch path for OLD and for NEW, with its own
TMPDIR. Compared: the exit status, what the program wrote on its standard
output and error, and every file of the folder after the run (the report,
the interface file, saved files, scratch files left behind). Lines that
hold the date or a clock time (the page line, "today is", "Execution begins
at", "Execution ends at", "Elapsed time =") are masked first.

Prints the number of command files covered and every difference; the exit
status is 0 when there is none, 1 otherwise. --keep DIR keeps the outputs
of both builds (DIR/old, DIR/new) for a look with diff -r.
"""

import argparse
import concurrent.futures
import hashlib
import os
import re
import shutil
import stat
import subprocess
import sys
import tempfile

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
RUN_TIMEOUT = 600

# A line that holds a date or a clock time: the run's start and end lines
# and the page line (dd-Mon-yy).
TIME_LINE = re.compile(
    rb"\d\d:\d\d:\d\d"
    rb"|today is \d{4}/\d\d/\d\d"
    rb"|Elapsed time ="
    rb"|\b\d\d-(Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec)-\d\d\b"
)

RECORDER = """#!/bin/sh
# Saves one zavcalc run (folder, arguments, standard input), then runs it.
rec=$(mktemp -d "$ZAV_CORPUS/run.XXXXXXXX") || exit 97
pwd > "$rec/cwd"
cp -a . "$rec/dir"
for a in "$@"; do printf '%s\\0' "$a"; done > "$rec/args"
cat > "$rec/stdin"
exec "$ZAV_REAL_ZAVCALC" "$@" < "$rec/stdin"
"""


def zavcalc_of(path):
    if os.path.isdir(path):
        for cand in ("engine/zavcalc", "zavcalc"):
            exe = os.path.join(path, cand)
            if os.access(exe, os.X_OK):
                return os.path.abspath(exe)
        sys.exit(f"no zavcalc in {path}")
    if not os.access(path, os.X_OK):
        sys.exit(f"{path} is not an executable")
    return os.path.abspath(path)


class Case:
    """One run: a folder to copy, the arguments, the standard input."""

    def __init__(self, name, folder, args, stdin=b"", old_cwd=None):
        self.name = name
        self.folder = folder
        self.args = args
        self.stdin = stdin
        self.old_cwd = old_cwd


def command_file_cases():
    cases = []
    roots = [os.path.join(ROOT, "examples"), os.path.join(ROOT, "tests", "data", "reference")]
    for dirpath, _, files in os.walk(os.path.join(ROOT, "tests")):
        if "cases" in os.path.relpath(dirpath, ROOT).split(os.sep):
            roots.append(dirpath)
    seen = set()
    for folder in roots:
        if folder in seen or not os.path.isdir(folder):
            continue
        seen.add(folder)
        for f in sorted(os.listdir(folder)):
            if f.lower().endswith(".zav") and os.path.isfile(os.path.join(folder, f)):
                stem = f[:-4]
                cases.append(Case(os.path.relpath(os.path.join(folder, f), ROOT), folder,
                                  [f"IN={f}", f"OUT={stem}.out"]))
    return cases


def test_programs(build):
    progs = []
    for dirpath, _, files in os.walk(os.path.join(build, "tests", "engine")):
        if "CMakeFiles" in dirpath:
            continue
        for f in sorted(files):
            p = os.path.join(dirpath, f)
            if f.endswith("_test") and os.access(p, os.X_OK) and os.path.isfile(p):
                progs.append(p)
    return sorted(progs)


def record(build, corpus, jobs):
    """Runs the engine's test programs with ZAVCALC set to the recorder."""
    build, corpus = os.path.abspath(build), os.path.abspath(corpus)
    real = zavcalc_of(build)
    os.makedirs(corpus, exist_ok=True)
    recorder = os.path.join(corpus, "record_zavcalc.sh")
    with open(recorder, "w") as f:
        f.write(RECORDER)
    os.chmod(recorder, 0o755)
    env = dict(os.environ, ZAVCALC=recorder, ZAV_CORPUS=os.path.abspath(corpus), ZAV_REAL_ZAVCALC=real)

    def one(prog):
        r = subprocess.run([prog], cwd=os.path.dirname(prog), env=env, stdout=subprocess.PIPE,
                           stderr=subprocess.STDOUT, timeout=3600)
        return prog, r.returncode

    progs = test_programs(build)
    with concurrent.futures.ThreadPoolExecutor(jobs) as pool:
        for prog, rc in pool.map(one, progs):
            if rc != 0:
                print(f"note: {os.path.relpath(prog, build)} failed (status {rc}) while recording")
    print(f"recorded the zavcalc runs of {len(progs)} test programs in {corpus}")


def recorded_cases(corpus):
    cases, digests = [], set()
    for r in sorted(os.listdir(corpus)):
        rec = os.path.join(corpus, r)
        if not r.startswith("run.") or not os.path.isdir(os.path.join(rec, "dir")):
            continue
        with open(os.path.join(rec, "args"), "rb") as f:
            args = [a.decode() for a in f.read().split(b"\0")[:-1]]
        with open(os.path.join(rec, "stdin"), "rb") as f:
            stdin = f.read()
        with open(os.path.join(rec, "cwd")) as f:
            cwd = f.read().strip()
        h = hashlib.sha256()
        h.update(repr(args).encode() + b"\0" + stdin)
        for rel, data in sorted(tree(os.path.join(rec, "dir")).items()):
            h.update(rel.encode() + b"\0" + data)
        if h.digest() in digests:
            continue
        digests.add(h.digest())
        name = "recorded " + " ".join(os.path.basename(a) if "/" in a else a for a in args)
        cases.append(Case(f"{name} [{r}]", os.path.join(rec, "dir"), args, stdin, cwd))
    return cases


def tree(folder):
    """Every file under `folder`: relative path -> bytes (links as their target)."""
    out = {}
    for dirpath, _, files in os.walk(folder):
        for f in files:
            p = os.path.join(dirpath, f)
            rel = os.path.relpath(p, folder)
            if os.path.islink(p):
                out[rel] = b"-> " + os.readlink(p).encode()
            elif stat.S_ISREG(os.lstat(p).st_mode):
                with open(p, "rb") as fh:
                    out[rel] = fh.read()
    return out


def masked(data):
    return b"\n".join(b"<date or time line>" if TIME_LINE.search(line) else line
                      for line in data.split(b"\n"))


def program_env(exe, tmp):
    """The environment of one run: its own TMPDIR; the engine library beside
    a copied zavcalc found first."""
    env = dict(os.environ, TMPDIR=tmp)
    here = os.path.dirname(exe)
    if os.path.exists(os.path.join(here, "libzav_engine.so")):
        env["LD_LIBRARY_PATH"] = here + (":" + env["LD_LIBRARY_PATH"] if env.get("LD_LIBRARY_PATH") else "")
    return env


def special_files(folder, names):
    """The names of a recorded folder that copytree cannot copy (a test's
    named pipe): left out of both runs' copies alike."""
    return [n for n in names
            if not stat.S_ISREG(os.lstat(os.path.join(folder, n)).st_mode)
            and not stat.S_ISDIR(os.lstat(os.path.join(folder, n)).st_mode)
            and not stat.S_ISLNK(os.lstat(os.path.join(folder, n)).st_mode)]


def run_case(exe, case, work, keep_to):
    """Runs `case` in `work` (always the same path); moves the result to keep_to."""
    if os.path.exists(work):
        shutil.rmtree(work)
    shutil.copytree(case.folder, work, symlinks=True, ignore=special_files)
    tmp = work + ".tmp"
    shutil.rmtree(tmp, ignore_errors=True)
    os.makedirs(tmp)
    args = [a.replace(case.old_cwd, work) if case.old_cwd else a for a in case.args]
    try:
        r = subprocess.run([exe] + args, cwd=work, input=case.stdin, stdout=subprocess.PIPE,
                           stderr=subprocess.PIPE, env=program_env(exe, tmp), timeout=RUN_TIMEOUT)
        result = {"<exit status>": str(r.returncode).encode(), "<standard output>": r.stdout,
                  "<standard error>": r.stderr}
    except subprocess.TimeoutExpired:
        result = {"<exit status>": b"timed out"}
    result.update(tree(work))
    if keep_to:
        shutil.rmtree(keep_to, ignore_errors=True)
        shutil.move(work, keep_to)
    shutil.rmtree(work, ignore_errors=True)
    shutil.rmtree(tmp, ignore_errors=True)
    return result


def first_difference(a, b):
    la, lb = a.split(b"\n"), b.split(b"\n")
    for i, (x, y) in enumerate(zip(la, lb)):
        if x != y:
            return f"line {i + 1}:\n      old: {x[:160]!r}\n      new: {y[:160]!r}"
    return f"old has {len(la)} lines, new {len(lb)}"


def compare(case, old, new, scratch, keep, index):
    work = os.path.join(scratch, f"w{index}")
    slot = f"{index:04d}"
    ro = run_case(old, case, work, keep and os.path.join(keep, "old", slot))
    rn = run_case(new, case, work, keep and os.path.join(keep, "new", slot))
    diffs = []
    for name in sorted(set(ro) | set(rn)):
        if name not in rn:
            diffs.append(f"  {name}: written by old only")
        elif name not in ro:
            diffs.append(f"  {name}: written by new only")
        else:
            a, b = masked(ro[name]), masked(rn[name])
            if a != b:
                diffs.append(f"  {name}: differs at {first_difference(a, b)}")
    return case, diffs


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("old")
    ap.add_argument("new")
    ap.add_argument("--tests", metavar="BUILD", help="record the zavcalc runs of BUILD's engine tests")
    ap.add_argument("--corpus", metavar="DIR", help="keep (or reuse) the recorded runs in DIR")
    ap.add_argument("--keep", metavar="DIR", help="keep both builds' outputs in DIR/old, DIR/new")
    ap.add_argument("-j", type=int, default=3, help="runs at once (default 3)")
    a = ap.parse_args()
    old, new = zavcalc_of(a.old), zavcalc_of(a.new)

    scratch = tempfile.mkdtemp(prefix="zav_compare_")
    try:
        cases = command_file_cases()
        corpus = a.corpus
        if a.tests:
            corpus = corpus or os.path.join(scratch, "corpus")
            record(a.tests, corpus, a.j)
        if corpus:
            cases += recorded_cases(corpus)
        failed = 0
        with concurrent.futures.ThreadPoolExecutor(a.j) as pool:
            futures = [pool.submit(compare, c, old, new, scratch, a.keep, i) for i, c in enumerate(cases)]
            for fut in futures:
                case, diffs = fut.result()
                if diffs:
                    failed += 1
                    print(f"DIFFERENT: {case.name}")
                    print("\n".join(diffs))
        print(f"{len(cases)} command files compared: "
              f"{len(cases) - failed} identical, {failed} different")
        return 1 if failed else 0
    finally:
        shutil.rmtree(scratch, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
