/*
 * Carries out one mining run through a MiningHost, which supplies the parameters, receives the
 * report lines and results, and is polled for a stop. RunMining and RunMiningOutcome clear the
 * kept checks and call RunSteps. RunSteps checks the inputs, tries a streamed read of the file
 * (Linguistic records labelled a block at a time, or an F-transform run's records learned), or
 * labels the columns already in memory, or else loads the whole table, and then hands over to
 * RunOnTable. RunOnTable dispatches to the Linguistic or F-transform steps and reports how many
 * hypotheses were tested. The steps end early by returning false or -1 after a ReportCheck or a
 * stop, and RunMiningOutcome reads which of the two it was.
 */
#include "mining/mining_run.h"

#include <exception>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "fuzzy/ling_term.h"
#include "fuzzy/linguistic_settings.h"
#include "fuzzy/rule_base.h"
#include "fuzzy/rule_base_file.h"
#include "fuzzy/universe.h"
#include "mining/association_quantifier.h"
#include "mining/context_universe.h"
#include "mining/count_table.h"
#include "mining/fill_data.h"
#include "mining/ftransform_run.h"
#include "mining/ftransform_stream.h"
#include "mining/held_results.h"
#include "mining/input_faults.h"
#include "mining/missing_values.h"
#include "mining/params.h"
#include "mining/saving.h"
#include "mining/significance.h"
#include "mining/streamed_records.h"
#include "platform/file_lock.h"
#include "platform/memory_fit.h"
#include "platform/parallel.h"
#include "platform/text_format.h"
#include "table/csv_reader.h"
#include "table/data_file.h"
#include "table/file_paths.h"
#include "table/variable_file.h"

namespace {

// The run itself: true when it completed (`tested` then gets the number of
// tested hypotheses).
bool RunSteps(MiningHost& host, const RunInput& input, int* tested = nullptr);

// RunMiningOnTable with the records' base already filled (null: from the
// table), or an F-transform run's records already learned (null: from the
// table).
bool RunOnTable(MiningHost& host, const MiningParams& params, const CheckedParams& checked,
                DataTable& table, DataShape& shape, int* testedCount, const RunInput& input,
                std::unique_ptr<CRuleBase> filled, StreamedFTransform* learned = nullptr);

// Puts the rule bases beside the data in place, saying what was skipped and
// what could not be written.
void CommitBesideData(MiningHost& host, BesideDataFiles& beside)
{
    // Commit's result decides only whether a problem is reported. The notes are shown either way,
    // and a failed write does not end the run.
    const bool written = beside.Commit();
    for (const std::string& note : beside.Notes())
        host.Warn(note);
    if (!written)
        host.ReportProblem(beside.Failure());
}

void AddVariableLines(MiningHost& host, const DataTable& table, const std::vector<int>& roles,
                      VariableRole role)
{
    // roles is indexed by column, so the line for column c names table.names[c], and columns of
    // other roles are skipped.
    for (std::size_t c = 0; c < roles.size(); ++c) {
        if (LinguisticRole(roles[c]) != role)
            continue;
        host.AddOutputLine(
            "name: " + table.names[c] +
            Format(", low: %.3f (%.3f), high: %.3f (%.3f)", static_cast<double>(table.low[c]),
                   static_cast<double>(table.minimum[c]), static_cast<double>(table.high[c]),
                   static_cast<double>(table.maximum[c])));
    }
}

// Whether projecting `base` with these roles (one per variable, antecedents
// first: 1 antecedent, 2 succedent) keeps every variable on its side and in
// its place.
bool KeepsEveryVariable(const CRuleBase& base, const std::vector<int>& projectionRoles)
{
    const int antecedents = base.GetAntecedentCount();
    const int variables = antecedents + base.GetSuccedentCount();
    // A roles list whose length differs from the base's variable count can never keep every
    // variable.
    if (static_cast<int>(projectionRoles.size()) != variables)
        return false;
    // For example, two antecedents and one succedent keep every variable only with {1,1,2}.
    // {1,2,2} would move the second variable to the succedents.
    for (int q = 0; q < variables; ++q)
        if (projectionRoles[static_cast<std::size_t>(q)] != (q < antecedents ? 1 : 2))
            return false;
    return true;
}

// Whether the run's memory can be held: a float per value in the table, an
// int per value in each rule base of the records, and about 32 KB per
// variable of a rule base (its settings with their candidate shapes; two
// bases at a time).
bool TableFitsMemory(long long records, long long columns)
{
    // The 12 bytes per value are 4 for the float and 4 for the int in each of the two rule bases.
    // For example, 100000 records of 10 columns need 12,000,000 + 10*2*32768 = 12,655,360 bytes.
    return FitsInMemory(static_cast<double>(records) * static_cast<double>(columns) * 12.0 +
                        static_cast<double>(columns) * 2.0 * 32768.0);
}

// The description that becomes the comment of the found associations.
std::string Description(const CheckedParams& choice)
{
    std::string description;
    // A symmetrical quantifier reports only r: gamma and the reduction belong to the implicational
    // one.
    if (choice.quantifier == QuantifierKind::Implicational) {
        description = "method: linguistic, quantifier: implicational, ";
        if (choice.reduction)
            description += "with reduction, ";
        description += Format("r=%1.4f, gamma=%1.4f", static_cast<double>(choice.r),
                              static_cast<double>(choice.gamma));
    } else {
        description = "method: linguistic, quantifier: symmetrical, " +
                      Format("r=%1.4f", static_cast<double>(choice.r));
    }
    // A maxLength of 0 means conditions over every antecedent, so no length is described.
    if (choice.maxLength > 0)
        description += Format(", maximum condition length: %i", choice.maxLength);
    return description;
}

// The lines that open a Linguistic run's report, up to the rules' part.
void ReportLinguisticHeader(MiningHost& host, const DataTable& table, const std::vector<int>& roles,
                            const CheckedParams& choice, int records, int columns, int antecedents,
                            int succedents)
{
    // The counts are passed in because a run counted elsewhere reports its own record count rather
    // than the table's.
    host.AddOutputLine(Format("Number of data records: %i.", records));
    host.AddOutputLine(Format("Number of variables in data file: %i.", columns));
    host.AddOutputLine(Format("Number of antecedent variables in associations: %i.", antecedents));
    host.AddOutputLine(Format("Number of succedent variables in associations: %i.", succedents));
    host.AddOutputLine("");
    host.AddOutputLine("Antecedent variables:");
    AddVariableLines(host, table, roles, VariableRole::Antecedent);
    host.AddOutputLine("");
    host.AddOutputLine("Succedent variables:");
    AddVariableLines(host, table, roles, VariableRole::Succedent);
    host.AddOutputLine("");
    const double r = choice.r;
    const double gamma = choice.gamma;
    if (choice.quantifier == QuantifierKind::Implicational) {
        host.AddOutputLine("Quantifier type: implicational.");
        host.AddOutputLine(Format("Parameters: r=%1.4f, gamma=%1.4f", r, gamma));
    } else {
        host.AddOutputLine("Quantifier type: symmetrical.");
        host.AddOutputLine(Format("Parameter: r=%1.4f", r));
    }
    if (choice.maxLength > 0)
        host.AddOutputLine(Format("Maximum condition length: %i", choice.maxLength));
}

template <class Test>
int TestAndClose(MiningHost& host, const CheckedParams& choice, const SignificanceRun* significance,
                 Test test);

// The Linguistic steps. Returns the number of tested hypotheses, or -1 when
// the run ended at a check or was stopped.
int RunLinguistic(MiningHost& host, const MiningParams& params, const CheckedParams& choice,
                  DataTable& table, DataShape& shape, std::vector<int>& roles,
                  const RunInput& input, std::unique_ptr<CRuleBase> filled)
{
    const int columns = shape.columns;
    if (host.StopRequested())
        return -1;

    // ReadVariableFile fills roles. Only these three results end the run, and any other result
    // goes on with the roles it gave.
    const int varResult = ReadVariableFile(roles, params.varPath, table, columns);
    if (varResult == kVarUnreadable || varResult == kVarNoAntecedent ||
        varResult == kVarNoSuccedent) {
        host.ReportCheck(RunField::VariableFile, "Error reading variables.");
        ReportVariableFault(host, params.varPath, columns, varResult, false);
        return -1;
    }
    // This may drop records and change shape, so records is read only afterwards.
    if (!LeaveOutIncompleteRecords(host, table, shape, roles, false))
        return -1;
    int records = shape.records;
    // Null when some column's low and high ends are equal. Nothing can be normalised then.
    std::unique_ptr<CUniverse> contexts = BuildContextUniverse(table.low, table.high, columns);
    if (!contexts) {
        host.ReportCheck(RunField::DataFile, "All values are identical in some column.");
        host.ReportProblem(DescribeEqualContext(table, columns));
        return -1;
    }
    int antecedents = 0;
    int succedents = 0;
    for (int role : roles) {
        antecedents += LinguisticRole(role) == VariableRole::Antecedent;
        succedents += LinguisticRole(role) == VariableRole::Succedent;
    }
    // A condition can use each antecedent at most once, so a longer limit cannot be met.
    if (choice.maxLength > antecedents) {
        host.ReportCheck(RunField::MaxLength,
                         "Maximum condition length larger than the number of antecedent "
                         "variables.");
        return -1;
    }
    if (host.StopRequested())
        return -1;

    // Records read a block at a time come labelled already.
    const bool labelled = filled != nullptr;
    // A new base has every column but the last as an antecedent and the last as the one succedent,
    // matching the layout the records' base is filled in.
    std::unique_ptr<CRuleBase> data =
        labelled ? std::move(filled)
                 : std::make_unique<CRuleBase>(columns - 1, 1, table.names, table.defaultRoles,
                                               *contexts, kDiscretisation);
    const std::vector<int> projectionRoles = ProjectionRoles(roles);
    CountTable counts;
    // Here input.count fills counts itself, so the records' base only lends its variables through
    // the projection below.
    if (input.count) {
        // Weighing the rules reads their records.
        if (choice.significance.active) {
            host.ReportCheck(RunField::None,
                             "The rules cannot be weighed: their records were counted elsewhere.");
            return -1;
        }
        // Counted elsewhere: the base only carries the variables.
        if (!input.count(host, table, roles, counts))
            return -1;
        // The header reports the records that were counted, not the rows of the table.
        records = static_cast<int>(counts.records);
        // An empty list of records projects only the variables. The full base is released at once
        // to free its memory.
        std::unique_ptr<CRuleBase> variables = data->Project({}, projectionRoles);
        data.reset();
        ReportLinguisticHeader(host, table, roles, choice, records, columns, antecedents,
                               succedents);
        host.AddOutputLine("");
        return TestAndClose(host, choice, nullptr,
                            [&](const QuantifierChoice& quantifier, int& tested) {
                                return TestCountTable(host, counts, *variables, quantifier,
                                                      choice.maxLength, tested);
                            });
    }
    // A base that was passed in is already labelled, so it is filled from the table only when it
    // was made here.
    if (!labelled && !FillDataRuleBase(*data, table, shape, table.defaultRoles,
                                       static_cast<int>(choice.range), &host))
        return -1;
    // Past this point the table has no rows. Any later step that needs records has to read them
    // from the base.
    table.rows.Clear(); // the rules stand for the records now

    // Two runs on the same data take turns, so that both files come from one
    // run; the wait for the other one heeds a stop.
    FileLock dataLock(
        params.dataPath, [&host] { return host.StopRequested(); },
        [&host, &params] {
            // Called while this run waits for the lock. The wait can also end early, because the
            // lock polls StopRequested.
            host.Warn("waiting for another process to release its lock on " + params.dataPath);
        });
    if (host.StopRequested())
        return -1;
    BesideDataFiles beside(params.dataPath, params.varPath);
    const HaltCheck stop = [&host] { return host.StopRequested(); };
    std::unique_ptr<CRuleBase> projected;
    BackgroundWork saving;
    // Checked before data is moved, since both branches below depend on it.
    const bool keepsEveryVariable = KeepsEveryVariable(*data, projectionRoles);
    if (keepsEveryVariable) {
        // Keeping every variable in its place projects the base onto a copy
        // of itself: the records' base is then the projected one, as it
        // stands, and its file a copy of the first. Both are written while
        // the counting goes on, which only reads the base: writing them is
        // mostly waiting for the disk.
        projected = std::move(data);
        // The lambda holds a raw pointer to the base, which projected keeps alive until the test
        // below finishes. The background work polls its own stop flag rather than the host's.
        saving.Start(
            [&beside, &saving, base = projected.get()] {
                const HaltCheck halted = [&saving] { return saving.StopRequested(); };
                beside.PrepareRecords(*base, halted);
                beside.PrepareProjected(*base, true, halted);
            },
            stop);
    } else {
        // Otherwise the steps run in order: the records' file is prepared from the unprojected
        // base, which is then freed, and both files are committed and the lock released before any
        // counting starts.
        beside.PrepareRecords(*data, stop);
        if (beside.Stopped() || host.StopRequested())
            return -1;
        projected = data->Project({}, projectionRoles);
        data.reset();
        beside.PrepareProjected(*projected, false, stop);
        if (beside.Stopped())
            return -1;
        CommitBesideData(host, beside);
        dataLock.Release();
    }
    if (host.StopRequested())
        return -1;

    ReportLinguisticHeader(host, table, roles, choice, records, columns, antecedents, succedents);
    // Weighing the rules opens their part of the report with its own lines.
    SignificanceRun significance;
    std::unique_ptr<CRuleBase> holdoutMined;
    // A holdout gives a separate base to mine (holdoutMined). Without one, mining reads the
    // projected base.
    if (!PrepareSignificance(host, choice.significance, *projected, significance, holdoutMined))
        return -1;
    // Weighing opens its part of the report with its own lines, so the blank line is added only
    // without it.
    if (!choice.significance.active)
        host.AddOutputLine("");
    CRuleBase& mined = holdoutMined ? *holdoutMined : *projected;
    // N is the record count of the base being mined, so with a holdout it counts only the mined
    // records.
    const float N = static_cast<float>(mined.GetRuleCount());
    const SignificanceRun* weighing = choice.significance.active ? &significance : nullptr;
    return TestAndClose(
        host, choice, weighing, [&](const QuantifierChoice& quantifier, int& tested) {
            // While the files beside the data are still being written, the
            // results wait for them: a stop meanwhile hands nothing over.
            HeldResults held(host);
            // While the files are still being written, the results are held back from the host, so
            // that a stop or failed write hands over nothing.
            MiningHost& testing = keepsEveryVariable ? held : host;
            int found = 0;
            // The count-table route is taken only when nothing is weighed, because weighing needs
            // the records' base itself.
            if (input.throughCountTable && weighing == nullptr) {
                // The weighing reads the records' base: with it, the run counts
                // over the base directly.
                if (!CountTableFromRules(mined, counts, &host))
                    return -1;
                found =
                    TestCountTable(testing, counts, mined, quantifier, choice.maxLength, tested);
            } else if (choice.maxLength > 0) {
                found = TestConditionAssociations(testing, mined, quantifier, N, choice.maxLength,
                                                  tested);
            } else {
                found = TestProjectedAssociations(testing, mined, quantifier, N, tested);
            }
            if (found < 0)
                return -1;
            // Finish waits for the background writing. A failure or stop there drops the held
            // results.
            if (!saving.Finish() || beside.Stopped())
                return -1;
            // In the other branch the files were already committed before testing.
            if (keepsEveryVariable)
                CommitBesideData(host, beside);
            // The results reach the host only after the files are committed, and the lock is
            // released only after that.
            held.HandOver();
            dataLock.Release();
            projected.reset();
            return found;
        });
}

// The quantifier stage and the closing lines of a Linguistic run: `test`
// tests and places, returning the number found or -1; `significance`, when
// given, weighs the accepted rules.
template <class Test>
int TestAndClose(MiningHost& host, const CheckedParams& choice, const SignificanceRun* significance,
                 Test test)
{
    // Associations from an earlier run are released before the test places new ones.
    host.FreeAssociations();
    int tested = 0;
    QuantifierChoice quantifier{choice.quantifier, choice.r, choice.gamma, choice.reduction};
    quantifier.significance = significance;
    const int found = test(quantifier, tested);
    if (found < 0)
        return -1;

    host.AddOutputLine("");
    // When nothing is found, any associations placed during the test are released rather than kept
    // without a comment.
    if (found > 0) {
        host.SetAssociationsComment(Description(choice));
    } else {
        host.FreeAssociations();
    }
    host.AddOutputLine("");
    host.AddOutputLine(Format("Found %i associations.", found));
    // The caller gets the number tested, not the number found: RunOnTable reports that count.
    return tested;
}

} // namespace

bool RunMining(MiningHost& host, const RunInput& input)
{
    // Clears the checks of any earlier run, so that FirstFailedCheck describes only this one.
    host.ForgetFailedCheck();
    return RunSteps(host, input);
}

RunOutcome RunMiningOutcome(MiningHost& host, const RunInput& input)
{
    RunOutcome outcome;
    host.ForgetFailedCheck();
    // Only this entry catches bad_alloc. RunMining lets it propagate to its caller.
    try {
        if (RunSteps(host, input, &outcome.tested))
            return outcome;
    } catch (const std::bad_alloc&) {
        outcome.end = RunEnd::OutOfMemory;
        outcome.reason = "not enough memory for the run";
        return outcome;
    }
    // A stop takes precedence: a run that is stopped after a failed check still ends as Stopped.
    if (host.StopRequested()) {
        outcome.end = RunEnd::Stopped;
    } else {
        outcome.end = RunEnd::CheckFailed;
        outcome.check = host.FirstFailedCheck();
    }
    return outcome;
}

namespace {

bool RunSteps(MiningHost& host, const RunInput& input, int* tested)
{
    // The parameters are taken once, so changes in the window during the run have no effect on it.
    const MiningParams params = host.GetParams();
    host.ClearOutput();
    host.AddOutputLine("Initializing ...");
    host.SetStatusText("initialization...");

    // These file checks apply only when no table was passed in. A passed table needs no file.
    if (input.table == nullptr && params.dataPath.empty()) {
        host.ReportCheck(RunField::DataFile, "No file selected.");
        return false;
    }
    if (input.table == nullptr && !FileExists(params.dataPath)) {
        host.ReportCheck(RunField::DataFile, "File does not exists.");
        return false;
    }
    // CheckParams reports its own failed checks before returning nothing.
    const std::optional<CheckedParams> checked = CheckParams(host, params);
    if (!checked)
        return false;

    // Streaming is tried unless a table was passed or the whole file was asked for. Declined falls
    // through to the whole-table load below.
    if (params.method == MiningMethod::Linguistic && input.table == nullptr && !input.readWhole) {
        StreamedRecords streamed;
        switch (StreamRecords(host, params.dataPath, params.varPath,
                              static_cast<int>(checked->range), checked->maxLength, streamed)) {
        case StreamedRead::Filled:
            // A stop requested while streaming can still arrive after a full read, and is honoured
            // before the run goes on.
            if (host.StopRequested())
                return false;
            return RunOnTable(host, params, *checked, streamed.table, streamed.shape, tested, input,
                              std::move(streamed.base));
        case StreamedRead::Stopped:
            return false;
        case StreamedRead::Declined:
            break;
        }
    }
    if (params.method == MiningMethod::FTransform && input.table == nullptr && !input.readWhole) {
        StreamedFTransform learned;
        learned.allowance = input.recordAllowance;
        // The allowance limits how many records the streamed F-transform run may learn before it
        // declines.
        switch (StreamFTransform(host, params.dataPath, params.varPath, *checked, learned)) {
        case StreamedRead::Filled:
            return RunOnTable(host, params, *checked, learned.table, learned.shape, tested, input,
                              nullptr, &learned);
        case StreamedRead::Stopped:
            return false;
        case StreamedRead::Declined:
            break;
        }
    }

    // Columns with a table are first offered for direct labelling (Linguistic only). Otherwise, or
    // when that declines, they are copied into the table, which then goes through the usual path.
    if (input.columns != nullptr && input.table != nullptr) {
        if (params.method == MiningMethod::Linguistic) {
            StreamedRecords labelled;
            switch (LabelValueColumns(host, *input.columns, params.varPath,
                                      static_cast<int>(checked->range), checked->maxLength,
                                      labelled)) {
            case StreamedRead::Filled:
                if (host.StopRequested())
                    return false;
                return RunOnTable(host, params, *checked, labelled.table, labelled.shape, tested,
                                  input, std::move(labelled.base));
            case StreamedRead::Stopped:
                return false;
            case StreamedRead::Declined:
                break;
            }
        }
        FillTableFromColumns(*input.columns, *input.table);
    }

    DataTable own;
    DataTable& table = input.table != nullptr ? *input.table : own;
    DataShape shape;
    // Without an acceptShape, no memory check applies. Only the Linguistic method sets one.
    DataLoadOptions load; // a table without records is refused like a malformed one
    CsvReport csv;
    load.delimiter = params.delimiter;
    load.csvReport = &csv;
    if (params.method == MiningMethod::Linguistic)
        load.acceptShape = [&host](const DataShape& s) {
            if (TableFitsMemory(s.records, s.columns))
                return true;
            host.ReportCheck(RunField::DataFile,
                             "Too many columns or records: the data does not fit in memory.");
            return false;
        };
    // A passed table is never loaded, but its shape still goes through the same memory check.
    if (input.table != nullptr) {
        shape.columns = static_cast<int>(table.names.size());
        shape.records = table.rows.size();
        if (load.acceptShape && !load.acceptShape(shape))
            return false;
    } else {
        switch (LoadDataTable(params.dataPath, table, shape, load)) {
        case DataLoad::Ok:
            break;
        case DataLoad::Unreadable:
            host.ReportCheck(RunField::DataFile, "Error opening file with data.");
            ReportDataFault(host, params.dataPath, DescribeDataFault(params.dataPath));
            return false;
        // Only a CSV reader that recorded an error gives its text. Other formats get the generic
        // line and a fault description read from the file.
        case DataLoad::BadData:
            // A CSV table says what is wrong, and where.
            host.ReportCheck(RunField::DataFile, csv.error.empty()
                                                     ? std::string("Error reading data")
                                                     : "Error reading data: " + CsvErrorText(csv));
            ReportDataFault(host, params.dataPath,
                            csv.error.empty() ? DescribeDataFault(params.dataPath)
                                              : CsvErrorText(csv));
            return false;
        // The acceptShape callback has already reported the check.
        case DataLoad::Refused:
            return false;
        // Rethrown so that RunMiningOutcome reports it as OutOfMemory, like any other failed
        // allocation.
        case DataLoad::NoMemory:
            throw std::bad_alloc();
        }
    }
    // Notes from the CSV reader become warnings once the table is known to be readable.
    ReportCsvNotes(host, csv);
    if (host.StopRequested())
        return false;
    return RunMiningOnTable(host, params, *checked, table, shape, tested, input);
}

} // namespace

bool RunMiningOnTable(MiningHost& host, const MiningParams& params, const CheckedParams& checked,
                      DataTable& table, DataShape& shape, int* testedCount, const RunInput& input)
{
    // Passing no base means the Linguistic steps build and fill the records' base from the table.
    return RunOnTable(host, params, checked, table, shape, testedCount, input, nullptr);
}

namespace {

bool RunOnTable(MiningHost& host, const MiningParams& params, const CheckedParams& checked,
                DataTable& table, DataShape& shape, int* testedCount, const RunInput& input,
                std::unique_ptr<CRuleBase> filled, StreamedFTransform* learned)
{
    // Warnings about variables whose place differs between the variable file and the table's
    // names. They do not end the run.
    for (const std::string& line :
         MovedVariableLines(table.names, ReadVariableNames(params.varPath, shape.columns)))
        host.Warn(line);

    // The roles start as zeros and are filled in by the steps of the method.
    std::vector<int> roles(static_cast<std::size_t>(shape.columns), 0);
    int tested = 0;
    // The F-transform run finishes from what was already learned when streaming supplied it, and
    // otherwise reads the table.
    if (params.method == MiningMethod::Linguistic)
        tested =
            RunLinguistic(host, params, checked, table, shape, roles, input, std::move(filled));
    else if (learned != nullptr)
        tested = FinishFTransform(host, learned->work, checked, learned->roles);
    else
        tested = RunFTransform(host, params.varPath, checked, table, shape, roles);
    // A negative count means the steps ended at a check or a stop, and have already reported it.
    if (tested < 0)
        return false;

    host.AddOutputLine("");
    host.AddOutputLine(Format("Number of tested hypotheses: %i", tested));
    if (testedCount != nullptr)
        *testedCount = tested;
    return true;
}

} // namespace
