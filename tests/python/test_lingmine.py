"""The Python package against the command line: same report, rules,
predictions and messages; the Dask counting against the local run."""

import os
import shutil
import signal
import subprocess
import warnings

import numpy as np
import pandas as pd
import pytest

import lingmine
import lingmine.dask

SOURCE = os.environ.get("LINGMINE_SOURCE_DIR",
                        os.path.join(os.path.dirname(__file__), "..", ".."))
CLI = os.environ.get("LINGMINE_CLI", os.path.join(SOURCE, "build", "lingmine"))
EXAMPLES = os.path.join(SOURCE, "examples")


def copy_example(tmp_path, *names):
    for name in names:
        shutil.copy(os.path.join(EXAMPLES, name), tmp_path / name)
    return [str(tmp_path / name) for name in names]


def cli(*args, cwd=None):
    done = subprocess.run([CLI, *args], capture_output=True, text=True, cwd=cwd)
    return done.returncode, done.stdout, done.stderr


def read_dat(path):
    return pd.read_csv(path, sep=r"\s+", comment="#")


# Tables and variable files of the bundled examples, with option sets of
# both methods.
CASES = [
    ("cars.dat", "cars.var", []),
    ("cars.dat", "cars.var", ["--quantifier", "symmetrical", "-r", "0.02"]),
    ("cars.dat", "cars.var", ["--quantifier", "reduction", "--range", "mlve"]),
    ("cars.dat", "cars.var", ["--max-length", "2", "-r", "0.01", "-g", "0.5"]),
    ("seattle.dat", "seattle.var", ["--range", "atomic"]),
    ("seattle.dat", "seattle.var", ["--max-length", "1"]),
    ("cars.csv", "cars.var", []),
    ("cars.dat", "cars-ft.var", []),
    ("seattle.dat", "seattle-ft.var", ["--partition", "triangular", "-r", "0.3"]),
]


def options_of(args):
    """Command-line options as keyword arguments of lingmine.mine."""
    names = {"-r": "r", "-g": "gamma", "--max-length": "max_length"}
    options = {}
    for flag, value in zip(args[::2], args[1::2]):
        options[names.get(flag, flag.lstrip("-").replace("-", "_"))] = value
    return options


@pytest.mark.parametrize("data,variables,args", CASES)
def test_report_equals_the_command_line(tmp_path, data, variables, args):
    data_path, var_path = copy_example(tmp_path, data, variables)
    status, expected, _ = cli(*args, data_path, var_path)
    assert status == 0
    from_file = lingmine.mine(data_path, var_path, **options_of(args))
    assert from_file.report == expected
    assert from_file.completed
    frame = pd.read_csv(data_path, comment="#") if data.endswith(".csv") else read_dat(data_path)
    assert lingmine.mine(frame, var_path, **options_of(args)).report == expected


def test_rules_frame_equals_the_csv_export(tmp_path):
    data_path, var_path = copy_example(tmp_path, "cars.dat", "cars.var")
    export = tmp_path / "rules.csv"
    assert cli("--max-length", "2", data_path, var_path, "--export", str(export))[0] == 0
    expected = pd.read_csv(export)
    result = lingmine.mine(read_dat(data_path), var_path, max_length=2)
    rules = result.rules
    variables = ["cylinders", "displacement", "horsepower", "weight", "acceleration", "mpg"]
    # The export leaves a variable that takes no part empty, as the frame does.
    plain = rules.astype({c: object for c in ["antecedent", "succedent"] + variables})
    pd.testing.assert_frame_equal(plain, expected)
    # The variables' conditions are categorical; absent antecedents are missing.
    assert isinstance(rules["horsepower"].dtype, pd.CategoricalDtype)
    assert rules["horsepower"].isna().any() and not rules["mpg"].isna().any()
    assert len(rules) == len(result.rule_texts) > 0


def test_saved_rule_base_and_export_match_the_command_line(tmp_path):
    data_path, var_path = copy_example(tmp_path, "cars.dat", "cars.var")
    assert cli("-o", str(tmp_path / "cli.rb"), data_path, var_path, "--export",
               str(tmp_path / "cli.json"))[0] == 0
    result = lingmine.mine(data_path, var_path)
    result.save(tmp_path / "py.rb")
    result.export(tmp_path / "py.json")
    assert (tmp_path / "py.rb").read_bytes() == (tmp_path / "cli.rb").read_bytes()
    assert (tmp_path / "py.json").read_bytes() == (tmp_path / "cli.json").read_bytes()
    with pytest.raises(ValueError, match="unknown format"):
        result.export(tmp_path / "rules.txt")


def test_predict_equals_the_command_line(tmp_path):
    data_path, var_path = copy_example(tmp_path, "cars.dat", "cars.var")
    base = tmp_path / "rules.rb"
    result = lingmine.mine(data_path, var_path)
    result.save(base)
    out = tmp_path / "cli.csv"
    status, stdout, _ = cli("predict", str(base), data_path, "-o", str(out))
    assert status == 0
    expected = pd.read_csv(out)
    for prediction in (lingmine.predict(base, data_path),
                       lingmine.predict(base, read_dat(data_path)),
                       result.predict(read_dat(data_path))):
        pd.testing.assert_frame_equal(prediction.predictions, expected)
        assert prediction.evaluation == [line for line in stdout.splitlines() if line]
    with pytest.raises(ValueError):
        lingmine.predict(tmp_path / "missing.rb", data_path)


@pytest.mark.parametrize("options,message", [
    ({"r": "2"}, "Wrong r parameter"),
    ({"gamma": "x"}, "Wrong gamma parameter"),
    ({"max_length": "0"}, "Wrong max. length parameter"),
    ({"max_length": 9}, "Maximum condition length larger than the number of antecedent "
                        "variables."),
    ({"quantifier": "foo"}, "--quantifier: foo not in {implicational,reduction,symmetrical}"),
    ({"range": "some"}, "--range: some not in {all,mlve,atomic}"),
])
def test_errors_carry_the_command_line_messages(tmp_path, options, message):
    data_path, var_path = copy_example(tmp_path, "cars.dat", "cars.var")
    args = []
    for key, value in options.items():
        args += [{"r": "-r", "gamma": "-g"}.get(key, "--" + key.replace("_", "-")), str(value)]
    status, out, err = cli(*args, data_path, var_path)
    assert status != 0 and message in out + err
    with pytest.raises(ValueError) as raised:
        lingmine.mine(data_path, var_path, **options)
    assert str(raised.value) == message


def test_in_memory_data_missing_values_and_text_columns():
    rng = np.random.default_rng(3)
    frame = pd.DataFrame({"x": rng.normal(size=400), "label": ["a"] * 400,
                          "y": rng.uniform(size=400), "z": rng.uniform(size=400)})
    frame.loc[[5, 17], "y"] = np.nan
    with pytest.warns(UserWarning, match='Column "label" holds text; left out.'):
        result = lingmine.mine(frame, r=0.01)
    assert "Records left out for missing values: 2 of 400 (y: 2)." in result.lines
    numeric = frame.drop(columns="label")
    array = lingmine.mine(numeric.to_numpy(), names=list(numeric.columns), r=0.01)
    assert array.report == result.report
    with pytest.raises(ValueError, match="needs its column names"):
        lingmine.mine(numeric.to_numpy())
    with pytest.warns(UserWarning), pytest.raises(ValueError, match="no column holds numbers"):
        lingmine.mine(frame[["label"]])
    # A nullable column's missing values (pd.NA) are missing values too.
    nullable = numeric.astype({"y": "Float64"})
    assert nullable["y"].isna().sum() == 2
    assert lingmine.mine(nullable, r=0.01).report == result.report


def test_in_memory_data_over_several_blocks_equals_the_command_line(tmp_path):
    """A DataFrame is labelled a block of records at a time; a missing value
    in a late block sends the run back to the whole table."""
    rng = np.random.default_rng(11)
    values = np.column_stack([rng.normal(50, 15, 40_000), rng.uniform(0, 9, 40_000),
                              rng.exponential(3, 40_000)]).astype(np.float32)
    frame = pd.DataFrame(values.astype(np.float64), columns=["a", "b", "c"])
    var_path = str(tmp_path / "t.var")
    with open(var_path, "w") as f:
        f.write("a: 1: [0, 100]\nb: 1: [0, 9]\nc: 2: [0, 40]\n")
    data_path = str(tmp_path / "t.dat")
    np.savetxt(data_path, values, fmt="%.9g", header="a b c", comments="")
    status, expected, _ = cli(data_path, var_path, "-r", "0.01")
    assert status == 0
    assert lingmine.mine(frame, var_path, r=0.01).report == expected
    # Columns read through a stride: views of a 2-D array.
    array = np.ascontiguousarray(frame.to_numpy())
    assert lingmine.mine(array, var_path, names=["a", "b", "c"], r=0.01).report == expected

    frame.loc[35_000, "b"] = np.nan
    csv_path = str(tmp_path / "t.csv")
    frame.astype(np.float32).to_csv(csv_path, index=False, float_format="%.9g")
    status, expected, _ = cli(csv_path, var_path, "-r", "0.01")
    assert status == 0
    assert "Records left out for missing values: 1 of 40000 (b: 1)." in expected
    assert lingmine.mine(frame, var_path, r=0.01).report == expected


def test_float64_columns_are_handed_over_without_a_copy():
    rng = np.random.default_rng(5)
    frame = pd.DataFrame({"x": rng.normal(size=1000), "n": np.arange(1000),
                          "y": rng.uniform(size=1000)})
    frame.loc[3, "y"] = np.nan
    names, arrays = lingmine._columns(frame)
    shared = {n: np.shares_memory(a, frame[n].to_numpy(copy=False))
              for n, a in zip(names, arrays)}
    assert shared == {"x": True, "n": False, "y": True}


def test_describe_labels_as_the_run_does():
    labels = lingmine.describe([2.0, 6.0, 10.0, np.nan], 2.0, 10.0)
    assert list(labels)[3] == "undef"
    assert len(set(labels)) == 4
    atomic = lingmine.describe([2.0, 10.0], 2.0, 10.0, range="atomic")
    assert all(" " not in text for text in atomic)


def test_interrupt_stops_the_run_at_its_next_poll():
    rng = np.random.default_rng(1)
    frame = pd.DataFrame(rng.normal(size=(200_000, 6)), columns=list("abcdef"))
    calls = []

    def progress(status, percent):
        calls.append(status)
        if len(calls) == 3:
            os.kill(os.getpid(), signal.SIGINT)

    with pytest.raises(KeyboardInterrupt):
        lingmine.mine(frame, progress=progress)
    # The package still runs after a stop.
    assert lingmine.mine(frame.head(500)).completed


@pytest.fixture(scope="module")
def cluster_client():
    distributed = pytest.importorskip("distributed")
    with warnings.catch_warnings():
        warnings.simplefilter("ignore")
        cluster = distributed.LocalCluster(n_workers=2, threads_per_worker=1, processes=True,
                                           dashboard_address=None)
        client = distributed.Client(cluster)
    yield client
    client.close()
    cluster.close()


@pytest.mark.parametrize("partitions", [1, 3, 8])
@pytest.mark.parametrize("options", [{}, {"max_length": 2, "quantifier": "symmetrical"}])
def test_dask_equals_the_local_run(cluster_client, partitions, options):
    import dask.dataframe as dd

    frame = read_dat(os.path.join(EXAMPLES, "cars.dat"))
    frame.loc[[3, 200], "horsepower"] = np.nan
    var_path = os.path.join(EXAMPLES, "cars.var")
    expected = lingmine.mine(frame, var_path, **options)
    ddf = dd.from_pandas(frame, npartitions=partitions)
    result = lingmine.dask.mine(ddf, var_path, **options)
    assert result.report == expected.report
    pd.testing.assert_frame_equal(result.rules, expected.rules)
    # Contexts from the cluster: the columns' ranges, the default roles.
    assert lingmine.dask.mine(ddf, **options).report == lingmine.mine(frame, **options).report


def test_dask_ranges_found_with_the_counts_or_in_a_pass_of_their_own(cluster_client, tmp_path):
    """With every context given, the ranges in the report come from the
    counting tasks; a variable file that leaves one to the column's range
    needs the ranges first. Both report as the local run does."""
    import dask.dataframe as dd

    frame = read_dat(os.path.join(EXAMPLES, "cars.dat"))
    frame["cylinders"] = frame["cylinders"].astype("Int64")
    frame.loc[[7, 50], "cylinders"] = pd.NA
    frame.loc[[3], "weight"] = np.nan
    frame.insert(2, "origin", "usa")
    ddf = dd.from_pandas(frame, npartitions=3)
    numeric = frame.drop(columns="origin")
    mapping = {"cylinders": (1, 3, 8), "displacement": (0, 68, 455),
               "horsepower": (1, 46, 230), "weight": (1, 1613, 5140),
               "acceleration": (1, 8, 24.8), "mpg": (2, 9, 46.6)}
    unreadable = tmp_path / "cars.var"
    unreadable.write_text(open(os.path.join(EXAMPLES, "cars.var")).read()
                          .replace("[46.000, 230.000]", "[forty, 230.000]"))
    for variables in (mapping, str(unreadable)):
        with pytest.warns(UserWarning, match='Column "origin" holds text'):
            result = lingmine.dask.mine(ddf, variables)
        expected = lingmine.mine(numeric, variables)
        assert result.report == expected.report
        assert "name: weight, low: 1613.000 (1613.000), high: 5140.000 (5140.000)" in result.lines
