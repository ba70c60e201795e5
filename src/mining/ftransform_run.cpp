/*
 * Mines F-transform associations from a data table. Check reads the variable file, leaves out
 * incomplete records, clamps values to the contexts and builds the learner and result base. Learn
 * feeds every record to the learner and sums the cell quality, and TestCells then keeps each
 * component cell that passes r and gamma as one rule with its measures. All of this shares one
 * FTransformWork, which PlaceResult empties by moving the result and measures to the host.
 * RunFTransform takes the whole path; FinishFTransform runs only Report and TestAndPlace, so its
 * work must already be learned and its quality summed.
 */
#include "mining/ftransform_run.h"

#include <cmath>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "fuzzy/fuzzy_param_set.h"
#include "fuzzy/ling_term.h"
#include "fuzzy/linguistic_settings.h"
#include "fuzzy/method_tables.h"
#include "mining/ftransform_work.h"
#include "mining/input_faults.h"
#include "mining/missing_values.h"
#include "mining/stop_poll.h"
#include "platform/text_format.h"
#include "table/data_file.h"
#include "table/variable_file.h"

namespace {

// A record of the table: the antecedent values in order, then the succedent
// value.
void ReadRecord(const FTransformWork& work, int j, double* record)
{
    // `record` must hold Antecedents() + 1 doubles; the floats are widened to double, and the
    // succedent goes last.
    const std::span<const float> row = work.table.rows[j];
    for (std::size_t i = 0; i < work.antecedents.size(); ++i)
        record[i] = row[static_cast<std::size_t>(work.antecedents[i])];
    record[work.antecedents.size()] = row[static_cast<std::size_t>(work.succedent)];
}

// Reads the variable file, bounds the data to the contexts and selects the
// variables; then makes the result base and the learner. False when a check
// failed (its line is reported) or the host asked to stop.
bool Check(MiningHost& host, const std::string& varPath, const CheckedParams& params,
           DataShape& shape, std::vector<int>& roles, FTransformWork& work)
{
    const int columns = shape.columns;
    work.columns = columns;
    DataTable& table = work.table;
    if (host.StopRequested())
        return false;

    // Only the two failure codes tested below stop the run; any other result carries on with the
    // roles it filled in.
    const int varResult = ReadFTVariableFile(roles, varPath, table, columns);
    if (varResult == kVarBadRole) {
        host.ReportCheck(RunField::VariableFile, "Bad value in .var file.");
        return false;
    }
    if (varResult == kVarUnreadable) {
        host.ReportCheck(RunField::VariableFile, "Error reading variables.");
        ReportVariableFault(host, varPath, columns, varResult, true);
        return false;
    }
    // This may drop records and lower shape.records, so the record count is read only after it.
    if (!LeaveOutIncompleteRecords(host, table, shape, roles, true))
        return false;
    const int records = shape.records;
    work.records = records;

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

    // A non-null result is the line to report; null means the selection succeeded.
    if (const char* line = SelectVariables(roles, work)) {
        host.ReportCheck(RunField::VariableFile, line);
        return false;
    }
    switch (MakeLearner(roles, params, work)) {
    case LearnerMade::Ok:
        return true;
    case LearnerMade::EqualContext: {
        host.ReportCheck(RunField::DataFile, "All values are identical in some column.");
        const std::vector<int> selected = work.Selected();
        host.ReportProblem(DescribeEqualContext(table, columns, &selected));
        return false;
    }
    // TooManyCells breaks out of the switch to reach the shared report line below.
    case LearnerMade::TooManyCells:
        break;
    }
    host.ReportCheck(RunField::DataFile, kTooManyCellsLine);
    return false;
}

// The report's header: the table, the thresholds and the variables.
void Report(MiningHost& host, const FTransformWork& work, const std::vector<int>& roles)
{
    const DataTable& table = work.table;
    const int succedent = work.succedent;
    host.AddOutputLine("");
    host.AddOutputLine(Format("Number of data records: %i.", work.records));
    host.AddOutputLine(Format("Number of variables in data file: %i.", work.columns));
    host.AddOutputLine(Format("Number of antecedent variables: %i", work.Antecedents()));
    host.AddOutputLine(
        Format("r: %.3f, gamma: %.3f", work.learner->GetR(), work.learner->GetGamma()));
    host.AddOutputLine("");
    host.AddOutputLine("Antecedent variables:");
    for (int i = 0; i < work.Antecedents(); ++i) {
        const int c = work.antecedents[static_cast<std::size_t>(i)];
        // The partition's own low and high are printed next to the table's raw minimum and
        // maximum.
        const TPartition& p = *work.learner->coverings[i]->partition;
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
}

// Every record in order into the learner, then its components. False when
// the host asked to stop.
bool Learn(MiningHost& host, FTransformWork& work)
{
    FTr_learn& learner = *work.learner;
    learner.Reset();
    std::vector<double> record(static_cast<std::size_t>(work.Antecedents()) + 1);
    StopPoll poll(&host, work.records);
    for (int j = 0; j < work.records; ++j) {
        // At answers true once the host has asked to stop; the learner is then left partly fed.
        if (poll.At(j))
            return false;
        ReadRecord(work, j, record.data());
        learner.Learn(record.data());
    }
    learner.Compute();
    if (host.StopRequested())
        return false;
    // The quality sums read the bounded records again, once.
    work.holdApproximations = true;
    work.replay = [&host, &work](const TRecordSink& take) {
        std::vector<double> again(static_cast<std::size_t>(work.Antecedents()) + 1);
        for (int j = 0; j < work.records; ++j) {
            if (j % kPollEvery == 0 && j > 0 && host.StopRequested())
                return false;
            ReadRecord(work, j, again.data());
            take(again.data());
        }
        return true;
    };
    // A stop during SumQuality, or right after it, makes the run fail.
    return SumQuality(work) && !host.StopRequested();
}

// Tests every cell and adds the accepted ones to the result, with their
// report lines. False when the host asked to stop.
bool TestCells(MiningHost& host, FTransformWork& work, int& tested)
{
    FTr_learn& learner = *work.learner;
    CRuleBase& result = *work.result;
    const int records = work.records;
    const int t = work.Antecedents();
    const double r = learner.GetR();
    const double gamma = learner.GetGamma();

    // The components are described on the succedent's context as the result
    // rule base holds it (symmetric about 0 when it reaches below 0), so that
    // the saved texts mean what the report says.
    CLinguisticSettings succedentSettings(result.GetContextLow(-1), result.GetContextHigh(-1));
    host.AddOutputLine("Found associations:");

    TNDimArray& cells = *learner.components;
    StopPoll poll(&host, cells.total);
    // Cells come in Begin/Next order. `tested` counts every visited cell, rejected ones too, and
    // it is raised after the poll, so the poll sees the count of cells done before this one.
    for (cells.Begin(); !cells.finished; cells.Next()) {
        if (poll.At(tested))
            return false;
        ++tested;
        const int* cell = cells.current.data();
        const int offset = cells.Offset(cell);
        const double c = cells.data[offset];
        const double s = learner.support->data[offset];
        // A cell whose support is below r is dropped before its quality is read.
        if (s < r)
            continue;

        const TCellQuality q = work.quality.Get(offset, c);
        bool marked = false;
        // A zero denominator gives 1 and marks the cell. Otherwise the result is the square root:
        // s1 = 9 and s2 = 1 give 3.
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
        // The cap keeps extreme ratios readable: s1 / s2 = 40000 gives 200, which is cut to 100
        // and marked.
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
            const TFuzzyCovering& covering = *learner.coverings[i];
            const double x = covering.NodePosition(k);
            measures.centres.push_back(x);
            // l scales the node's record count by nodes / (2 · records): 50 records at a node, 10
            // nodes and 500 records give 0.5.
            const double l =
                static_cast<double>(learner.nodeCounts[i][k]) * covering.nodes / (2.0 * records);
            line += Format("%s_%2.3f (l = %.3f)\t ", "approx", x, l);
            int kind = -1;
            std::unique_ptr<CFuzzyParamSet> nodeSet = learner.NodeSet(i, k, kind);
            // The approximating term is added to the variable only once per position and kind. The
            // value below is pushed for every accepted cell, so each accepted cell becomes one
            // rule with one value per antecedent.
            if (nodeSet && !FTr_learn::HasApproxTerm(result, i, x, kind))
                FTr_learn::AddApproxTerm(result, i, *nodeSet, kind);
            result.GetVariable(i)->valueIndices.push_back(result.AddValue(ApproxTermName(x), i));
        }
        CLingTerm term;
        succedentSettings.DescribeValue(c, term, kDescribeAll);
        std::string text;
        term.PrintAbbreviated(text);
        // An empty description is left out of the line but is still stored as the succedent's
        // value, which keeps the rule complete.
        if (!text.empty())
            line += text + "\t";
        result.GetVariable(-1)->valueIndices.push_back(result.AddValue(text, -1));

        work.cellMeasures.push_back(std::move(measures));
        host.AddOutputLine(line);
        // Marked cells print only r' and gamma', followed by "!", because a ratio came from a zero
        // denominator or the cap.
        if (marked)
            host.AddOutputLine(Format("     r': %.3f, gamma': %.3f !", s, gamma1));
        else
            host.AddOutputLine(
                Format("     r': %.3f, gamma': %.3f,            aux gamma2': %.3f, gamma3': %.3f",
                       s, gamma1, gamma2, gamma3));
    }
    return !host.StopRequested();
}

// Completes the result's rules, methods and description and hands it over.
void PlaceResult(MiningHost& host, FTransformWork& work, const CheckedParams& params)
{
    CRuleBase& result = *work.result;
    // The rule state is reset only after every rule's values have been pushed in TestCells.
    result.ResetRuleState();
    result.inferenceMethod = &InferenceMethodTable[3];
    result.defuzzMethod = &DefuzzMethodTable[0];
    const bool triangular = params.partition == PartitionShape::Triangular;
    result.comment = std::string(triangular ? "method: fuzzy numbers, partition: triangular, "
                                            : "method: fuzzy numbers, partition: quadratic, ") +
                     Format("r=%1.4f, gamma=%1.4f", work.learner->GetR(), work.learner->GetGamma());
    // The host's earlier associations are freed before the new result and measures are moved in,
    // which leaves work.result empty.
    host.FreeAssociations();
    host.PlaceAssociations(std::move(work.result));
    host.PlaceCellMeasures(std::move(work.cellMeasures));
}

// Tests the cells of a learned run, places its result and closes its part
// of the report.
int TestAndPlace(MiningHost& host, FTransformWork& work, const CheckedParams& params)
{
    int tested = 0;
    // On a stop, PlaceResult is skipped, so the host keeps whatever associations it had.
    if (!TestCells(host, work, tested))
        return -1;
    PlaceResult(host, work, params);
    host.AddOutputLine("");
    host.AddOutputLine("End of computation.");
    // Returns the number of cells visited, not the number accepted.
    return tested;
}

} // namespace

int RunFTransform(MiningHost& host, const std::string& varPath, const CheckedParams& params,
                  DataTable& table, DataShape& shape, std::vector<int>& roles)
{
    FTransformWork work(table);
    if (!Check(host, varPath, params, shape, roles, work))
        return -1;
    Report(host, work, roles);
    if (!Learn(host, work))
        return -1;
    return TestAndPlace(host, work, params);
}

int FinishFTransform(MiningHost& host, FTransformWork& work, const CheckedParams& params,
                     const std::vector<int>& roles)
{
    Report(host, work, roles);
    return TestAndPlace(host, work, params);
}
