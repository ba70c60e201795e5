// The engine as the Python package's extension module `_lingmine`: runs on
// a data file, on columns handed over as arrays, or on counts made elsewhere,
// with the report, the found associations and their exports. The package
// (lingmine/__init__.py) gives it the command line's option names.

#include <pybind11/functional.h>
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <atomic>
#include <cmath>
#include <limits>
#include <memory>
#include <new>
#include <sstream>
#include <string>
#include <vector>

#include "cli/predict_command.h"
#include "db/packed_counts.h"
#include "fuzzy/rule_base.h"
#include "mining/count_table.h"
#include "mining/label_intervals.h"
#include "mining/mining_run.h"
#include "mining/params.h"
#include "mining/rule_export.h"
#include "mining/saving.h"
#include "mining/streamed_records.h"
#include "table/data_file.h"
#include "table/variable_file.h"

namespace py = pybind11;

namespace {

// A run's host for Python: keeps what the run says, polls Python's signal
// handlers (Ctrl-C) and calls the progress callback, each time with the
// interpreter held.
class PythonHost : public MiningHost {
public:
    // The run reads these through GetParams, which returns a copy each time.
    MiningParams params;
    std::vector<std::string> lines;
    std::vector<std::string> warnings;
    std::unique_ptr<CRuleBase> associations;
    std::vector<AssociationCounts> counts;
    std::vector<CellMeasures> cells;
    py::object progress; // None, or called with (status, percent)
    std::string status;
    // What ended the run from Python's side (KeyboardInterrupt, an error of
    // the callback), raised once the run is over.
    std::unique_ptr<py::error_already_set> failure;

    MiningParams GetParams() override { return params; }
    void ClearOutput() override { lines.clear(); }
    void AddOutputLine(const std::string& text) override { lines.push_back(text); }
    // The callback is called with percent -1 when only the status text changes.
    void SetStatusText(const std::string& text) override
    {
        status = text;
        Report(-1);
    }
    void FreeAssociations() override { associations.reset(); }
    void PlaceAssociations(std::unique_ptr<CRuleBase> a) override { associations = std::move(a); }
    void PlaceAssociationCounts(std::vector<AssociationCounts> c) override
    {
        counts = std::move(c);
    }
    void PlaceCellMeasures(std::vector<CellMeasures> c) override { cells = std::move(c); }
    // A comment that arrives before any associations are placed is dropped.
    void SetAssociationsComment(const std::string& comment) override
    {
        if (associations)
            associations->comment = comment;
    }
    void Warn(const std::string& text) override { warnings.push_back(text); }
    void ReportProgress(int percent) override { Report(percent); }

    // Once stopped, this returns without taking the interpreter. Otherwise it takes it to run
    // Python's signal handlers, and a handler that raised, such as Ctrl-C's KeyboardInterrupt,
    // stops the run.
    bool StopRequested() override
    {
        if (stopped_.load())
            return true;
        py::gil_scoped_acquire gil;
        if (PyErr_CheckSignals() != 0)
            Fail();
        return stopped_.load();
    }

    bool Stopped() const { return stopped_.load(); }

private:
    // There are no calls without a callback or after a stop, so a callback that raised is not
    // called again. Its exception is kept for Finish and ends the run through StopRequested.
    void Report(int percent)
    {
        if (progress.is_none() || stopped_.load())
            return;
        py::gil_scoped_acquire gil;
        try {
            progress(status, percent);
        } catch (py::error_already_set& e) {
            failure = std::make_unique<py::error_already_set>(std::move(e));
            stopped_ = true;
        }
    }

    void Fail()
    {
        // A default-constructed error_already_set takes the error PyErr_CheckSignals left pending,
        // which also clears it from the interpreter until Finish restores it.
        failure = std::make_unique<py::error_already_set>();
        stopped_ = true;
    }

    // Atomic because it is read in StopRequested and Report before the interpreter is taken.
    std::atomic<bool> stopped_{false};
};

// What a run leaves: the report and the found associations.
struct Outcome {
    bool completed = false;
    std::vector<std::string> lines;
    std::vector<std::string> warnings;
    // Shared, since Python may copy an Outcome and the copies must keep the same base.
    std::shared_ptr<CRuleBase> associations;
    std::vector<AssociationCounts> counts;
    std::vector<CellMeasures> cells;
    MiningParams params;

    // The export source holds a plain pointer to the associations, so it is only valid while this
    // Outcome lives. The counts and cells are copied into it.
    RuleExportSource Source() const
    {
        RuleExportSource source;
        source.params = params;
        source.rules = associations.get();
        source.counts = counts;
        source.cells = cells;
        return source;
    }
};

MiningParams ParamsFrom(const py::dict& d)
{
    MiningParams p = SettingParams(
        d["ftransform"].cast<bool>() ? MiningMethod::FTransform : MiningMethod::Linguistic,
        d["r"].cast<std::string>(), d["gamma"].cast<std::string>(),
        d["max_length"].cast<std::string>(), d["quantifier_index"].cast<int>(),
        d["range_index"].cast<int>(), d["cover_index"].cast<int>());
    p.dataPath = d["data_path"].cast<std::string>();
    p.varPath = d["var_path"].cast<std::string>();
    const std::string delimiter = d["delimiter"].cast<std::string>();
    // Only the first character counts. An empty string becomes '\0', the value that leaves the
    // delimiter to detection.
    p.delimiter = delimiter.empty() ? '\0' : delimiter[0];
    return p;
}

// Columns of float64 values, one per name, all of one length; read where
// they lie (a strided view is read through its strides).
struct Columns {
    // Pointers into the numpy arrays themselves. The arrays held in keep stay alive with these
    // pointers.
    std::vector<const double*> data;
    std::vector<py::ssize_t> strides; // in elements
    std::vector<py::array_t<double>> keep;
    std::size_t records = 0;
};

Columns TakeColumns(const std::vector<py::array_t<double>>& arrays)
{
    Columns c;
    for (std::size_t i = 0; i < arrays.size(); ++i) {
        const py::array_t<double>& a = arrays[i];
        if (a.ndim() != 1)
            throw py::value_error("every column must be one-dimensional");
        // The first array sets the record count and every later one must match it; with no arrays
        // the count stays 0.
        if (i == 0)
            c.records = static_cast<std::size_t>(a.shape(0));
        else if (static_cast<std::size_t>(a.shape(0)) != c.records)
            throw py::value_error("the columns differ in length");
        c.data.push_back(a.data());
        // numpy gives strides in bytes. A view of every other element has a stride of 16 bytes,
        // which becomes 2.
        c.strides.push_back(a.strides(0) / static_cast<py::ssize_t>(sizeof(double)));
        c.keep.push_back(a);
    }
    return c;
}

// Columns the counting reads as plain arrays: strided ones gathered first.
struct StridedColumns {
    // Contiguous columns are used where they lie. Any other stride is copied into its own buffer:
    // with stride 2, record r reads element 2r.
    explicit StridedColumns(const Columns& columns) : gathered(columns.data.size())
    {
        for (std::size_t c = 0; c < columns.data.size(); ++c) {
            if (columns.strides[c] == 1) {
                data.push_back(columns.data[c]);
                continue;
            }
            gathered[c].resize(columns.records);
            for (std::size_t r = 0; r < columns.records; ++r)
                gathered[c][r] = columns.data[c][static_cast<py::ssize_t>(r) * columns.strides[c]];
            data.push_back(gathered[c].data());
        }
    }
    // Sized once in the constructor's initialiser, so the inner buffers that data points into are
    // never moved.
    std::vector<std::vector<double>> gathered;
    std::vector<const double*> data;
};

// Called with the interpreter held. A stored Python exception is put back as the current error and
// raised again, so the caller sees the original exception, not the results.
Outcome Finish(PythonHost& host, bool completed)
{
    if (host.failure) {
        std::unique_ptr<py::error_already_set> failure = std::move(host.failure);
        failure->restore();
        throw py::error_already_set();
    }
    Outcome o;
    o.completed = completed;
    o.lines = std::move(host.lines);
    o.warnings = std::move(host.warnings);
    o.associations = std::move(host.associations);
    o.counts = std::move(host.counts);
    o.cells = std::move(host.cells);
    o.params = host.params;
    return o;
}

// A vector handed to numpy without a copy: the array owns it.
template <class T> py::array_t<T> ArrayOf(std::vector<T>&& values)
{
    // The vector moves to the heap, and the capsule deletes it when numpy frees the array, so the
    // values are never copied.
    auto* owned = new std::vector<T>(std::move(values));
    const py::capsule free(owned, [](void* p) { delete static_cast<std::vector<T>*>(p); });
    return py::array_t<T>(static_cast<py::ssize_t>(owned->size()), owned->data(), free);
}

// Packed counts as Python holds them: keys (rows x words), counts, firsts;
// the arrays (converted where they must be) stay alive while the view is read.
struct PackedArrays {
    // Expects a tuple whose first three items are keys, counts and firsts. forcecast and c_style
    // convert each item to contiguous uint64 or int64 where needed.
    explicit PackedArrays(const py::handle parts)
        : keys(parts.cast<py::tuple>()[0].cast<Keys>()),
          counts(parts.cast<py::tuple>()[1].cast<Numbers>()),
          firsts(parts.cast<py::tuple>()[2].cast<Numbers>())
    {
    }
    using Keys = py::array_t<std::uint64_t, py::array::c_style | py::array::forcecast>;
    using Numbers = py::array_t<std::int64_t, py::array::c_style | py::array::forcecast>;
    Keys keys;
    Numbers counts;
    Numbers firsts;
    PackedView View() const;
};

// The shapes are checked before any pointer is taken: for example, 3 counts need 3 firsts and keys
// of shape (3, words). With 2 words the key span holds 6 values.
PackedView PackedArrays::View() const
{
    if (keys.ndim() != 2 || counts.ndim() != 1 || firsts.ndim() != 1 ||
        keys.shape(0) != counts.shape(0) || firsts.shape(0) != counts.shape(0))
        throw py::value_error("packed counts need keys of one row per count and first");
    const auto rows = static_cast<std::size_t>(counts.shape(0));
    PackedView view;
    view.words = static_cast<int>(keys.shape(1));
    view.keys = {keys.data(), rows * static_cast<std::size_t>(view.words)};
    view.counts = {counts.data(), rows};
    view.firsts = {firsts.data(), rows};
    return view;
}

// The word count is read before the keys are moved out. The flat keys then become a rows-by-words
// array.
py::tuple ArraysOf(PackedCounts&& counts)
{
    const auto rows = static_cast<py::ssize_t>(counts.counts.size());
    const int words = counts.words;
    py::array_t<std::uint64_t> keys = ArrayOf(std::move(counts.keys));
    return py::make_tuple(keys.reshape({rows, static_cast<py::ssize_t>(words)}),
                          ArrayOf(std::move(counts.counts)), ArrayOf(std::move(counts.firsts)));
}

// A column's labelling as plain values (it travels to a cluster's workers),
// and back.
py::tuple LabellingTuple(const ColumnLabelling& l)
{
    // The inclusive flags travel as uint8 values and the interval labels as int32. Bounds and
    // float steps are copied, so the labelling itself is left unchanged.
    std::vector<std::uint8_t> inclusive(l.inclusive.begin(), l.inclusive.end());
    return py::make_tuple(
        l.labels, ArrayOf(std::vector<double>(l.bounds)), ArrayOf(std::move(inclusive)),
        ArrayOf(std::vector<std::int32_t>(l.intervalLabel.begin(), l.intervalLabel.end())),
        ArrayOf(std::vector<float>(l.floatSteps)));
}

ColumnLabelling LabellingOf(const py::tuple& t)
{
    ColumnLabelling l;
    l.labels = t[0].cast<std::vector<std::string>>();
    l.bounds = t[1].cast<std::vector<double>>();
    const auto inclusive = t[2].cast<std::vector<std::uint8_t>>();
    l.inclusive.assign(inclusive.begin(), inclusive.end());
    const auto intervals = t[3].cast<std::vector<std::int32_t>>();
    l.intervalLabel.assign(intervals.begin(), intervals.end());
    l.floatSteps = t[4].cast<std::vector<float>>();
    // n bounds make n + 1 intervals, each with a label, plus n inclusive flags and n float steps.
    // For example, 2 bounds need 3 interval labels.
    if (l.intervalLabel.size() != l.bounds.size() + 1 || l.inclusive.size() != l.bounds.size() ||
        l.floatSteps.size() != l.bounds.size())
        throw py::value_error("a labelling needs one label per interval");
    for (const int label : l.intervalLabel)
        if (label < 0 || static_cast<std::size_t>(label) >= l.labels.size())
            throw py::value_error("a labelling's interval without a label");
    // Called only once every field is filled and has passed the checks.
    l.IndexSteps();
    return l;
}

// The count table of what a count callback made: packed counts with their
// labels (keys, counts, firsts, labels, records).
CountTable CountTableOf(const py::handle made, const DataTable& contexts,
                        const std::vector<int>& roles)
{
    // Role 1 columns become antecedents and role 2 columns succedents, each list in column order.
    // Columns with other roles are left out.
    const auto parts = made.cast<py::tuple>();
    std::vector<std::string> antecedents;
    std::vector<std::string> succedents;
    for (std::size_t c = 0; c < roles.size(); ++c)
        if (roles[c] == 1)
            antecedents.push_back(contexts.names[c]);
    for (std::size_t c = 0; c < roles.size(); ++c)
        if (roles[c] == 2)
            succedents.push_back(contexts.names[c]);
    const PackedArrays arrays(made);
    const PackedView view = arrays.View();
    const auto labels = parts[3].cast<std::vector<std::vector<std::string>>>();
    const auto records = parts[4].cast<std::int64_t>();
    // The interpreter is released only after every Python item has been read. The arrays stay
    // referenced, so the view remains readable during unpacking.
    py::gil_scoped_release release;
    return UnpackCounts(view, antecedents, succedents, labels, records);
}

// One run. `names`/`arrays` hand the data over in memory (empty: the data
// path is read); `count`, when given, makes the counts instead (a callable
// taking the contexts and roles, returning packed counts with their labels and
// report lines to add before the header; `minimum` and `maximum` are then
// the columns' ranges).
Outcome Run(const py::dict& params, const std::vector<std::string>& names,
            const std::vector<py::array_t<double>>& arrays, const std::vector<float>& minimum,
            const std::vector<float>& maximum, const py::object& count, const py::object& progress,
            bool throughCountTable)
{
    // The count callback below captures count and table by reference, which is valid because
    // RunMining finishes inside this call.
    PythonHost host;
    host.params = ParamsFrom(params);
    host.progress = progress;
    DataTable table;
    RunInput input;
    input.throughCountTable = throughCountTable;
    const Columns columns = TakeColumns(arrays);
    ValueColumns values;
    if (!names.empty()) {
        // Names and arrays must pair up only when the data itself comes from Python. With a count
        // callback the names can come without arrays.
        if (count.is_none() && names.size() != arrays.size())
            throw py::value_error("one name per column is needed");
        input.table = &table;
        if (count.is_none()) {
            values.names = names;
            values.data = columns.data;
            values.strides.assign(columns.strides.begin(), columns.strides.end());
            values.records = columns.records;
            input.columns = &values;
        }
    }
    if (!count.is_none()) {
        // The run calls this while the interpreter is released. The result is a tuple: packed
        // counts or None, report lines, and optionally (minima, maxima).
        input.count = [&count, &table](MiningHost& run, const DataTable& contexts,
                                       const std::vector<int>& roles, CountTable& counts) {
            py::gil_scoped_acquire gil;
            const py::tuple made = count(contexts.low, contexts.high, roles);
            for (const py::handle line : made[1].cast<py::list>())
                run.AddOutputLine(line.cast<std::string>());
            // Ranges found while counting (the contexts came from the
            // variable file): the report prints them.
            if (made.size() > 2 && !made[2].is_none()) {
                const auto ranges = made[2].cast<py::tuple>();
                table.minimum = ranges[0].cast<std::vector<float>>();
                table.maximum = ranges[1].cast<std::vector<float>>();
                // table.names is set before the run starts, so the ranges must give one value per
                // named column. They replace the minima and maxima set from the arguments.
                if (table.minimum.size() != table.names.size() ||
                    table.maximum.size() != table.names.size())
                    throw py::value_error("one minimum and maximum per column is needed");
            }
            // Report lines and ranges are taken even when no counts came back, and the run is then
            // told to go without them.
            if (made[0].is_none())
                return false;
            counts = CountTableOf(made[0], contexts, roles);
            return true;
        };
    }
    bool completed = false;
    {
        // The whole run goes without the interpreter. The host and the count callback take it back
        // whenever they call into Python.
        py::gil_scoped_release release;
        // With a count callback the table holds no rows: low and high start as the given minimum
        // and maximum, and only the last column gets default role 1.
        if (input.table != nullptr && input.count) {
            // Only the names and ranges: the rows stay with the counts.
            table.names = names;
            table.low = table.minimum = minimum;
            table.high = table.maximum = maximum;
            table.defaultRoles.assign(names.size(), 0);
            if (!names.empty())
                table.defaultRoles.back() = 1;
        }
        // A count table fault becomes ValueError, and the interpreter is taken again to raise it.
        try {
            completed = RunMining(host, input);
        } catch (const CountTableError& e) {
            py::gil_scoped_acquire gil;
            throw py::value_error(e.what());
        }
    }
    // By this point the release scope has ended, so Finish runs with the interpreter held, as it
    // needs to.
    return Finish(host, completed);
}

} // namespace

PYBIND11_MODULE(_lingmine, m)
{
    m.doc() = "The Lingmine engine; use the lingmine package.";

    // Every field is read-only. found is true exactly when the run placed associations, and the
    // methods below refuse to write files without them.
    py::class_<Outcome>(m, "Outcome")
        .def_readonly("completed", &Outcome::completed)
        .def_readonly("lines", &Outcome::lines)
        .def_readonly("warnings", &Outcome::warnings)
        .def_property_readonly("found", [](const Outcome& o) { return o.associations != nullptr; })
        .def_property_readonly("rule_texts",
                               [](const Outcome& o) {
                                   std::vector<std::string> texts;
                                   if (o.associations)
                                       for (int i = 0; i < o.associations->GetRuleCount(); ++i)
                                           texts.push_back(o.associations->GetRuleText(i));
                                   return texts;
                               })
        .def_property_readonly("variable_names",
                               [](const Outcome& o) {
                                   std::vector<std::string> names;
                                   if (!o.associations)
                                       return names;
                                   const CRuleBase& b = *o.associations;
                                   // Antecedent names come first, then the succedents through
                                   // SuccedentIndex, the same order the base uses.
                                   for (int i = 0; i < b.GetAntecedentCount(); ++i)
                                       names.push_back(b.GetVariableName(i));
                                   for (int i = 0; i < b.GetSuccedentCount(); ++i)
                                       names.push_back(b.GetVariableName(SuccedentIndex(i)));
                                   return names;
                               })
        .def("csv",
             [](const Outcome& o) {
                 return o.associations ? ExportRulesCsv(BuildExportModel(o.Source()))
                                       : std::string();
             })
        .def("export",
             [](const Outcome& o, const std::string& path) {
                 if (!o.associations)
                     throw py::value_error("no associations found; " + path + " not written");
                 // The format is checked from the extension before anything is written.
                 if (!ExportFormatOf(path))
                     throw py::value_error("--export " + path +
                                           ": unknown format (the extension must be .csv, .json "
                                           "or .fcl)");
                 std::string error;
                 if (!ExportRules(o.Source(), path, error))
                     throw py::value_error("cannot export the associations to " + path + ": " +
                                           error);
             })
        .def("save", [](Outcome& o, const std::string& path, const std::string& dataPath,
                        const std::string& varPath) {
            if (!o.associations)
                throw py::value_error("no associations found; " + path + " not written");
            std::string error;
            if (!SaveAssociations(*o.associations, path, dataPath, varPath, error))
                throw py::value_error("cannot save the associations to " + path + ": " + error);
        });

    // Every argument must be given except through_count_table, which defaults to false.
    m.def("run", &Run, py::arg("params"), py::arg("names"), py::arg("arrays"), py::arg("minimum"),
          py::arg("maximum"), py::arg("count"), py::arg("progress"),
          py::arg("through_count_table") = false);

    m.def(
        "labellings",
        [](const std::vector<std::string>& names, const std::vector<float>& low,
           const std::vector<float>& high, const std::vector<int>& columns, int rangeCode) {
            // Returns None when LabelTableColumns gives nothing; otherwise one plain tuple per
            // listed column, in the form LabellingOf reads back.
            const auto labellings = LabelTableColumns(names, low, high, columns, rangeCode);
            py::list out;
            if (!labellings)
                return py::object(py::none());
            for (const ColumnLabelling& l : *labellings)
                out.append(LabellingTuple(l));
            return py::object(out);
        },
        "The labelling of each listed column under its context, as plain values (labels, "
        "bounds, inclusive, interval labels, float steps); None when a context has equal "
        "ends.");

    m.def(
        "count_packed",
        [](const std::vector<py::array_t<double>>& arrays, const std::vector<py::tuple>& labelling,
           std::int64_t firstRecord) {
            const Columns columns = TakeColumns(arrays);
            std::vector<ColumnLabelling> labellings;
            for (const py::tuple& t : labelling)
                labellings.push_back(LabellingOf(t));
            // Every labelling is read and checked before the counts of labellings and arrays are
            // compared.
            if (labellings.size() != arrays.size())
                throw py::value_error("one labelling per column is needed");
            PackedCounts counts;
            LeftOut leftOut;
            {
                py::gil_scoped_release release;
                // Pointers are taken only once labellings is complete, so no later growth can move
                // their targets.
                std::vector<const ColumnLabelling*> of;
                for (const ColumnLabelling& l : labellings)
                    of.push_back(&l);
                // Strided columns are gathered here, with the interpreter released, and live until
                // the counting returns.
                const StridedColumns plain(columns);
                CountPacked(plain.data, columns.records, of, firstRecord, counts, leftOut);
            }
            return py::make_tuple(ArraysOf(std::move(counts)), leftOut.missing, leftOut.records);
        },
        "The packed counts (keys, counts, firsts) of one part of the records, with the missing "
        "values of each column and the records left out.");

    m.def(
        "merge_packed",
        [](const std::vector<py::tuple>& parts) {
            // All parts are converted before any view is taken. The arrays stay in this vector
            // while the merge reads through the views.
            std::vector<PackedArrays> arrays;
            std::vector<PackedView> views;
            for (const py::tuple& p : parts)
                arrays.emplace_back(p);
            for (const PackedArrays& a : arrays)
                views.push_back(a.View());
            PackedCounts merged;
            {
                py::gil_scoped_release release;
                merged = MergePacked(views);
            }
            return ArraysOf(std::move(merged));
        },
        "Sorted packed counts merged: counts add, first records take the smaller.");

    m.def(
        "describe",
        [](const py::array_t<double>& values, double low, double high, int rangeCode) {
            const VariableLabels labels(low, high, rangeCode);
            std::vector<std::string> texts;
            const auto v = values.unchecked<1>();
            texts.reserve(static_cast<std::size_t>(v.shape(0)));
            // Each value gets the text of its label under the context from low to high and the
            // range code.
            for (py::ssize_t i = 0; i < v.shape(0); ++i)
                texts.push_back(labels.Text(v(i)));
            return texts;
        },
        py::arg("values"), py::arg("low"), py::arg("high"), py::arg("range_code"));

    m.def("write_default_variable_file", [](const std::string& dataPath, const std::string& varPath,
                                            const std::string& delimiter) {
        // As the command line does: what went wrong is a warning, the run
        // then reports the data file's own fault.
        std::string lines;
        std::error_code error;
        // A written file gives an empty string; any other result gives a message, with the system
        // error appended when one was set.
        const int written = WriteDefaultVariableFile(
            dataPath, varPath, [&lines](const std::string& line) { lines += line + "\n"; },
            delimiter.empty() ? '\0' : delimiter[0], &error);
        if (written == kDefaultVarWritten)
            return std::string();
        return "could not write a default variable file " + varPath +
               (error ? ": " + error.message() : std::string());
    });

    m.def(
        "variable_contexts",
        [](const std::string& varPath, const std::vector<std::string>& names) -> py::object {
            const auto columns = static_cast<int>(names.size());
            DataTable table;
            table.names = names;
            // Columns start as NaN. Any that the file does not set stay NaN, and that makes the
            // whole answer None.
            table.low.assign(names.size(), std::numeric_limits<float>::quiet_NaN());
            table.high = table.low;
            std::vector<int> roles(names.size(), 0);
            if (ReadVariableFile(roles, varPath, table, columns) != kVarOk)
                return py::none();
            for (std::size_t c = 0; c < names.size(); ++c)
                if (std::isnan(table.low[c]) || std::isnan(table.high[c]))
                    return py::none();
            return py::make_tuple(table.low, table.high);
        },
        "The contexts a Linguistic variable file gives for these columns; None when it leaves "
        "some to the columns' ranges or cannot be read.");

    m.def("detect_ftransform", [](const std::string& varPath) {
        return DetectVariableFileMethod(varPath) == VariableFileMethod::FTransform;
    });

    m.def("write_variable_file", [](const std::string& path, const std::vector<std::string>& names,
                                    const std::vector<float>& low, const std::vector<float>& high) {
        std::error_code error;
        // A non-zero result raises ValueError with the system error's message.
        if (WriteVariableFile(path, names, low, high, static_cast<int>(names.size()), &error) != 0)
            throw py::value_error("could not write a variable file " + path + ": " +
                                  error.message());
    });

    m.def("predict_main", [](const std::vector<std::string>& args) {
        std::ostringstream out;
        std::ostringstream err;
        int status = 0;
        {
            py::gil_scoped_release release;
            // The prediction command runs without the interpreter. Its output and error text are
            // gathered and returned with the status as (status, out, err).
            status = PredictMain(args, out, err);
        }
        return py::make_tuple(status, out.str(), err.str());
    });
}
