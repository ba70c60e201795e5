"""Planted-rule study: how many reported rules are built from noise alone.

Each generated table has a few driver columns that shape the succedent and
many pure-noise columns. Lingmine mines it with the quantifier alone, with
raw p-values at alpha (--correction none), with Benjamini-Hochberg (fdr) and
with Holm. A rule is a noise rule when every antecedent it names is a noise
column. Prints one line per seed and the averages; with --check, fails unless
the fdr share of noise rules stays at or below alpha on average, Holm reports
noise rules in at most one seed in five, and the uncorrected runs report many.

usage: planted_rules.py LINGMINE WORKDIR [--records N] [--noise K] [--seeds S]
       [--drivers D] [--check]
"""

import argparse
import csv
import os
import subprocess
import sys

import numpy as np

ALPHA = 0.05


def write_table(path, records, drivers, noise, seed):
    rng = np.random.default_rng(seed)
    x = rng.normal(size=(records, drivers + noise))
    y = x[:, :drivers].sum(axis=1) / np.sqrt(drivers) + 0.7 * rng.normal(size=records)
    names = ["d%d" % (i + 1) for i in range(drivers)] + ["n%d" % (i + 1) for i in range(noise)]
    with open(path, "w") as f:
        f.write(" ".join(names + ["y"]) + "\n")
        fmt = " ".join(["%.3f"] * (drivers + noise + 1)) + "\n"
        for row in np.column_stack([x, y]):
            f.write(fmt % tuple(row))
    var = os.path.splitext(path)[0] + ".var"
    if os.path.exists(var):
        os.remove(var)
    return names


def mine(lingmine, data, names, extra, export):
    if os.path.exists(export):
        os.remove(export)
    args = [lingmine, data, "--quiet", "--max-length", "2", "--range", "atomic",
            "--export", export] + extra
    done = subprocess.run(args, capture_output=True, text=True)
    if done.returncode != 0:
        sys.exit("lingmine failed: %s\n%s" % (" ".join(args), done.stderr))
    if not os.path.exists(export):  # nothing found
        return 0, 0
    total = noise = 0
    for row in csv.DictReader(open(export, newline="")):
        used = [n for n in names if row[n] not in ("", "ignor")]
        total += 1
        noise += all(n.startswith("n") for n in used)
    return total, noise


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("lingmine")
    parser.add_argument("work")
    parser.add_argument("--records", type=int, default=2000)
    parser.add_argument("--drivers", type=int, default=2)
    parser.add_argument("--noise", type=int, default=8)
    parser.add_argument("--seeds", type=int, default=5)
    parser.add_argument("--check", action="store_true")
    a = parser.parse_args()
    os.makedirs(a.work, exist_ok=True)

    runs = {
        "quantifier": [],
        "raw p": ["--correction", "none", "--alpha", str(ALPHA)],
        "fdr": ["--correction", "fdr", "--alpha", str(ALPHA)],
        "holm": ["--correction", "holm", "--alpha", str(ALPHA)],
    }
    results = {name: [] for name in runs}
    for seed in range(1, a.seeds + 1):
        data = os.path.join(a.work, "planted-%d.dat" % seed)
        names = write_table(data, a.records, a.drivers, a.noise, seed)
        cells = []
        for name, extra in runs.items():
            total, noise = mine(a.lingmine, data, names, extra,
                                os.path.join(a.work, "planted-%d.csv" % seed))
            results[name].append((total, noise))
            cells.append("%s %d/%d" % (name, noise, total))
        print("seed %d: noise rules/reported: %s" % (seed, ", ".join(cells)))

    def share(total, noise):
        return noise / total if total else 0.0

    for name, rows in results.items():
        print("%-10s mean reported %.1f, mean noise rules %.2f, mean noise share %.4f, "
              "seeds with a noise rule %d of %d"
              % (name, np.mean([t for t, _ in rows]), np.mean([n for _, n in rows]),
                 np.mean([share(t, n) for t, n in rows]), sum(n > 0 for _, n in rows), len(rows)))
    if not a.check:
        return
    fdr = np.mean([share(t, n) for t, n in results["fdr"]])
    holm_seeds = sum(n > 0 for _, n in results["holm"])
    raw = np.mean([n for _, n in results["raw p"]])
    quantifier = np.mean([n for _, n in results["quantifier"]])
    found = np.mean([t for t, _ in results["fdr"]])
    problems = []
    if fdr > ALPHA:
        problems.append("fdr: mean noise share %.4f above %.2f" % (fdr, ALPHA))
    if holm_seeds * 5 > a.seeds:
        problems.append("holm: noise rules in %d of %d seeds" % (holm_seeds, a.seeds))
    if raw < 3 or quantifier < 10 * max(raw, 1):
        problems.append("uncorrected runs report few noise rules (%.1f, %.1f)" % (raw, quantifier))
    if found < 1:
        problems.append("fdr found no planted rule")
    if problems:
        sys.exit("; ".join(problems))


main()
