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
#include <memory>
#include <new>
#include <sstream>
#include <string>
#include <vector>

#include "cli/predict_command.h"
#include "fuzzy/rule_base.h"
#include "mining/count_table.h"
#include "mining/mining_run.h"
#include "mining/rule_export.h"
#include "mining/saving.h"
#include "table/data_file.h"
#include "table/variable_file.h"

namespace py = pybind11;

namespace {

// A run's host for Python: keeps what the run says, polls Python's signal
// handlers (Ctrl-C) and calls the progress callback, each time with the
// interpreter held.
class PythonHost : public MiningHost {
public:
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
    void SetAssociationsComment(const std::string& comment) override
    {
        if (associations)
            associations->comment = comment;
    }
    void Warn(const std::string& text) override { warnings.push_back(text); }
    void ReportProgress(int percent) override { Report(percent); }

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
        failure = std::make_unique<py::error_already_set>();
        stopped_ = true;
    }

    std::atomic<bool> stopped_{false};
};

// What a run leaves: the report and the found associations.
struct Outcome {
    bool completed = false;
    std::vector<std::string> lines;
    std::vector<std::string> warnings;
    std::shared_ptr<CRuleBase> associations;
    std::vector<AssociationCounts> counts;
    std::vector<CellMeasures> cells;
    MiningParams params;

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
    MiningParams p;
    p.dataPath = d["data_path"].cast<std::string>();
    p.varPath = d["var_path"].cast<std::string>();
    p.method = d["ftransform"].cast<bool>() ? MiningMethod::FTransform : MiningMethod::Linguistic;
    p.rangeIndex = d["range_index"].cast<int>();
    p.quantifierIndex = d["quantifier_index"].cast<int>();
    p.coverIndex = d["cover_index"].cast<int>();
    const std::string r = d["r"].cast<std::string>();
    const std::string gamma = d["gamma"].cast<std::string>();
    if (p.method == MiningMethod::Linguistic) {
        p.rText = r;
        p.gammaText = gamma;
        p.rVisible = true;
        p.gammaVisible = p.quantifierIndex != 2;
        p.alphaVisible = false;
        p.gammaFTVisible = false;
        p.maxLengthText = d["max_length"].cast<std::string>();
    } else {
        p.alphaText = r;
        p.gammaFTText = gamma;
        p.rVisible = false;
        p.gammaVisible = false;
        p.alphaVisible = true;
        p.gammaFTVisible = true;
    }
    p.delimiter =
        d["delimiter"].cast<std::string>().empty() ? '\0' : d["delimiter"].cast<std::string>()[0];
    return p;
}

// Columns of float64 values, one per name, all of one length; read where
// they lie (a strided view is read through its strides).
struct Columns {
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
        if (i == 0)
            c.records = static_cast<std::size_t>(a.shape(0));
        else if (static_cast<std::size_t>(a.shape(0)) != c.records)
            throw py::value_error("the columns differ in length");
        c.data.push_back(a.data());
        c.strides.push_back(a.strides(0) / static_cast<py::ssize_t>(sizeof(double)));
        c.keep.push_back(a);
    }
    return c;
}

// The run's table from columns: the values in single precision, as a data
// file is read, with the column ranges.
void FillTable(DataTable& table, const std::vector<std::string>& names, const Columns& columns)
{
    DataShape shape;
    shape.columns = static_cast<int>(names.size());
    shape.records = static_cast<int>(columns.records);
    table.names = names;
    table.rows.AllocateForOverwrite(shape.records, shape.columns);
    table.low.assign(names.size(), 0.0f);
    table.high.assign(names.size(), 0.0f);
    table.minimum.assign(names.size(), 0.0f);
    table.maximum.assign(names.size(), 0.0f);
    table.defaultRoles.assign(names.size(), 0);
    float* out = table.rows.data();
    const std::size_t width = names.size();
    for (std::size_t c = 0; c < width; ++c) {
        const double* in = columns.data[c];
        const py::ssize_t stride = columns.strides[c];
        for (std::size_t r = 0; r < columns.records; ++r)
            out[r * width + c] = static_cast<float>(in[static_cast<py::ssize_t>(r) * stride]);
    }
    ComputeColumnRanges(table, shape);
}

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

// One run. `names`/`arrays` hand the data over in memory (empty: the data
// path is read); `count`, when given, makes the counts instead (a callable
// taking the contexts and roles, returning the count table's bytes and
// report lines to add before the header; `minimum` and `maximum` are then
// the columns' ranges).
Outcome Run(const py::dict& params, const std::vector<std::string>& names,
            const std::vector<py::array_t<double>>& arrays, const std::vector<float>& minimum,
            const std::vector<float>& maximum, const py::object& count, const py::object& progress,
            bool throughCountTable)
{
    PythonHost host;
    host.params = ParamsFrom(params);
    host.progress = progress;
    DataTable table;
    RunInput input;
    input.throughCountTable = throughCountTable;
    const Columns columns = TakeColumns(arrays);
    if (!names.empty()) {
        if (count.is_none() && names.size() != arrays.size())
            throw py::value_error("one name per column is needed");
        input.table = &table;
    }
    if (!count.is_none()) {
        input.count = [&count](MiningHost& run, const DataTable& contexts,
                               const std::vector<int>& roles, CountTable& counts) {
            py::gil_scoped_acquire gil;
            const py::tuple made = count(contexts.low, contexts.high, roles);
            for (const py::handle line : made[1].cast<py::list>())
                run.AddOutputLine(line.cast<std::string>());
            if (made[0].is_none())
                return false;
            counts = CountTable::Deserialise(made[0].cast<std::string_view>());
            return true;
        };
    }
    bool completed = false;
    {
        py::gil_scoped_release release;
        if (input.table != nullptr) {
            if (input.count) {
                // Only the names and ranges: the rows stay with the counts.
                table.names = names;
                table.low = table.minimum = minimum;
                table.high = table.maximum = maximum;
                table.defaultRoles.assign(names.size(), 0);
                if (!names.empty())
                    table.defaultRoles.back() = 1;
            } else {
                FillTable(table, names, columns);
            }
        }
        try {
            completed = RunMining(host, input);
        } catch (const CountTableError& e) {
            py::gil_scoped_acquire gil;
            throw py::value_error(e.what());
        }
    }
    return Finish(host, completed);
}

py::bytes CountPart(const std::vector<std::string>& antecedents,
                    const std::vector<std::string>& succedents,
                    const std::vector<py::array_t<double>>& arrays, const std::vector<double>& low,
                    const std::vector<double>& high, int rangeCode, std::int64_t firstRecord,
                    std::vector<std::int64_t>& missing, std::int64_t& leftOutRecords)
{
    const Columns columns = TakeColumns(arrays);
    std::string bytes;
    {
        py::gil_scoped_release release;
        CountTable table(antecedents, succedents);
        std::vector<std::unique_ptr<VariableLabels>> owned;
        std::vector<const VariableLabels*> labels;
        for (std::size_t v = 0; v < low.size(); ++v) {
            owned.push_back(std::make_unique<VariableLabels>(low[v], high[v], rangeCode));
            labels.push_back(owned.back().get());
        }
        // Strided columns are gathered first: the counting reads plain ones.
        std::vector<std::vector<double>> gathered(columns.data.size());
        std::vector<const double*> data;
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
        LeftOut leftOut;
        CountColumns(table, data, columns.records, labels, firstRecord, leftOut);
        missing = leftOut.missing;
        leftOutRecords = leftOut.records;
        bytes = table.Serialise();
    }
    return py::bytes(bytes);
}

} // namespace

PYBIND11_MODULE(_lingmine, m)
{
    m.doc() = "The Lingmine engine; use the lingmine package.";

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

    m.def("run", &Run, py::arg("params"), py::arg("names"), py::arg("arrays"), py::arg("minimum"),
          py::arg("maximum"), py::arg("count"), py::arg("progress"),
          py::arg("through_count_table") = false);

    m.def(
        "count_part",
        [](const std::vector<std::string>& antecedents, const std::vector<std::string>& succedents,
           const std::vector<py::array_t<double>>& arrays, const std::vector<double>& low,
           const std::vector<double>& high, int rangeCode, std::int64_t firstRecord) {
            std::vector<std::int64_t> missing;
            std::int64_t leftOut = 0;
            py::bytes bytes = CountPart(antecedents, succedents, arrays, low, high, rangeCode,
                                        firstRecord, missing, leftOut);
            return py::make_tuple(bytes, missing, leftOut);
        },
        "The count table of one part of the records, as bytes, with the missing values of each "
        "column and the records left out.");

    m.def(
        "merge_counts",
        [](const std::vector<std::string_view>& parts) {
            if (parts.empty())
                throw py::value_error("nothing to merge");
            std::string bytes;
            {
                CountTable whole = CountTable::Deserialise(parts[0]);
                for (std::size_t i = 1; i < parts.size(); ++i)
                    whole.Merge(CountTable::Deserialise(parts[i]));
                bytes = whole.Serialise();
            }
            return py::bytes(bytes);
        },
        "Count tables merged: counts add, first records take the smaller.");

    m.def(
        "renumber_counts",
        [](std::string_view bytes, const std::vector<std::int64_t>& offsets, int shift) {
            CountTable table = CountTable::Deserialise(bytes);
            const std::int64_t mask = (std::int64_t{1} << shift) - 1;
            table.MapFirsts([&](std::int64_t first) {
                return offsets.at(static_cast<std::size_t>(first >> shift)) + (first & mask);
            });
            return py::bytes(table.Serialise());
        },
        "First records numbered part by part (part << shift | index) made global.");

    m.def(
        "describe",
        [](const py::array_t<double>& values, double low, double high, int rangeCode) {
            const VariableLabels labels(low, high, rangeCode);
            std::vector<std::string> texts;
            const auto v = values.unchecked<1>();
            texts.reserve(static_cast<std::size_t>(v.shape(0)));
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
        const int written = WriteDefaultVariableFile(
            dataPath, varPath, [&lines](const std::string& line) { lines += line + "\n"; },
            delimiter.empty() ? '\0' : delimiter[0], &error);
        if (written == kDefaultVarWritten)
            return std::string();
        return "could not write a default variable file " + varPath +
               (error ? ": " + error.message() : std::string());
    });

    m.def("detect_ftransform", [](const std::string& varPath) {
        return DetectVariableFileMethod(varPath) == VariableFileMethod::FTransform;
    });

    m.def("write_variable_file", [](const std::string& path, const std::vector<std::string>& names,
                                    const std::vector<float>& low, const std::vector<float>& high) {
        std::error_code error;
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
            status = PredictMain(args, out, err);
        }
        return py::make_tuple(status, out.str(), err.str());
    });
}
