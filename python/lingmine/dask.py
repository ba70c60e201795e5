"""Linguistic mining of a Dask DataFrame: the counting runs on the cluster.

The labelling of each column (its label's interval bounds) is made once on
the client; each partition is labelled and counted on its worker into packed
counts (three arrays: the records' label numbers packed into 64-bit keys in
ascending order, each key's count and first record); the sorted counts merge
in a tree; the quantifiers run on the merged
table on the client. The rules, counts and report lines are those of
``lingmine.mine`` on the same rows, for any number of partitions. The
records' rule bases beside the data are not written in this mode.
"""

from __future__ import annotations

import os
import tempfile
from typing import Any, Optional

import numpy as np

from . import MiningResult, ProgressCallback, Variables, _check_names, _float64, _lingmine
from . import _params, _raise_at_check, _RANGE_CODES

__all__ = ["mine"]

# First records travel as (partition << _SHIFT) | index within the partition
# until the partitions' sizes are known.
_SHIFT = 40


def _extent(arrays):
    """Each column's least and greatest value, missing values aside (+inf and
    -inf for a column without a value)."""
    return (np.array([np.fmin.reduce(a, initial=np.inf) for a in arrays]),
            np.array([np.fmax.reduce(a, initial=-np.inf) for a in arrays]))


def _count_partition(frame, columns, labellings, number, ranged):
    """One partition's packed counts, missing values per column, records left
    out and records; with ``ranged`` (column names) the extent of those
    columns too, found in the same pass over the partition."""
    arrays = [_float64(frame[n]) for n in columns]
    counts, missing, left_out = _lingmine.count_packed(arrays, labellings, number << _SHIFT)
    extent = _extent([_float64(frame[n]) for n in ranged]) if ranged else None
    return counts, np.asarray(missing, dtype=np.int64), int(left_out), len(frame), extent


def _merge(parts):
    """Partition results merged: the counts, and the figures added."""
    extents = [p[4] for p in parts]
    extent = None
    if all(e is not None for e in extents):
        extent = (np.fmin.reduce([e[0] for e in extents]), np.fmax.reduce([e[1] for e in extents]))
    return (_lingmine.merge_packed([p[0] for p in parts]), sum(p[1] for p in parts),
            sum(p[2] for p in parts), sum(p[3] for p in parts), extent)


def _kept(part):
    return part[3] - part[2]


def _tree(items, fan_in):
    import dask

    level = list(items)
    while len(level) > 1:
        level = [dask.delayed(_merge)(level[i:i + fan_in]) for i in range(0, len(level), fan_in)]
    return level[0]


def mine(ddf: Any, variables: Variables = None, *, quantifier: str = "implicational",
         range: str = "all", r: Any = None, gamma: Any = None, max_length: Any = None,
         method: Optional[str] = None, progress: Optional[ProgressCallback] = None,
         fan_in: int = 8, check: bool = True) -> MiningResult:
    """Mines a Dask DataFrame with the counting on the cluster (the current
    Dask scheduler or client).

    Arguments are those of ``lingmine.mine`` (the Linguistic method only).
    ``variables`` gives the contexts and roles (a path or a mapping); without
    it the contexts are the columns' minimum and maximum, computed on the
    cluster, with the command line's default roles. ``fan_in`` tables merge
    at a time.

    Use it when the table is already a Dask DataFrame or does not fit one
    machine's memory; for a table that fits, ``lingmine.mine`` is faster.
    """
    import dask
    import pandas as pd

    if method not in (None, "linguistic"):
        raise ValueError("only the linguistic method counts on a cluster")
    names, labels = [], []
    for name in ddf.columns:
        dtype = ddf.dtypes[name]
        if pd.api.types.is_bool_dtype(dtype) or not pd.api.types.is_numeric_dtype(dtype):
            import warnings

            warnings.warn(f'Column "{name}" holds text; left out.', stacklevel=2)
            continue
        names.append(str(name))
        labels.append(name)
    _check_names(names)

    with tempfile.TemporaryDirectory(prefix="lingmine-") as folder:
        if isinstance(variables, (str, os.PathLike)):
            var_path = os.fspath(variables)
        elif variables is not None:
            from . import _variable_file

            var_path = _variable_file(variables, names, [], folder)
        # Where the variable file gives every context, the columns' ranges
        # only go into the report: the partitions find them while they are
        # counted. Otherwise a first pass over the data finds them.
        given = None if variables is None else _lingmine.variable_contexts(var_path, names)
        if given is None:
            numeric = ddf if len(labels) == len(ddf.columns) else ddf[labels]
            minimum, maximum = dask.compute(numeric.min(), numeric.max())
            minimum = [np.float32(minimum[n]) for n in labels]
            maximum = [np.float32(maximum[n]) for n in labels]
        else:
            minimum = maximum = [np.float32(np.nan)] * len(names)
        if variables is None:
            var_path = os.path.join(folder, "variables.var")
            _lingmine.write_variable_file(var_path, names, minimum, maximum)
        params = _params("linguistic", quantifier, range, r, gamma, max_length, "quadratic",
                         None, "", var_path)
        range_code = _RANGE_CODES[range]
        partitions = ddf.to_delayed()
        ranged = labels if given is not None else None

        def count(low, high, roles):
            used = [i for i, role in enumerate(roles) if role in (1, 2)]
            ants = [i for i in used if roles[i] == 1]
            sucs = [i for i in used if roles[i] == 2]
            order = ants + sucs
            labellings = _lingmine.labellings(names, low, high, order, range_code)
            if labellings is None:
                return None, []
            parts = [dask.delayed(_count_partition)(p, [labels[i] for i in order], labellings, k,
                                                    ranged)
                     for k, p in enumerate(partitions)]
            merged, kept = dask.compute(_tree(parts, max(2, fan_in)),
                                        [dask.delayed(_kept)(p) for p in parts])
            table, missing, left_out, records, extent = merged
            ranges = None
            if extent is not None:
                # As the local run finds them: over every record, in single
                # precision; a column without a value has none.
                ranges = tuple([float(np.float32(v)) if np.isfinite(v) else float("nan")
                                for v in ends] for ends in extent)
            # Each partition's records follow those kept before it.
            offsets = np.concatenate([[0], np.cumsum(kept)[:-1]]).astype(np.int64)
            keys, counts, firsts = table
            firsts = offsets[firsts >> _SHIFT] + (firsts & ((1 << _SHIFT) - 1))
            lines = []
            if left_out:
                # As a CSV table's run says it, columns in the table's order.
                missing_of = dict(zip(order, missing.tolist()))
                per_column = ", ".join(f"{names[i]}: {missing_of[i]}" for i in used
                                       if missing_of[i])
                lines.append(f"Records left out for missing values: {left_out} of {records} "
                             f"({per_column}).")
                if left_out == records:
                    lines.append("No record has a value in every column of the run.")
                    return None, lines
            texts = [labelling[0] for labelling in labellings]
            return (keys, counts, firsts, texts, records - left_out), lines, ranges

        outcome = _lingmine.run(params, names, [], minimum, maximum, count, progress)
        if check:
            _raise_at_check(outcome)
        return MiningResult(outcome, "", var_path if isinstance(variables, (str, os.PathLike))
                            else "")
