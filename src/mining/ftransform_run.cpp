#include "mining/ftransform_run.h"

#include <unistd.h>

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <memory>
#include <new>
#include <span>
#include <string>
#include <vector>

#include "ftransform/cell_quality.h"
#include "ftransform/ftransform.h"
#include "fuzzy/fuzzy_param_set.h"
#include "fuzzy/ling_term.h"
#include "fuzzy/linguistic_settings.h"
#include "fuzzy/method_tables.h"
#include "fuzzy/rule_base.h"
#include "fuzzy/universe.h"
#include "mining/context_universe.h"
#include "mining/missing_values.h"
#include "mining/params.h"
#include "table/data_file.h"
#include "table/variable_file.h"

namespace {

constexpr int kPollEvery = 4096;

std::string Format(const char* format, ...)
{
    char buffer[256];
    va_list args;
    va_start(args, format);
    int n = std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    if (n < static_cast<int>(sizeof buffer))
        return n < 0 ? std::string() : std::string(buffer, static_cast<std::size_t>(n));
    std::string text(static_cast<std::size_t>(n) + 1, '\0');
    va_start(args, format);
    std::vsnprintf(text.data(), text.size(), format, args);
    va_end(args);
    text.resize(static_cast<std::size_t>(n));
    return text;
}

// Bytes the run holds per cell: the learner's five grids and the four
// quality sums.
constexpr double kBytesPerCell = 9 * sizeof(double);

// Whether a grid of that many cells can be held: beyond the machine's memory
// an allocation may still succeed and fail only when touched.
bool GridFitsMemory(long long cells)
{
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGESIZE);
    if (pages <= 0 || pageSize <= 0)
        return true; // unknown: leave it to the allocation
    return static_cast<double>(cells) * kBytesPerCell <=
           static_cast<double>(pages) * static_cast<double>(pageSize);
}

// Polls the host and reports how far a loop has come.
class Progress {
public:
    Progress(MiningHost& host, long long total) : host_(host), total_(total > 0 ? total : 1) {}
    // False when the host asks to stop.
    bool At(long long done)
    {
        if (done % kPollEvery != 0)
            return true;
        if (host_.StopRequested())
            return false;
        int percent = static_cast<int>(100 * done / total_);
        if (percent != last_) {
            last_ = percent;
            host_.ReportProgress(percent);
        }
        return true;
    }

private:
    MiningHost& host_;
    long long total_;
    int last_ = -1;
};

} // namespace

int RunFTransform(MiningHost& host, const MiningParams& params, DataTable& table, DataShape& shape,
                  std::vector<int>& roles)
{
    const int columns = shape.columns;
    if (host.StopRequested())
        return -1;

    const int varResult = ReadFTVariableFile(roles, params.varPath, table, columns);
    if (varResult == kVarBadRole) {
        host.AddOutputLine("Bad value in .var file.");
        return -1;
    }
    if (varResult == kVarUnreadable) {
        host.AddOutputLine("Error reading variables.");
        return -1;
    }
    if (!LeaveOutIncompleteRecords(host, table, shape, roles, true))
        return -1;
    const int records = shape.records;

    // Bound the data to the contexts; the minima and maxima keep the raw range.
    for (int j = 0; j < records; ++j) {
        const std::span<float> row = table.rows[j];
        for (int c = 0; c < columns; ++c) {
            if (row[c] > table.high[c])
                row[c] = table.high[c];
            if (row[c] < table.low[c])
                row[c] = table.low[c];
        }
    }

    std::vector<int> antecedents; // columns, in column order
    int succedent = -1;
    int succedents = 0;
    for (int c = 0; c < columns; ++c) {
        if (roles[c] >= 2)
            antecedents.push_back(c);
        if (roles[c] == -1) {
            succedent = c;
            ++succedents;
        }
    }
    const int t = static_cast<int>(antecedents.size());
    if (succedents == 0) {
        host.AddOutputLine("No succedent variable in .var file.");
        return -1;
    }
    if (succedents > 1) {
        host.AddOutputLine("Too many succedent variables in .var file.");
        return -1;
    }
    if (t == 0) {
        host.AddOutputLine("No variables selected.");
        return -1;
    }

    std::vector<int> selected = antecedents;
    selected.push_back(succedent);
    std::unique_ptr<CUniverse> contexts =
        BuildContextUniverse(table.low, table.high, columns, &selected);
    if (!contexts) {
        host.AddOutputLine("All values are identical in some column.");
        return -1;
    }

    std::vector<int> nodes;
    for (int c : antecedents)
        nodes.push_back(roles[c]);
    const long long cellCount = TNDimArray::CellCount(t, nodes.data());
    if (cellCount < 0 || !GridFitsMemory(cellCount)) {
        host.AddOutputLine("Too many partition nodes: the grid of cells does not fit in memory.");
        return -1;
    }

    std::vector<std::string> names;
    std::vector<int> variableRoles;
    for (int c : selected) {
        names.push_back(table.names[c]);
        variableRoles.push_back(c == succedent ? 1 : 0);
    }
    auto result = std::make_unique<CRuleBase>(t, 1, names, variableRoles, *contexts, 301);
    contexts.reset();

    const bool triangular = params.coverIndex == 1;
    std::vector<CoveringParams> coverings;
    for (int c : antecedents)
        coverings.push_back({static_cast<double>(table.low[c]), static_cast<double>(table.high[c]),
                             roles[c], triangular ? kCoverTriangular : kCoverQuadratic});
    std::unique_ptr<FTr_learn> learner;
    try {
        learner = std::make_unique<FTr_learn>(t, coverings.data(), records, 0.0);
    } catch (const std::bad_alloc&) {
        host.AddOutputLine("Too many partition nodes: the grid of cells does not fit in memory.");
        return -1;
    }
    double value = 0;
    if (params.alphaVisible && ParseParam(params.alphaText, value))
        learner->SetR(value);
    value = 0;
    if (params.gammaFTVisible && ParseParam(params.gammaFTText, value))
        learner->SetGamma(value);
    const double r = learner->GetR();
    const double gamma = learner->GetGamma();

    host.AddOutputLine("");
    host.AddOutputLine(Format("Number of data records: %i.", records));
    host.AddOutputLine(Format("Number of variables in data file: %i.", columns));
    host.AddOutputLine(Format("Number of antecedent variables: %i", t));
    host.AddOutputLine(Format("r: %.3f, gamma: %.3f", r, gamma));
    host.AddOutputLine("");
    host.AddOutputLine("Antecedent variables:");
    for (int i = 0; i < t; ++i) {
        const int c = antecedents[i];
        const TPartition& p = *learner->coverings[i]->partition;
        host.AddOutputLine(Format("%i:  name: %s,  nodes: %i,  low: %.3f (%.3f),  high %.3f (%.3f)",
                                  i, table.names[c].c_str(), roles[c], p.low,
                                  static_cast<double>(table.minimum[c]), p.high,
                                  static_cast<double>(table.maximum[c])));
    }
    host.AddOutputLine("");
    host.AddOutputLine("Succedent variable:");
    host.AddOutputLine(Format(
        "name: %s, low: %.3f (%.3f), high %.3f (%.3f)", table.names[succedent].c_str(),
        static_cast<double>(table.low[succedent]), static_cast<double>(table.minimum[succedent]),
        static_cast<double>(table.high[succedent]), static_cast<double>(table.maximum[succedent])));
    host.AddOutputLine("");

    // A record: the antecedent values in order, then the succedent value.
    auto readRecord = [&](int j, double* record) {
        const std::span<const float> row = table.rows[j];
        for (int i = 0; i < t; ++i)
            record[i] = row[antecedents[i]];
        record[t] = row[succedent];
    };

    learner->Reset();
    {
        std::vector<double> record(static_cast<std::size_t>(t) + 1);
        Progress progress(host, records);
        for (int j = 0; j < records; ++j) {
            if (!progress.At(j))
                return -1;
            readRecord(j, record.data());
            learner->Learn(record.data());
        }
    }
    learner->Compute();
    if (host.StopRequested())
        return -1;

    // The components are described on the succedent's context as the result
    // rule base holds it (symmetric about 0 when it reaches below 0), so that
    // the saved texts mean what the report says.
    CLinguisticSettings succedentSettings(result->GetContextLow(-1), result->GetContextHigh(-1));
    host.AddOutputLine("Found associations:");

    TQualitySums sums;
    bool summed = false;
    int tested = 0;
    TNDimArray& cells = *learner->components;
    Progress progress(host, cells.total);
    std::vector<CellMeasures> cellMeasures;
    for (cells.Begin(); !cells.finished; cells.Next()) {
        if (!progress.At(tested))
            return -1;
        ++tested;
        const int* cell = cells.current.data();
        const int offset = cells.Offset(cell);
        const double c = cells.data[offset];
        const double s = learner->support->data[offset];
        if (s < r)
            continue;

        if (!summed) {
            // One pass over the records gives the sums of every cell.
            bool done = sums.Accumulate(*learner, records, readRecord,
                                        [&](int) { return host.StopRequested(); });
            if (!done)
                return -1;
            summed = true;
        }
        const TCellQuality q = sums.Get(offset, c);
        bool marked = false;
        auto ratio = [&marked](double numerator, double denominator) {
            if (denominator == 0) {
                marked = true;
                return 1.0;
            }
            return std::sqrt(numerator / denominator);
        };
        double gamma1 = ratio(q.s1, q.s2);
        const double gamma2 = ratio(q.s3, q.s4);
        const double gamma3 = ratio(q.s5, q.s6);
        if (gamma1 > 100) {
            gamma1 = 100;
            marked = true;
        }
        if (gamma1 < gamma)
            continue;

        std::string line;
        CellMeasures measures{s, gamma1, gamma2, gamma3, marked, {}};
        for (int i = 0; i < t; ++i) {
            const int k = cell[i];
            const TFuzzyCovering& covering = *learner->coverings[i];
            const double x = covering.NodePosition(k);
            measures.centres.push_back(x);
            const double l =
                static_cast<double>(learner->nodeCounts[i][k]) * covering.nodes / (2.0 * records);
            line += Format("%s_%2.3f (l = %.3f)\t ", "approx", x, l);
            int kind = -1;
            std::unique_ptr<CFuzzyParamSet> nodeSet = learner->NodeSet(i, k, kind);
            if (nodeSet && !FTr_learn::HasApproxTerm(*result, i, x, kind))
                FTr_learn::AddApproxTerm(*result, i, *nodeSet, kind);
            result->GetVariable(i)->valueIndices.Add(result->AddValue(ApproxTermName(x), i));
        }
        CLingTerm term;
        succedentSettings.DescribeValue(c, term, kDescribeAll);
        std::string text;
        term.PrintAbbreviated(text);
        if (!text.empty())
            line += text + "\t";
        result->GetVariable(-1)->valueIndices.Add(result->AddValue(text, -1));

        cellMeasures.push_back(std::move(measures));
        host.AddOutputLine(line);
        if (marked)
            host.AddOutputLine(Format("     r': %.3f, gamma': %.3f !", s, gamma1));
        else
            host.AddOutputLine(
                Format("     r': %.3f, gamma': %.3f,            aux gamma2': %.3f, gamma3': %.3f",
                       s, gamma1, gamma2, gamma3));
    }

    if (host.StopRequested())
        return -1;

    result->ResetRuleState();
    result->inferenceMethod = &InferenceMethodTable[3];
    result->defuzzMethod = &DefuzzMethodTable[0];
    result->comment = std::string(triangular ? "method: fuzzy numbers, partition: triangular, "
                                             : "method: fuzzy numbers, partition: quadratic, ") +
                      Format("r=%1.4f, gamma=%1.4f", r, gamma);
    host.FreeAssociations();
    host.PlaceAssociations(std::move(result));
    host.PlaceCellMeasures(std::move(cellMeasures));

    host.AddOutputLine("");
    host.AddOutputLine("End of computation.");
    return tested;
}
