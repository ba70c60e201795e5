"""Linguistic association mining over pandas and NumPy data.

The engine of the ``lingmine`` command line, called in process: the same
options under the same names, the same defaults and checks, the same report
to the byte.

    >>> import pandas, lingmine
    >>> cars = pandas.read_csv("cars.csv")
    >>> result = lingmine.mine(cars, "cars.var", r=0.01, gamma=0.3)
    >>> print(result.report)
    >>> result.rules[result.rules.confidence > 0.8]

``lingmine.dask.mine`` counts a Dask DataFrame on a cluster and gives the
same result.
"""

from __future__ import annotations

import os
import tempfile
import warnings
from typing import Any, Callable, Mapping, Optional, Sequence, Tuple, Union

import numpy as np

from . import _lingmine

__all__ = ["mine", "predict", "describe", "MiningResult", "Prediction"]

_QUANTIFIERS = {"implicational": 0, "reduction": 1, "symmetrical": 2}
_RANGES = {"all": 0, "mlve": 1, "atomic": 2}
# The describing codes of the ranges (0 atomic only, 1 with ml and ve, 2 all).
_RANGE_CODES = {"all": 2, "mlve": 1, "atomic": 0}
_PARTITIONS = {"quadratic": 0, "triangular": 1}
_METHODS = ("linguistic", "ftransform")
_DELIMITERS = {",": ",", ";": ";", "tab": "\t", "\t": "\t"}

ProgressCallback = Callable[[str, int], None]
Variables = Union[str, os.PathLike, Mapping[str, Tuple[int, float, float]], None]


def _choice(option: str, value: str, allowed: Sequence[str]) -> str:
    if value not in allowed:
        raise ValueError(f"{option}: {value} not in {{{','.join(allowed)}}}")
    return value


def _text(value: Any) -> str:
    """A parameter as the command line reads it: the text given."""
    return value if isinstance(value, str) else repr(value) if isinstance(value, float) else str(value)


class MiningResult:
    """What one run gives.

    Attributes:
        report: the text the command line prints, line by line joined by
            newlines (its last line included).
        lines: the report as a list of lines.
        completed: whether the run reached its closing lines.
        hypotheses: the number of tested hypotheses (None when not completed).
        rules: a pandas DataFrame with the columns of the CSV export, plus
            one categorical column per variable holding its label (missing
            where the variable takes no part in the rule).
    """

    def __init__(self, outcome: Any, data_path: str, var_path: str):
        self._outcome = outcome
        self._data_path = data_path
        self._var_path = var_path
        self.lines: list = list(outcome.lines)
        self.report: str = "\n".join(self.lines) + "\n"
        self.completed: bool = outcome.completed
        self.warnings: list = list(outcome.warnings)
        self.hypotheses: Optional[int] = None
        prefix = "Number of tested hypotheses: "
        if self.completed and self.lines and self.lines[-1].startswith(prefix):
            self.hypotheses = int(self.lines[-1][len(prefix):])
        self._rules = None

    @property
    def rules(self):
        """The found associations as a DataFrame (empty when none)."""
        if self._rules is None:
            self._rules = _rules_frame(self._outcome)
        return self._rules

    @property
    def rule_texts(self) -> list:
        """Each found rule as the rule base writes it: "sm | ignor => bi"."""
        return list(self._outcome.rule_texts)

    def save(self, path: Union[str, os.PathLike]) -> None:
        """Saves the found associations as a rule base (the command line's -o)."""
        self._outcome.save(os.fspath(path), self._data_path, self._var_path)

    def export(self, path: Union[str, os.PathLike]) -> None:
        """Exports the found associations; .csv, .json or .fcl by the extension."""
        self._outcome.export(os.fspath(path))

    def predict(self, data: Any, variables: Variables = None, **options: Any) -> "Prediction":
        """Predicts with the found associations (see lingmine.predict)."""
        with tempfile.TemporaryDirectory(prefix="lingmine-") as folder:
            base = os.path.join(folder, "rules.rb")
            self.save(base)
            return predict(base, data, variables, **options)

    def __repr__(self) -> str:
        found = self.lines[-3] if self.completed and len(self.lines) >= 3 else "not completed"
        return f"<MiningResult: {found}>"


def _rules_frame(outcome: Any):
    import io

    import pandas as pd

    text = outcome.csv()
    if not text:
        return pd.DataFrame(columns=["number", "antecedent", "succedent"])
    frame = pd.read_csv(io.StringIO(text), keep_default_na=False, na_values=[])
    for column in ("antecedent", "succedent"):
        frame[column] = frame[column].astype("category")
    # Each variable's condition in words; a variable outside the rule's
    # condition is missing rather than the word "ignor".
    for name in outcome.variable_names:
        if name in frame.columns:
            frame[name] = pd.Categorical(frame[name].where(
                (frame[name] != "ignor") & (frame[name] != ""), None))
    return frame


def _params(method: Optional[str], quantifier: str, range: str, r: Any, gamma: Any,
            max_length: Any, partition: str, delimiter: Optional[str], data_path: str,
            var_path: str) -> dict:
    _choice("--quantifier", quantifier, list(_QUANTIFIERS))
    _choice("--range", range, list(_RANGES))
    _choice("--partition", partition, list(_PARTITIONS))
    if method is not None:
        _choice("--method", method, list(_METHODS))
    if delimiter is not None:
        _choice("--delimiter", delimiter, [",", ";", "tab", "\t"])
    if method is None:
        ftransform = _lingmine.detect_ftransform(var_path)
    else:
        ftransform = method == "ftransform"
    return {
        "data_path": data_path,
        "var_path": var_path,
        "ftransform": ftransform,
        "range_index": _RANGES[range],
        "quantifier_index": _QUANTIFIERS[quantifier],
        "cover_index": _PARTITIONS[partition],
        "r": _text(r) if r is not None else ("0.2" if ftransform else "0.005"),
        "gamma": _text(gamma) if gamma is not None else "0.2",
        "max_length": "" if max_length is None else _text(max_length),
        "delimiter": _DELIMITERS[delimiter] if delimiter is not None else "",
    }


def _float64(series: Any) -> np.ndarray:
    """A numeric pandas Series as float64 values, missing ones NaN; a float64
    column as it lies."""
    if series.dtype == np.float64:
        # Missing values are NaN already; asking for na_value would make
        # pandas copy the column.
        return series.to_numpy(copy=False)
    return series.to_numpy(dtype=np.float64, na_value=np.nan)


def _columns(data: Any, names: Optional[Sequence[str]] = None):
    """Names and float64 columns of a DataFrame or a 2-D array; float64
    columns are handed over without a copy."""
    try:
        import pandas as pd
    except ImportError:  # pragma: no cover - pandas is a dependency
        pd = None
    if pd is not None and isinstance(data, pd.DataFrame):
        kept_names, arrays = [], []
        for name in data.columns:
            series = data[name]
            if pd.api.types.is_bool_dtype(series) or not pd.api.types.is_numeric_dtype(series):
                warnings.warn(f'Column "{name}" holds text; left out.', stacklevel=3)
                continue
            kept_names.append(str(name))
            arrays.append(_float64(series))
        if not kept_names:
            # The command line's words for a CSV table of text alone.
            raise ValueError("no column holds numbers")
        return kept_names, arrays
    array = np.asarray(data)
    if array.ndim != 2:
        raise ValueError("data must be a DataFrame, a 2-D array with names, or a path")
    if names is None:
        raise ValueError("a 2-D array needs its column names (names=...)")
    if len(names) != array.shape[1]:
        raise ValueError(f"{len(names)} names for {array.shape[1]} columns")
    array = array.astype(np.float64, copy=False)
    return [str(n) for n in names], [array[:, i] for i in range(array.shape[1])]


def _check_names(names: Sequence[str]) -> None:
    for name in names:
        if not name or any(c.isspace() for c in name) or len(name.encode()) > 99:
            raise ValueError(f'column name "{name}" cannot stand in a data file '
                             "(no blanks, at most 99 bytes)")


def _variable_file(variables: Variables, names: Sequence[str], arrays: Sequence[np.ndarray],
                   folder: str) -> str:
    """The path of the run's variable file: the one given, one written from a
    mapping, or the command line's defaults (role 1, the last column 2, each
    context the column's range)."""
    if isinstance(variables, (str, os.PathLike)):
        return os.fspath(variables)
    path = os.path.join(folder, "variables.var")
    if variables is None:
        low = [float(np.nanmin(a)) if np.isfinite(a).any() else 0.0 for a in arrays]
        high = [float(np.nanmax(a)) if np.isfinite(a).any() else 0.0 for a in arrays]
        _lingmine.write_variable_file(path, list(names), [np.float32(v) for v in low],
                                      [np.float32(v) for v in high])
        return path
    lines = []
    for name in names:
        if name not in variables:
            raise ValueError(f'no variable entry for column "{name}"')
        role, low, high = variables[name]
        lines.append(f"{name}: {int(role)}: [{_text(float(low))}, {_text(float(high))}]")
    unknown = set(variables) - set(names)
    if unknown:
        raise ValueError("variable entries without a column: " + ", ".join(sorted(unknown)))
    with open(path, "w", encoding="utf-8") as out:
        out.write("\n".join(lines) + "\n")
    return path


def _raise_at_check(outcome: Any) -> None:
    # A run that ended at a check says why in its last line.
    if not outcome.completed and outcome.lines:
        raise ValueError(outcome.lines[-1])


def mine(data: Any, variables: Variables = None, *, method: Optional[str] = None,
         quantifier: str = "implicational", range: str = "all", r: Any = None,
         gamma: Any = None, max_length: Any = None, partition: str = "quadratic",
         delimiter: Optional[str] = None, names: Optional[Sequence[str]] = None,
         progress: Optional[ProgressCallback] = None,
         check: bool = True) -> MiningResult:
    """Mines linguistic associations from a table of numeric data.

    Arguments (the command line's options, under the same names):
        data: a pandas DataFrame (numeric columns; text columns are left out
            with a warning, missing values as in a CSV table), a 2-D NumPy
            array with ``names``, or the path of a .dat, .csv or .tsv file.
        variables: the variable file's path, or a mapping name -> (role, low,
            high); omitted: for a path, DATA with the extension .var (written
            with defaults when it does not exist), for in-memory data every
            column role 1 but the last, role 2, each context its range.
        method: "linguistic" or "ftransform" (default: ftransform when the
            variable file holds ": -1").
        quantifier: "implicational" (default), "reduction" or "symmetrical".
        range: expressions of the Linguistic method: "all" (default),
            "mlve" or "atomic".
        r: r parameter (default 0.005 Linguistic, 0.2 F-transform); a number
            or its text ("0,25" reads as 0.25, as on the command line).
        gamma: gamma parameter (default 0.2; not used by the symmetrical
            quantifier).
        max_length: Linguistic method: conditions over 1 to K antecedents
            (default: all of them).
        partition: F-transform partition, "quadratic" (default) or
            "triangular".
        delimiter: of a .csv or .tsv file: ",", ";" or "tab" (default:
            detected).
        progress: called with (status text, percent or -1) as the run goes.
        check: raise ValueError when the run ends at a check (its report line
            is the message); False returns the result instead.

    Returns a MiningResult. A run on a file writes the records' rule bases
    beside it as the command line does; a run on in-memory data writes
    nothing. The interpreter is released while the run works; Ctrl-C
    (KeyboardInterrupt) stops it at its next poll.
    """
    with tempfile.TemporaryDirectory(prefix="lingmine-") as folder:
        if isinstance(data, (str, os.PathLike)):
            data_path = os.fspath(data)
            if not os.path.exists(data_path):
                raise FileNotFoundError(f"File does not exists: {data_path}")
            if variables is None:
                var_path = os.path.splitext(data_path)[0] + ".var"
                if not os.path.exists(var_path):
                    _write_default_variables(data_path, var_path, delimiter)
            else:
                var_path = _variable_file(variables, [], [], folder)
            params = _params(method, quantifier, range, r, gamma, max_length, partition,
                             delimiter, data_path, var_path)
            outcome = _lingmine.run(params, [], [], [], [], None, progress)
        else:
            column_names, arrays = _columns(data, names)
            _check_names(column_names)
            var_path = _variable_file(variables, column_names, arrays, folder)
            params = _params(method, quantifier, range, r, gamma, max_length, partition,
                             None, "", var_path)
            outcome = _lingmine.run(params, column_names, arrays, [], [], None, progress)
            data_path = ""
        if check:
            _raise_at_check(outcome)
        # The saved rule base names the files only when they outlive the call.
        kept_vars = isinstance(variables, (str, os.PathLike)) or bool(data_path)
        return MiningResult(outcome, data_path, var_path if kept_vars else "")


def _write_default_variables(data_path: str, var_path: str, delimiter: Optional[str]) -> None:
    result = _lingmine.write_default_variable_file(
        data_path, var_path, _DELIMITERS[delimiter] if delimiter else "")
    if result:
        warnings.warn(result, stacklevel=3)


class Prediction:
    """What lingmine.predict gives.

    Attributes:
        predictions: a DataFrame as `lingmine predict` writes it ("record",
            the succedent's predictions, "actual" when the data has it).
        evaluation: the evaluation lines (empty without actual values).
        status: the command's exit status (0 made).
    """

    def __init__(self, predictions: Any, evaluation: list, messages: str):
        self.predictions = predictions
        self.evaluation = evaluation
        self.messages = messages

    def __repr__(self) -> str:
        return f"<Prediction: {len(self.predictions)} records>"


def predict(rule_base: Union[str, os.PathLike], data: Any, variables: Variables = None, *,
            names: Optional[Sequence[str]] = None, **options: Any) -> Prediction:
    """Predicts the succedent of every record with a rule base, as
    ``lingmine predict RULES.rb DATA [VARS]`` does.

    Arguments:
        rule_base: the path of a rule base (e.g. one MiningResult.save wrote).
        data: a DataFrame, a 2-D array with ``names``, or a data file's path.
        variables: a variable file's path (optional, as on the command line).
        options: further options of ``lingmine predict`` by their long names
            (``threads=2`` gives ``--threads 2``; True gives the bare flag).

    Returns a Prediction; raises ValueError with the command's message when
    it fails.
    """
    import pandas as pd

    with tempfile.TemporaryDirectory(prefix="lingmine-") as folder:
        if isinstance(data, (str, os.PathLike)):
            data_path = os.fspath(data)
        else:
            column_names, arrays = _columns(data, names)
            _check_names(column_names)
            data_path = os.path.join(folder, "data.dat")
            _write_data_file(data_path, column_names, arrays)
        out_path = os.path.join(folder, "predictions.csv")
        args = [os.fspath(rule_base), data_path]
        if variables is not None:
            args.append(_variable_file(variables, column_names if not isinstance(
                data, (str, os.PathLike)) else [], [], folder))
        for key, value in options.items():
            flag = "--" + key.replace("_", "-")
            if value is True:
                args.append(flag)
            elif value is not False and value is not None:
                args += [flag, _text(value)]
        args += ["-o", out_path]
        status, out, err = _lingmine.predict_main(args)
        if status != 0:
            message = err.strip().splitlines()
            raise ValueError(message[-1] if message else f"prediction failed ({status})")
        frame = pd.read_csv(out_path)
        return Prediction(frame, [line for line in out.splitlines() if line], err)


def _write_data_file(path: str, names: Sequence[str], arrays: Sequence[np.ndarray]) -> None:
    # A data file holds single-precision values: nine significant digits
    # give each float back exactly.
    matrix = np.column_stack([np.asarray(a, dtype=np.float32) for a in arrays])
    with open(path, "w", encoding="utf-8") as out:
        out.write(" ".join(names) + "\n")
        np.savetxt(out, matrix, fmt="%.9g")


def describe(values: Any, low: float, high: float, *, range: str = "all"):
    """Labels every value with the expression that fits it best on the
    context [low, high], as a run labels a column; a missing value (NaN)
    reads "undef". Returns a pandas Categorical of the abbreviated texts
    ("ve sm", "ro me", ...)."""
    import pandas as pd

    _choice("--range", range, list(_RANGES))
    array = np.ascontiguousarray(np.asarray(values, dtype=np.float64).ravel())
    return pd.Categorical(_lingmine.describe(array, float(low), float(high),
                                             _RANGE_CODES[range]))
