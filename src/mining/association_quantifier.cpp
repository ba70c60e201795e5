#include "mining/association_quantifier.h"

#include <algorithm>
#include <memory>
#include <string>
#include <unordered_map>

#include "fuzzy/ling_term.h"
#include "fuzzy/rule_base.h"
#include "mining/count_table.h"
#include "mining/part_keys.h"
#include "mining/significance.h"
#include "mining/stop_poll.h"
#include "platform/large_allocation.h"
#include "platform/text_format.h"

namespace {

// Whether succedent terms of rule and other allow reducing rule away: for
// every succedent the same atomic term and sign, and rule's term no narrower.
bool SuccedentsReduce(CRuleBase& passed, int rule, int other)
{
    for (int s = 0; s < passed.GetSuccedentCount(); ++s) {
        CLingTerm mine;
        CLingTerm theirs;
        // A text that is not a term has no atomic term or sign to compare.
        if (!passed.RecogniseCell(SuccedentIndex(s), rule, mine) ||
            !passed.RecogniseCell(SuccedentIndex(s), other, theirs))
            return false;
        if (mine.atomic != theirs.atomic || mine.sign != theirs.sign)
            return false;
        if (SpecificityRank(mine) < SpecificityRank(theirs))
            return false;
    }
    return true;
}

// Marks in keep (one per rule of passed, 1 to keep) the rules that the
// reduction drops. Every decision is taken against all passed associations.
// Only rules with the same antecedent can reduce one another, so each rule is
// compared with its antecedent class only. False when stopped.
bool Reduce(MiningHost& host, CRuleBase& passed, std::vector<int>& keep)
{
    std::vector<int> antClass;
    std::vector<int> sucClass;
    PartClasses(passed, antClass, sucClass);
    std::unordered_map<int, std::vector<int>> byAntecedent;
    const int count = passed.GetRuleCount();
    for (int i = 0; i < count; ++i) {
        if (antClass[static_cast<std::size_t>(i)] >= 0)
            byAntecedent[antClass[static_cast<std::size_t>(i)]].push_back(i);
    }
    keep.assign(static_cast<std::size_t>(count), 1);
    StopPoll poll(&host, count);
    for (int i = 0; i < count; ++i) {
        if (poll.At(i))
            return false;
        const int ac = antClass[static_cast<std::size_t>(i)];
        if (ac < 0)
            continue;
        for (int other : byAntecedent[ac]) {
            const int sc = sucClass[static_cast<std::size_t>(i)];
            const bool succedentDiffers = sc < 0 || sc != sucClass[static_cast<std::size_t>(other)];
            if (other != i && succedentDiffers && SuccedentsReduce(passed, i, other)) {
                keep[static_cast<std::size_t>(i)] = 0;
                break;
            }
        }
    }
    return true;
}

// The three report lines of a passed hypothesis; the implicational kind
// prints c and d as 0.
void ReportPassed(MiningHost& host, const FourFoldTable& t, const std::string& ruleText,
                  QuantifierKind kind, int records)
{
    host.AddOutputLine(Format("No. %4i:  ", t.representative + 1) + ruleText);
    const bool implicational = kind == QuantifierKind::Implicational;
    host.AddOutputLine(Format("           a=%-4i b=%-4i c=%-4i d=%-4i", t.a, t.b,
                              implicational ? 0 : t.c, implicational ? 0 : t.d));
    const double support = static_cast<double>(t.a) / records;
    if (implicational) {
        const double confidence = static_cast<double>(t.a) / (t.a + t.b);
        host.AddOutputLine(Format("           r'=%1.3f  gamma'=%1.3f", support, confidence));
    } else {
        host.AddOutputLine(Format("           r'=%1.3f", support));
    }
}

// The stages of the counting as the status shows them.
bool ShowCountingStages(MiningHost& host)
{
    for (const char* stage : {"computing ...Stage 1", "computing ...Stage 2",
                              "computing ...Stage 3", "computing ...Stage 4"}) {
        if (host.StopRequested())
            return false;
        host.SetStatusText(stage);
    }
    return true;
}

void AttachEvidence(const RuleEvidence& e, AssociationCounts& counts)
{
    counts.tested = true;
    counts.pValue = e.heldOutTested ? e.heldOutP : e.pValue;
    counts.pAdjusted = e.heldOutTested ? e.heldOutAdjusted : e.pAdjusted;
}

// Weighs the accepted tables (conditions over `antecedents`), after the line
// of the correction that opens the rules' part of the report. `evidence` gets
// one entry per table; false when stopped.
bool Weigh(MiningHost& host, CRuleBase& mined, const QuantifierChoice& quantifier,
           const std::vector<FourFoldTable>& tables,
           const std::vector<const std::vector<int>*>& antecedents, long long m,
           std::vector<RuleEvidence>& evidence, const std::vector<ConditionSet>* counted = nullptr)
{
    const SignificanceRun& run = *quantifier.significance;
    if (run.choice.correctionGiven)
        host.AddOutputLine(MultipleTestingLine(run.choice, m));
    host.AddOutputLine("");
    std::vector<RuleCandidate> candidates;
    for (std::size_t i = 0; i < tables.size(); ++i)
        candidates.push_back(RuleCandidate{tables[i], *antecedents[i]});
    if (!WeighRules(host, mined, candidates, m, run, evidence, counted))
        return false;
    const bool any = std::any_of(evidence.begin(), evidence.end(),
                                 [](const RuleEvidence& e) { return e.reported; });
    if (!any && !tables.empty())
        host.AddOutputLine(NoneSurvivesLine(run.choice));
    return true;
}

// Reduces the passed associations when asked and places the result with the
// counts of its rules. Returns the number placed, or -1 when stopped.
int PlaceResult(MiningHost& host, std::unique_ptr<CRuleBase> passed,
                const std::vector<FourFoldTable>& passedTables, const QuantifierChoice& quantifier,
                const std::vector<RuleEvidence>* evidence = nullptr)
{
    std::vector<int> keep(passedTables.size(), 1);
    std::unique_ptr<CRuleBase> result;
    if (quantifier.kind == QuantifierKind::Implicational && quantifier.reduction) {
        if (!Reduce(host, *passed, keep))
            return -1;
        result = passed->Project(keep);
    } else {
        result = passed->Project();
    }
    passed.reset();
    if (host.StopRequested())
        return -1;
    std::vector<AssociationCounts> counts;
    for (std::size_t i = 0; i < passedTables.size(); ++i) {
        if (keep[i]) {
            const FourFoldTable& t = passedTables[i];
            counts.push_back(AssociationCounts{t.a, t.b, t.c, t.d, t.representative + 1});
            if (evidence != nullptr)
                AttachEvidence((*evidence)[i], counts.back());
        }
    }
    const int found = result->GetRuleCount();
    host.PlaceAssociations(std::move(result));
    host.PlaceAssociationCounts(std::move(counts));
    return found;
}

// Reports a passed hypothesis and appends its rule to `passed`, with the
// texts cellText gives each variable.
template <class CellText>
void AppendPassed(MiningHost& host, CRuleBase& passed, const FourFoldTable& t, QuantifierKind kind,
                  int records, CellText cellText)
{
    std::string text;
    const int antecedents = passed.GetAntecedentCount();
    for (int i = 0; i < antecedents; ++i) {
        const std::string cell = cellText(i);
        passed.GetVariable(i)->valueIndices.push_back(passed.AddValue(cell, i));
        text += (i > 0 ? " | " : "") + cell;
    }
    text += " => ";
    for (int i = 0; i < passed.GetSuccedentCount(); ++i) {
        const VariableIndex v = SuccedentIndex(i);
        const std::string cell = cellText(v);
        passed.GetVariable(v)->valueIndices.push_back(passed.AddValue(cell, v));
        text += (i > 0 ? " | " : "") + cell;
    }
    ReportPassed(host, t, text, kind, records);
}

// Places the rules AppendPassed gathered. Returns their number, or -1 when
// stopped.
int PlacePassed(MiningHost& host, std::unique_ptr<CRuleBase> passed,
                const std::vector<FourFoldTable>& passedTables, const QuantifierChoice& quantifier)
{
    if (passedTables.empty())
        return 0;
    passed->ResetRuleState();
    if (host.StopRequested())
        return -1;
    return PlaceResult(host, std::move(passed), passedTables, quantifier);
}

} // namespace

bool CheckQuantifier(const FourFoldTable& table, QuantifierKind kind, float r, float gamma, float N)
{
    // Products and quotients of the floats in extended precision.
    const long double a = table.a;
    const bool support = a / static_cast<long double>(N) >= static_cast<long double>(r);
    if (kind == QuantifierKind::Implicational) {
        const long double ab = static_cast<long double>(table.a) + table.b;
        return a >= static_cast<long double>(gamma) * ab && support;
    }
    // 64-bit products: with a million records a * d no longer fits an int.
    const std::int64_t ad = static_cast<std::int64_t>(table.a) * table.d;
    const std::int64_t bc = static_cast<std::int64_t>(table.b) * table.c;
    return ad >= bc && support;
}

bool IsReducedAway(CRuleBase& passed, int rule)
{
    const int count = passed.GetRuleCount();
    for (int i = 0; i < count; ++i) {
        if (i == rule)
            continue;
        if (passed.CompareRules(i, rule, 1) == 0 && SuccedentsReduce(passed, rule, i))
            return true;
    }
    return false;
}

int MinimalSupport(float r, float N, int records)
{
    // The support test of CheckQuantifier, a / N >= r, is monotone in a.
    FourFoldTable t;
    int low = 0;
    int high = records + 1;
    while (low < high) {
        t.a = low + (high - low) / 2;
        const bool enough = static_cast<long double>(t.a) / static_cast<long double>(N) >=
                            static_cast<long double>(r);
        if (enough)
            high = t.a;
        else
            low = t.a + 1;
    }
    return low;
}

VariableRole LinguisticRole(int code)
{
    return code == 1   ? VariableRole::Antecedent
           : code == 2 ? VariableRole::Succedent
                       : VariableRole::Ignored;
}

std::vector<int> ProjectionRoles(const std::vector<int>& roles)
{
    // The projection's coding: 1 antecedent, 2 succedent, 0 dropped.
    std::vector<int> result(roles.size(), 0);
    for (std::size_t i = 0; i < roles.size(); ++i) {
        const VariableRole role = LinguisticRole(roles[i]);
        result[i] = role == VariableRole::Antecedent ? 1 : role == VariableRole::Succedent ? 2 : 0;
    }
    return result;
}

int TestAssociations(MiningHost& host, CRuleBase& data, const std::vector<int>& roles,
                     const QuantifierChoice& quantifier, float N, int& tested)
{
    host.SetStatusText("computing ...");
    const std::vector<int> projectionRoles = ProjectionRoles(roles);
    std::unique_ptr<CRuleBase> projected = data.Project({}, projectionRoles);
    if (host.StopRequested())
        return -1;
    return TestProjectedAssociations(host, *projected, quantifier, N, tested);
}

int TestProjectedAssociations(MiningHost& host, CRuleBase& projected,
                              const QuantifierChoice& quantifier, float N, int& tested)
{
    host.SetStatusText("computing ...");
    const int l = projected.GetRuleCount();

    // Grouping, numbering, representatives, tables and counting happen in one
    // linear pass; the stages are still shown in turn.
    host.SetStatusText("computing ...Stage 0");
    // Sorting the records on their byte digits holds no table a rule: a rule
    // base of millions of distinct rules keeps only the tables that pass.
    // Where the digits take more than a byte, the tables of all rules.
    std::vector<FourFoldTable> tables;
    int m = 0;
    bool stopped = false;
    const TableFilter passes = [&](const FourFoldTable& t) {
        return CheckQuantifier(t, quantifier.kind, quantifier.r, quantifier.gamma, N);
    };
    if (CountPassingRuleTables(projected, tables, m, &host, stopped, passes)) {
        if (stopped)
            return -1;
    } else {
        if (!CountFourFoldTables(projected, tables, &host))
            return -1;
        m = static_cast<int>(tables.size());
    }
    if (!ShowCountingStages(host))
        return -1;

    host.SetStatusText("testing ...");
    LargeVector<int> passed(static_cast<std::size_t>(l), 0); // one per record
    std::vector<FourFoldTable> passedTables;
    tested += m - static_cast<int>(tables.size());
    StopPoll poll(&host, static_cast<long long>(tables.size()));
    for (std::size_t k = 0; k < tables.size(); ++k) {
        if (poll.At(static_cast<long long>(k)))
            return -1;
        const FourFoldTable& t = tables[k];
        ++tested;
        if (!CheckQuantifier(t, quantifier.kind, quantifier.r, quantifier.gamma, N))
            continue;
        passedTables.push_back(t);
        if (quantifier.significance != nullptr)
            continue; // reported once weighed
        passed[static_cast<std::size_t>(t.representative)] = 1;
        ReportPassed(host, t, projected.GetRuleText(t.representative), quantifier.kind, l);
    }
    std::vector<RuleEvidence> evidence;
    if (quantifier.significance != nullptr) {
        std::vector<int> all(static_cast<std::size_t>(projected.GetAntecedentCount()));
        for (std::size_t v = 0; v < all.size(); ++v)
            all[v] = static_cast<int>(v);
        std::vector<RuleEvidence> weighed;
        if (!Weigh(host, projected, quantifier, passedTables,
                   std::vector<const std::vector<int>*>(passedTables.size(), &all), m, weighed))
            return -1;
        std::vector<FourFoldTable> reported;
        for (std::size_t i = 0; i < passedTables.size(); ++i) {
            if (!weighed[i].reported)
                continue;
            const FourFoldTable& t = passedTables[i];
            passed[static_cast<std::size_t>(t.representative)] = 1;
            ReportPassed(host, t, projected.GetRuleText(t.representative), quantifier.kind, l);
            ReportEvidence(host, weighed[i]);
            reported.push_back(t);
            evidence.push_back(weighed[i]);
        }
        passedTables = std::move(reported);
    }
    if (passedTables.empty())
        return 0;
    if (host.StopRequested())
        return -1;
    // The passed rules in record order of their representatives, which is
    // the order of the tables.
    return PlaceResult(host, projected.Project(passed), passedTables, quantifier,
                       quantifier.significance != nullptr ? &evidence : nullptr);
}

int TestConditionAssociations(MiningHost& host, CRuleBase& projected,
                              const QuantifierChoice& quantifier, float N, int maxLength,
                              int& tested)
{
    host.SetStatusText("computing ...");
    const int l = projected.GetRuleCount();
    host.SetStatusText("computing ...Stage 0");
    std::vector<ConditionSet> sets;
    // Only the accepted tables are held: all of them would cost memory in
    // proportion to the hypotheses of every set. The quantifier accepts no
    // table below the least support.
    const int minSupport = MinimalSupport(quantifier.r, N, l);
    // Productive rules are weighed against their generalisations, which are
    // tables of shorter sets with at least the rule's support: those are
    // held too (the rules are picked from them below).
    const bool generalisations =
        quantifier.significance != nullptr && quantifier.significance->choice.pruneUnproductive;
    const TableFilter accepted = [&quantifier, N, generalisations,
                                  minSupport](const FourFoldTable& t) {
        return generalisations
                   ? t.a >= minSupport
                   : CheckQuantifier(t, quantifier.kind, quantifier.r, quantifier.gamma, N);
    };
    if (!CountConditionSets(projected, maxLength, minSupport, sets, &host, accepted, minSupport) ||
        !ShowCountingStages(host))
        return -1;

    host.SetStatusText("testing ...");
    long long total = 0;
    for (const ConditionSet& s : sets)
        total += static_cast<long long>(s.tables.size());
    // The passed rules with "ignor" for the antecedents outside their set.
    std::unique_ptr<CRuleBase> passed =
        projected.Project(std::vector<int>(static_cast<std::size_t>(l), 0));
    std::vector<FourFoldTable> passedTables;
    const int antecedents = projected.GetAntecedentCount();
    StopPoll poll(&host, total);
    long long done = 0;
    std::vector<FourFoldTable> acceptedTables;
    std::vector<const std::vector<int>*> acceptedSets;
    long long hypotheses = 0;
    for (const ConditionSet& s : sets) {
        hypotheses += s.hypotheses;
        for (const FourFoldTable& t : s.tables) {
            if (poll.At(done++))
                return -1;
            if (!CheckQuantifier(t, quantifier.kind, quantifier.r, quantifier.gamma, N))
                continue;
            acceptedTables.push_back(t);
            acceptedSets.push_back(&s.antecedents);
        }
    }
    tested += static_cast<int>(hypotheses);
    std::vector<RuleEvidence> evidence;
    if (quantifier.significance != nullptr) {
        // Sets the pruning skipped belong to the family too.
        const long long m = quantifier.significance->choice.correctionGiven
                                ? hypotheses + SkippedHypotheses(projected, maxLength, sets)
                                : hypotheses;
        if (!Weigh(host, projected, quantifier, acceptedTables, acceptedSets, m, evidence, &sets))
            return -1;
    }
    std::vector<char> inSet(static_cast<std::size_t>(antecedents), 0);
    std::vector<RuleEvidence> reportedEvidence;
    for (std::size_t k = 0; k < acceptedTables.size(); ++k) {
        if (!evidence.empty() && !evidence[k].reported)
            continue;
        const FourFoldTable& t = acceptedTables[k];
        std::fill(inSet.begin(), inSet.end(), 0);
        for (int v : *acceptedSets[k])
            inSet[static_cast<std::size_t>(v)] = 1;
        AppendPassed(host, *passed, t, quantifier.kind, l, [&](VariableIndex v) {
            return v >= 0 && !inSet[static_cast<std::size_t>(v)]
                       ? std::string("ignor")
                       : projected.GetCellText(v, t.representative);
        });
        passedTables.push_back(t);
        if (!evidence.empty()) {
            ReportEvidence(host, evidence[k]);
            reportedEvidence.push_back(evidence[k]);
        }
    }
    if (passedTables.empty())
        return 0;
    passed->ResetRuleState();
    if (host.StopRequested())
        return -1;
    return PlaceResult(host, std::move(passed), passedTables, quantifier,
                       quantifier.significance != nullptr ? &reportedEvidence : nullptr);
}

int TestCountTable(MiningHost& host, const CountTable& counts, const CRuleBase& variables,
                   const QuantifierChoice& quantifier, int maxLength, int& tested)
{
    host.SetStatusText("computing ...");
    const auto l = static_cast<int>(counts.records);
    const float N = static_cast<float>(l);
    host.SetStatusText("computing ...Stage 0");
    std::vector<CountedHypothesis> hypotheses;
    long long counted = 0;
    const TableFilter accepted = [&quantifier, N](const FourFoldTable& t) {
        return CheckQuantifier(t, quantifier.kind, quantifier.r, quantifier.gamma, N);
    };
    if (maxLength > 0) {
        if (!ConditionHypotheses(counts, maxLength, MinimalSupport(quantifier.r, N, l), hypotheses,
                                 counted, &host, accepted))
            return -1;
    } else {
        hypotheses = FullHypotheses(counts, accepted, &counted);
    }
    if (!ShowCountingStages(host))
        return -1;

    host.SetStatusText("testing ...");
    tested += static_cast<int>(counted);
    std::unique_ptr<CRuleBase> passed =
        variables.Project(std::vector<int>(static_cast<std::size_t>(variables.GetRuleCount()), 0));
    std::vector<FourFoldTable> passedTables;
    const int antecedents = counts.Antecedents();
    StopPoll poll(&host, static_cast<long long>(hypotheses.size()));
    long long done = 0;
    for (const CountedHypothesis& h : hypotheses) {
        if (poll.At(done++))
            return -1;
        if (!CheckQuantifier(h.table, quantifier.kind, quantifier.r, quantifier.gamma, N))
            continue;
        AppendPassed(host, *passed, h.table, quantifier.kind, l, [&](VariableIndex v) {
            const int column = v >= 0 ? v : antecedents + ~v;
            const std::uint16_t code = h.codes[static_cast<std::size_t>(column)];
            return code == kAbsentLabel ? std::string("ignor") : counts.Labels(column)[code];
        });
        passedTables.push_back(h.table);
    }
    return PlacePassed(host, std::move(passed), passedTables, quantifier);
}
