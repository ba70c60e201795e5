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


def status_mb(field):
    with open("/proc/self/status") as status:
        for line in status:
            if line.startswith(field + ":"):
                return int(line.split()[1]) / 1024
    return 0.0


def rss_mb():
    return status_mb("VmRSS")


def reset_peak():
    """Starts the peak resident size (VmHWM) afresh from the current size."""
    with open("/proc/self/clear_refs", "w") as refs:
        refs.write("5")


def peak_mb():
    return status_mb("VmHWM")


def least_cpu(times):
    """The (wall, processor) pair of the run of least processor time: on a
    loaded machine wall times say more about the other processes."""
    return min(times, key=lambda t: t[1])


least_user = {}  # the least user time of each kind of run, by its name


def best(f, name=None):
    """The wall and processor time (user + system, every thread of this
    process) of the run of least processor time, and the last value."""
    times = []
    for _ in range(runs):
        start, cpu = time.perf_counter(), time.process_time()
        user = resource.getrusage(resource.RUSAGE_SELF).ru_utime
        value = f()
        times.append((time.perf_counter() - start, time.process_time() - cpu))
        user = resource.getrusage(resource.RUSAGE_SELF).ru_utime - user
        least_user[name] = min(least_user.get(name, user), user)
    return least_cpu(times) + (value,)


def children_cpu():
    usage = resource.getrusage(resource.RUSAGE_CHILDREN)
    return usage.ru_utime + usage.ru_stime


def child(command, name=None):
    """Wall and processor time of a command, the run of least processor time,
    and its standard output."""
    times = []
    for _ in range(runs):
        start, cpu = time.perf_counter(), children_cpu()
        user = resource.getrusage(resource.RUSAGE_CHILDREN).ru_utime
        out = subprocess.run(command, check=True, capture_output=True, text=True).stdout
        times.append((time.perf_counter() - start, children_cpu() - cpu))
        user = resource.getrusage(resource.RUSAGE_CHILDREN).ru_utime - user
        least_user[name] = min(least_user.get(name, user), user)
    return least_cpu(times) + (out,)


def read(path):
    return pd.read_csv(path, sep=r"\s+", comment="#", dtype="float64")


def main():
    var_small = os.path.splitext(small)[0] + ".var"
    frame = read(small)
    frame_mb = frame.memory_usage(index=False).sum() / 2**20
    cli, cli_cpu, cli_report = child([os.path.join(build, "lingmine"), small, "--quiet"], "cli")
    parse, parse_cpu, _ = child([os.path.join(build, "bench", "parse_only"), small], "parse")
    file_py, file_cpu, _ = best(lambda: lingmine.mine(small, var_small))
    before = rss_mb()
    reset_peak()
    py, py_cpu, result = best(lambda: lingmine.mine(frame, var_small), "frame")
    peak = peak_mb()
    assert result.report == cli_report, "report differs from the command line"
    # The rules DataFrame is built on first access to .rules, as a result's
    # costly parts are in such APIs: the figure with that access too.
    _, rules_cpu, _ = best(lambda: lingmine.mine(frame, var_small).rules)
    # parse_only is a plain one-core parse; the command line's own reading
    # can take less, so lingmine.mine(path) minus lingmine.mine(DataFrame)
    # is the nearer measure of what reading the file costs.
    print("load average (1, 5, 15 min) after the 1M x 8 runs: "
          + ", ".join(f"{x:.1f}" for x in os.getloadavg()))
    print(f"1M x 8 wall: command line {cli:.2f} s, parse-only {parse:.2f} s; "
          f"lingmine.mine(DataFrame) {py:.2f} s")
    print(f"1M x 8 processor: command line {cli_cpu:.2f} s, parse-only {parse_cpu:.2f} s, minus "
          f"parse {cli_cpu - parse_cpu:.2f} s; lingmine.mine(DataFrame) {py_cpu:.2f} s, "
          f"lingmine.mine(path) {file_cpu:.2f} s (wall {file_py:.2f} s); lingmine.mine(DataFrame) "
          f"with first access to .rules {rules_cpu:.2f} s")
    without_parse = cli_cpu - parse_cpu
    without_read = cli_cpu - (file_cpu - py_cpu)
    print("1M x 8 DataFrame ratio (processor): against the command line minus parse-only "
          + (f"{py_cpu / without_parse:.2f}" if without_parse > 0 else
             "undefined (parse-only takes as long as the whole command line)")
          + "; against the command line minus its reading (mine(path) - mine(DataFrame)) "
          + (f"{py_cpu / without_read:.2f}" if without_read > 0 else "undefined"))
    # parse_only's system time is mostly the faults of its buffer of the whole
    # file, which the command line's read a block at a time does not pay: the
    # same ratio in user time alone.
    user_without_parse = least_user["cli"] - least_user["parse"]
    print(f"1M x 8 user time: command line {least_user['cli']:.2f} s, parse-only "
          f"{least_user['parse']:.2f} s, lingmine.mine(DataFrame) {least_user['frame']:.2f} s; ratio "
          "against the command line minus parse-only "
          + (f"{least_user['frame'] / user_without_parse:.2f}" if user_without_parse > 0 else
             "undefined"))
    print(f"1M x 8: DataFrame {frame_mb:.0f} MB; resident before the run {before:.0f} MB, peak "
          f"{peak:.0f} MB: {peak - before:.0f} MB above it, {(peak - before) / frame_mb:.2f} x the "
          "DataFrame")

    # Zero copy: handing the float64 columns over allocates nothing the size of
    # a column (numpy reports its buffers to tracemalloc), and each column is a
    # view of the DataFrame's own block.
    import tracemalloc  # noqa: E402

    import numpy as np  # noqa: E402

    tracemalloc.start()
    names, arrays = lingmine._columns(frame)
    traced_peak = tracemalloc.get_traced_memory()[1]
    tracemalloc.stop()
    shared = sum(np.shares_memory(a, frame[n].to_numpy(copy=False)) for n, a in zip(names, arrays))
    print(f"1M x 8: handing over {len(arrays)} float64 columns allocated at most "
          f"{traced_peak / 2**20:.3f} MB (one column is {frame_mb / len(arrays):.1f} MB); "
          f"{shared} of {len(arrays)} share the DataFrame's memory")
    del names, arrays

    # The GIL is released during a run: a Python thread keeps running beside it.
    import threading  # noqa: E402


    def spin(seconds):
        count, end = 0, time.perf_counter() + seconds
        while time.perf_counter() < end:
            count += 1
        return count


    alone = spin(1.0)
    runner = threading.Thread(target=lambda: lingmine.mine(frame, var_small))
    start = time.perf_counter()
    runner.start()
    beside = 0
    while runner.is_alive():
        beside += spin(0.05)
    elapsed = time.perf_counter() - start
    runner.join()
    print(f"GIL: a Python loop ran {beside / elapsed:,.0f} steps/s during a run of {elapsed:.2f} s "
          f"({alone:,.0f} steps/s alone)")
    del frame, result

    import dask.dataframe as dd  # noqa: E402
    from distributed import Client, LocalCluster, get_task_stream, wait  # noqa: E402

    var_large = os.path.splitext(large)[0] + ".var"
    big = read(large)
    local, local_cpu, expected = best(lambda: lingmine.mine(big, var_large))
    cluster = LocalCluster(n_workers=2, threads_per_worker=1, processes=True,
                           dashboard_address=None)
    client = Client(cluster)
    ddf = client.persist(dd.from_pandas(big, npartitions=8))
    wait(ddf)
    del big


    def worker_cpu():
        return sum(client.run(lambda: sum(resource.getrusage(resource.RUSAGE_SELF)[:2])).values())


    workers_before = worker_cpu()
    with get_task_stream(client) as stream:
        distributed_time, distributed_cpu, got = best(lambda: lingmine.dask.mine(ddf, var_large))
    workers_cpu = (worker_cpu() - workers_before) / runs
    assert got.report == expected.report, "the cluster's report differs"
    # What the cluster's time is made of: the workers' time in each kind of
    # task (labelling and counting a partition, merging counts) and in moving
    # results between processes, per run.
    spent = {}
    for task in stream.data:
        key = task["key"] if isinstance(task["key"], str) else task["key"][0]
        kind = key.split("-", 1)[0].lstrip("_")
        for part in task["startstops"]:
            name = kind if part["action"] == "compute" else part["action"]
            spent[name] = spent.get(name, 0.0) + (part["stop"] - part["start"]) / runs
    print(f"4M x 8, 8 partitions, LocalCluster 2 processes: lingmine.dask.mine "
          f"{distributed_time:.2f} s, lingmine.mine {local:.2f} s, ratio "
          f"{distributed_time / local:.2f} (wall)")
    print(f"4M x 8 processor: lingmine.mine {local_cpu:.2f} s; lingmine.dask.mine client "
          f"{distributed_cpu:.2f} s + workers {workers_cpu:.2f} s per run, ratio "
          f"{(distributed_cpu + workers_cpu) / local_cpu:.2f}")
    parts = sorted(spent.items(), key=lambda item: -item[1])
    print("4M x 8 on the workers, per run (wall seconds summed over tasks): "
          + ", ".join(f"{name} {seconds:.2f} s" for name, seconds in parts)
          + f"; on the client: the run with the merged counts {distributed_cpu:.2f} s processor")
    client.close()
    cluster.close()


# The cluster's worker processes import this file again: only the main
# process measures.
if __name__ == "__main__":
    main()
