"""Times lingmine.mine on a DataFrame against the command line, and
lingmine.dask.mine on a local cluster against lingmine.mine.

    python_bench.py BUILD_DIR DATA_1M_X_8 DATA_4M_X_8 [RUNS]

Prints one line per figure; run by bench/python_bench.sh."""

import os
import resource
import subprocess
import sys
import time

build, small, large = sys.argv[1:4]
runs = int(sys.argv[4]) if len(sys.argv) > 4 else 2
sys.path.insert(0, os.path.join(build, "python"))

import pandas as pd  # noqa: E402

import lingmine  # noqa: E402
import lingmine.dask  # noqa: E402


def rss_mb():
    with open("/proc/self/status") as status:
        for line in status:
            if line.startswith("VmRSS:"):
                return int(line.split()[1]) / 1024
    return 0.0


def best(f):
    times = []
    for _ in range(runs):
        start = time.perf_counter()
        value = f()
        times.append(time.perf_counter() - start)
    return min(times), value


def cli_seconds(path):
    times = []
    for _ in range(runs):
        start = time.perf_counter()
        subprocess.run([os.path.join(build, "lingmine"), path, "--quiet"], check=True,
                       stdout=subprocess.DEVNULL)
        times.append(time.perf_counter() - start)
    return min(times)


def parse_seconds(path):
    out = subprocess.run([os.path.join(build, "bench", "parse_only"), path], check=True,
                         capture_output=True, text=True).stdout
    return float(out.split()[0])


def read(path):
    return pd.read_csv(path, sep=r"\s+", comment="#", dtype="float64")


var_small = os.path.splitext(small)[0] + ".var"
frame = read(small)
frame_mb = frame.memory_usage(index=False).sum() / 2**20
cli = cli_seconds(small)
parse = min(parse_seconds(small) for _ in range(runs))
before = rss_mb()
py, result = best(lambda: lingmine.mine(frame, var_small))
peak = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss / 1024
assert result.report == subprocess.run(
    [os.path.join(build, "lingmine"), small, "--quiet"], capture_output=True,
    text=True).stdout, "report differs from the command line"
print(f"1M x 8: command line {cli:.2f} s, parse-only {parse:.2f} s, "
      f"command line minus parse {cli - parse:.2f} s; lingmine.mine(DataFrame) {py:.2f} s, "
      f"ratio {py / (cli - parse):.2f}")
print(f"1M x 8: DataFrame {frame_mb:.0f} MB; resident before the run {before:.0f} MB, peak "
      f"{peak:.0f} MB: {peak - before:.0f} MB above it, {(peak - before) / frame_mb:.2f} x the "
      "DataFrame")
del frame, result

import dask.dataframe as dd  # noqa: E402
from distributed import Client, LocalCluster, wait  # noqa: E402

var_large = os.path.splitext(large)[0] + ".var"
big = read(large)
local, expected = best(lambda: lingmine.mine(big, var_large))
cluster = LocalCluster(n_workers=2, threads_per_worker=1, processes=True,
                       dashboard_address=None)
client = Client(cluster)
ddf = client.persist(dd.from_pandas(big, npartitions=8))
wait(ddf)
del big
distributed_time, got = best(lambda: lingmine.dask.mine(ddf, var_large))
assert got.report == expected.report, "the cluster's report differs"
# What the cluster's time is made of: the pass for the columns' ranges,
# then the partitions' labelling and counting with the merges.
import dask  # noqa: E402

start = time.perf_counter()
dask.compute(ddf.min(), ddf.max())
ranges = time.perf_counter() - start
print(f"4M x 8, 8 partitions, LocalCluster 2 processes: lingmine.dask.mine {distributed_time:.2f}"
      f" s, lingmine.mine {local:.2f} s, ratio {distributed_time / local:.2f}; of it the "
      f"columns' ranges {ranges:.2f} s, the counting on the workers with the merges and the "
      f"quantifiers {distributed_time - ranges:.2f} s")
client.close()
cluster.close()
