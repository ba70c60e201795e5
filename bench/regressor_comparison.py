#!/usr/bin/python3
"""Tuned rule bases against standard regressors, on the folds `lingmine tune` deals.

For every table: `lingmine tune` (linguistic, and F-transform when the table
has an F-transform variable file) gives the best setting's CV RMSE; the
tune_folds helper writes each fold's training and test records as ARFF, and
Weka's LinearRegression, M5P, REPTree, IBk (K=5) and ZeroR (the mean) learn on
each training part and are scored on its test part; their test errors are
pooled over the folds as tune pools its own.

Tables: the bundled cars and Seattle weather, and the numeric sample tables
Weka's Debian package ships (cpu; iris's petal width; glass's refractive
index), when present. Nothing is downloaded.

  bench/regressor_comparison.py --lingmine build/lingmine \\
      --tune-folds build/bench/tune_folds [--folds 10] [--seed 1] [--work DIR]

Prints a Markdown table: RMSE per learner, Lingmine's share of covered
records, and the ratio of Lingmine's RMSE to the best regressor's.
"""

import argparse
import math
import os
import re
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
EXAMPLES = os.path.join(HERE, "..", "examples")
WEKA_EXAMPLES = "/usr/share/doc/weka/examples"
WEKA_JAR = "/usr/share/java/weka.jar"

REGRESSORS = [
    ("Mean (ZeroR)", ["weka.classifiers.rules.ZeroR"]),
    ("Linear regression", ["weka.classifiers.functions.LinearRegression"]),
    ("M5P", ["weka.classifiers.trees.M5P"]),
    ("REPTree", ["weka.classifiers.trees.REPTree"]),
    ("IBk, K=5", ["weka.classifiers.lazy.IBk", "-K", "5"]),
]


def read_var(path):
    """(name, role) per line of a variable file."""
    roles = []
    with open(path) as f:
        for line in f:
            parts = line.split(":")
            if len(parts) >= 3:
                roles.append((parts[0].strip(), int(parts[1])))
    return roles


def read_arff(path):
    """Names of the numeric attributes and the rows of their values (None for ?)."""
    names, kinds, rows = [], [], []
    in_data = False
    with open(path) as f:
        for line in f:
            line = line.strip()
            if not line or line.startswith("%"):
                continue
            if in_data:
                fields = [x.strip() for x in line.split(",")]
                rows.append([None if fields[i] == "?" else float(fields[i])
                             for i, kind in enumerate(kinds) if kind])
                continue
            low = line.lower()
            if low.startswith("@attribute"):
                m = re.match(r"@attribute\s+('[^']*'|\S+)\s+(.*)", line, re.I)
                name = m.group(1).strip("'")
                numeric = m.group(2).strip().lower() in ("numeric", "real", "integer")
                kinds.append(numeric)
                if numeric:
                    names.append(name)
            elif low.startswith("@data"):
                in_data = True
    return names, rows


def arff_table(work, name, arff, inputs, target):
    """A .dat file and linguistic and F-transform variable files for an ARFF table."""
    names, rows = read_arff(arff)
    columns = [names.index(c) for c in inputs + [target]]
    dat = os.path.join(work, name + ".dat")
    with open(dat, "w") as f:
        f.write("# %s (Weka's sample %s)\n" % (name, os.path.basename(arff)))
        f.write(" ".join(inputs + [target]) + "\n")
        for row in rows:
            f.write(" ".join("%.9g" % row[c] for c in columns) + "\n")
    ranges = []
    for c in columns:
        values = [row[c] for row in rows if row[c] is not None]
        ranges.append((min(values), max(values)))
    nodes = 4 if len(inputs) <= 4 else 3
    var = os.path.join(work, name + ".var")
    ftvar = os.path.join(work, name + "-ft.var")
    with open(var, "w") as f, open(ftvar, "w") as g:
        for i, column in enumerate(inputs + [target]):
            last = i == len(inputs)
            low, high = ranges[i]
            f.write("%s: %d: [%.9g, %.9g]\n" % (column, 2 if last else 1, low, high))
            g.write("%s: %d: [%.9g, %.9g]\n" % (column, -1 if last else nodes, low, high))
    return dat, var, ftvar


def tables(work):
    found = [("cars", os.path.join(EXAMPLES, "cars.dat"), os.path.join(EXAMPLES, "cars.var"),
              os.path.join(EXAMPLES, "cars-ft.var")),
             ("seattle", os.path.join(EXAMPLES, "seattle.dat"),
              os.path.join(EXAMPLES, "seattle.var"), os.path.join(EXAMPLES, "seattle-ft.var"))]
    samples = [
        ("cpu", "cpu.arff", ["MYCT", "MMIN", "MMAX", "CACH", "CHMIN", "CHMAX"], "class"),
        ("iris", "iris.arff", ["sepallength", "sepalwidth", "petallength"], "petalwidth"),
        ("glass", "glass.arff", ["Na", "Mg", "Al", "Si", "K", "Ca", "Ba", "Fe"], "RI"),
    ]
    for name, arff, inputs, target in samples:
        path = os.path.join(WEKA_EXAMPLES, arff)
        if os.path.exists(path):
            found.append((name,) + arff_table(work, name, path, inputs, target))
    return found


def tune(lingmine, dat, var, method, folds, seed, extra):
    """(best RMSE, coverage in %, mean RMSE, best setting) of `lingmine tune`."""
    out = subprocess.run([lingmine, "tune", dat, var, "--method", method, "--folds", str(folds),
                          "--seed", str(seed), "--no-time", "--quiet", "--top", "1"] + extra,
                         capture_output=True, text=True)
    mean = re.search(r"Mean of the training folds: RMSE ([0-9.]+)", out.stdout)
    row = re.search(r"^\s+1\s+([0-9.]+)\s+[0-9.]+\s+([0-9.]+) %\s+\d+\s+[0-9.]+\s+(.*)$",
                    out.stdout, re.M)
    if mean is None or row is None:
        sys.stderr.write("tune %s %s: no result\n%s%s" % (dat, method, out.stdout, out.stderr))
        return None
    return float(row.group(1)), float(row.group(2)), float(mean.group(1)), row.group(3)


def weka_rmse(options, train, test):
    """(RMSE, records) of a learner trained on train, scored on test."""
    out = subprocess.run(["java", "-cp", WEKA_JAR] + options + ["-t", train, "-T", test, "-o"],
                         capture_output=True, text=True, check=True).stdout
    part = out[out.index("=== Error on test data ==="):]
    rmse = float(re.search(r"Root mean squared error\s+([0-9.]+)", part).group(1))
    count = int(re.search(r"Total Number of Instances\s+(\d+)", part).group(1))
    return rmse, count


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--lingmine", required=True)
    parser.add_argument("--tune-folds", required=True)
    parser.add_argument("--folds", type=int, default=10)
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--work", help="folder for the fold files (default: a temporary one)")
    parser.add_argument("--only", help="comma-separated table names")
    parser.add_argument("--tune-args", default="",
                        help="more options for the linguistic tuning (a wider grid)")
    args = parser.parse_args()
    work = args.work or tempfile.mkdtemp(prefix="regressor-comparison-")
    os.makedirs(work, exist_ok=True)

    header = ["Table (predicted)"] + [name for name, _ in REGRESSORS] + [
        "Lingmine, linguistic", "Lingmine, F-transform"]
    print("| " + " | ".join(header) + " |")
    print("|" + "---|" * len(header))
    for name, dat, var, ftvar in tables(work):
        if args.only and name not in args.only.split(","):
            continue
        roles = read_var(var)
        inputs = [n for n, role in roles if role == 1]
        target = [n for n, role in roles if role == 2][0]
        folder = os.path.join(work, name)
        os.makedirs(folder, exist_ok=True)
        subprocess.run([args.tune_folds, dat, str(args.folds), str(args.seed), folder] + inputs +
                       [target], check=True)
        scores = []
        for _, options in REGRESSORS:
            squared, count = 0.0, 0
            for k in range(1, args.folds + 1):
                rmse, n = weka_rmse(options, os.path.join(folder, "train%d.arff" % k),
                                    os.path.join(folder, "test%d.arff" % k))
                squared += rmse * rmse * n
                count += n
            scores.append(math.sqrt(squared / count))
        best = min(scores[1:])
        cells = ["%s, %d (%s)" % (name, count, target)]
        cells += [("**%.4g**" if s == best else "%.4g") % s for s in scores]
        for method, path in (("linguistic", var), ("ftransform", ftvar)):
            extra = args.tune_args.split() if method == "linguistic" else []
            result = tune(args.lingmine, dat, path, method, args.folds, args.seed, extra)
            if result is None:
                cells.append("-")
                continue
            rmse, covered, _, setting = result
            cells.append("%.4g (%.1f %%), %.2f×" % (rmse, covered, rmse / best))
            sys.stderr.write("%s %s: %s\n" % (name, method, setting))
        print("| " + " | ".join(cells) + " |")
        sys.stdout.flush()


if __name__ == "__main__":
    main()
