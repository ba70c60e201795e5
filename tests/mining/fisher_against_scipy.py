"""Checks lingmine's p-values against scipy's Fisher's exact test.

Every rule of the cars table, and of a generated table of 300,000 records,
is exported with --correction none --alpha 1 (so nothing is filtered); each
p_value must match scipy.stats.fisher_exact(alternative='greater') to 1e-9
relative. The Holm and Benjamini-Hochberg columns are checked against a
plain computation from the exported p-values and the m of the report.
"""

import csv
import os
import re
import shutil
import subprocess
import sys

import numpy as np
from scipy.stats import fisher_exact


def run(lingmine, data, extra, export):
    args = [lingmine, data, "--quiet", "--export", export] + extra
    done = subprocess.run(args, capture_output=True, text=True)
    if done.returncode != 0:
        sys.exit("lingmine failed: %s\n%s" % (" ".join(args), done.stderr))
    return done.stdout, list(csv.DictReader(open(export, newline="")))


def close(ours, ref):
    if ref == 0.0:
        return ours < 1e-300
    return abs(ours - ref) <= 1e-9 * ref


def check_fisher(name, rows):
    if not rows:
        sys.exit("%s: no rules" % name)
    for row in rows:
        a, b, c, d = (int(row[k]) for k in "abcd")
        ref = fisher_exact([[a, b], [c, d]], alternative="greater")[1]
        ours = float(row["p_value"])
        if not close(ours, ref):
            sys.exit("%s: rule %s (a=%d b=%d c=%d d=%d): p=%r, scipy %r"
                     % (name, row["number"], a, b, c, d, ours, ref))
        if row["p_adjusted"] != row["p_value"]:
            sys.exit("%s: rule %s: no correction, yet p_adjusted differs" % (name, row["number"]))
    print("%s: %d rules agree with scipy" % (name, len(rows)))


def adjusted(p, m, kind):
    order = sorted(range(len(p)), key=lambda i: p[i])
    out = [0.0] * len(p)
    if kind == "holm":
        running = 0.0
        for j, i in enumerate(order):
            running = max(running, min(1.0, (m - j) * p[i]))
            out[i] = running
    else:
        running = 1.0
        for j in reversed(range(len(order))):
            i = order[j]
            running = min(running, m * p[i] / (j + 1))
            out[i] = running
    return out


def check_correction(name, lingmine, data, extra, work):
    for kind in ("holm", "fdr"):
        report, rows = run(lingmine, data, extra + ["--correction", kind, "--alpha", "1"],
                           os.path.join(work, "%s-%s.csv" % (name, kind)))
        m = int(re.search(r"hypotheses m=(\d+)\.", report).group(1))
        p = [float(r["p_value"]) for r in rows]
        ref = adjusted(p, m, kind)
        for row, expected in zip(rows, ref):
            if abs(float(row["p_adjusted"]) - expected) > 1e-12 * max(expected, 1e-300):
                sys.exit("%s %s: rule %s: adjusted %s, expected %r"
                         % (name, kind, row["number"], row["p_adjusted"], expected))
        print("%s: %s adjustment over m=%d agrees" % (name, kind, m))


def write_large(path, records):
    # Three antecedents, one of them driving the succedent; the rest noise.
    rng = np.random.default_rng(7)
    x = rng.normal(size=(records, 3))
    y = 0.6 * x[:, 0] + 0.8 * rng.normal(size=records)
    with open(path, "w") as f:
        f.write("x1 x2 x3 y\n")
        for row in np.column_stack([x, y]):
            f.write("%.4f %.4f %.4f %.4f\n" % tuple(row))


def main():
    lingmine, work, source = sys.argv[1:4]
    os.makedirs(work, exist_ok=True)
    # The run writes rule bases beside its data: work on copies.
    cars = os.path.join(work, "cars.dat")
    for ext in (".dat", ".var"):
        shutil.copyfile(os.path.splitext(source)[0] + ext, os.path.join(work, "cars" + ext))
    extra = ["--max-length", "2"]
    _, rows = run(lingmine, cars, extra + ["--correction", "none", "--alpha", "1"],
                  os.path.join(work, "cars.csv"))
    check_fisher("cars", rows)
    check_correction("cars", lingmine, cars, extra, work)

    large = os.path.join(work, "large.dat")
    write_large(large, 300000)
    var = os.path.join(work, "large.var")
    if os.path.exists(var):
        os.remove(var)
    _, rows = run(lingmine, large,
                  extra + ["--range", "mlve", "-r", "0.001", "--correction", "none", "--alpha", "1"],
                  os.path.join(work, "large.csv"))
    if max(int(r["a"]) + int(r["b"]) + int(r["c"]) + int(r["d"]) for r in rows) < 300000:
        sys.exit("large: the tables do not cover every record")
    check_fisher("large", rows)


main()
