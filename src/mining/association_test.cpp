#include "mining/association_test.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <unordered_map>

#include "fuzzy/ling_term.h"
#include "fuzzy/rule_base.h"

namespace {

// How often the long loops look at the stop request.
constexpr int kPollEvery = 4096;

bool Stopped(MiningHost* host, int i)
{
    return host != nullptr && (i % kPollEvery) == 0 && host->StopRequested();
}

std::string Format(const char* format, auto... args)
{
    char buffer[256];
    std::snprintf(buffer, sizeof buffer, format, args...);
    return buffer;
}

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

} // namespace

bool CheckQuantifier(const FourFoldTable& table, int kind, float r, float gamma, float N)
{
    // Products and quotients of the floats in extended precision.
    const long double a = table.a;
    const bool support = a / static_cast<long double>(N) >= static_cast<long double>(r);
    if (kind == kImplicational) {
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

bool CountFourFoldTables(CRuleBase& rules, int kind, std::vector<FourFoldTable>& tables,
                         MiningHost* host)
{
    tables.clear();
    std::vector<int> antClass;
    std::vector<int> sucClass;
    rules.ClassifyRules(antClass, sucClass);
    if (host != nullptr && host->StopRequested())
        return false;
    const int count = static_cast<int>(antClass.size());

    // Distinct rules in order of first occurrence. A part with a text that is
    // not a term equals nothing, so its rule stands alone.
    std::unordered_map<std::uint64_t, int> distinct;
    distinct.reserve(static_cast<std::size_t>(count) / 4 + 16);
    std::vector<int> distinctAnt;
    std::vector<int> distinctSuc;
    int antClasses = 0;
    int sucClasses = 0;
    for (int i = 0; i < count; ++i) {
        if (Stopped(host, i))
            return false;
        const int ac = antClass[i];
        const int sc = sucClass[i];
        antClasses = std::max(antClasses, ac + 1);
        sucClasses = std::max(sucClasses, sc + 1);
        int k = -1;
        if (ac >= 0 && sc >= 0) {
            const std::uint64_t key =
                (static_cast<std::uint64_t>(static_cast<std::uint32_t>(ac)) << 32) |
                static_cast<std::uint32_t>(sc);
            auto [it, inserted] = distinct.try_emplace(key, static_cast<int>(tables.size()));
            if (!inserted)
                k = it->second;
        }
        if (k < 0) {
            tables.push_back(FourFoldTable{i, 1, 0, 0, 0});
            distinctAnt.push_back(ac);
            distinctSuc.push_back(sc);
        } else {
            ++tables[static_cast<std::size_t>(k)].a;
        }
    }

    // Records per antecedent part and per succedent part: the records other
    // than the rule's own that share its antecedent all differ in the
    // succedent, and likewise the other way round.
    std::vector<int> antTotal(static_cast<std::size_t>(antClasses), 0);
    std::vector<int> sucTotal(static_cast<std::size_t>(sucClasses), 0);
    for (std::size_t k = 0; k < tables.size(); ++k) {
        if (distinctAnt[k] >= 0)
            antTotal[static_cast<std::size_t>(distinctAnt[k])] += tables[k].a;
        if (distinctSuc[k] >= 0)
            sucTotal[static_cast<std::size_t>(distinctSuc[k])] += tables[k].a;
    }
    for (std::size_t k = 0; k < tables.size(); ++k) {
        FourFoldTable& t = tables[k];
        t.b = distinctAnt[k] >= 0 ? antTotal[static_cast<std::size_t>(distinctAnt[k])] - t.a : 0;
        if (kind == kSymmetrical) {
            t.c =
                distinctSuc[k] >= 0 ? sucTotal[static_cast<std::size_t>(distinctSuc[k])] - t.a : 0;
            t.d = count - t.a - t.b - t.c;
        }
    }
    return true;
}

std::vector<int> ProjectionRoles(const std::vector<int>& roles)
{
    std::vector<int> result(roles.size(), 0);
    for (std::size_t i = 0; i < roles.size(); ++i)
        result[i] = roles[i] == 1 || roles[i] == 2 ? roles[i] : 0;
    return result;
}

int TestAssociations(MiningHost& host, CRuleBase& data, const std::vector<int>& roles, int kind,
                     float r, float gamma, float N, float reduction, int& tested)
{
    host.SetStatusText("computing ...");
    const std::vector<int> projectionRoles = ProjectionRoles(roles);
    std::unique_ptr<CRuleBase> projected = data.Project({}, projectionRoles);
    if (host.StopRequested())
        return -1;
    return TestProjectedAssociations(host, *projected, kind, r, gamma, N, reduction, tested);
}

int TestProjectedAssociations(MiningHost& host, CRuleBase& projected, int kind, float r,
                              float gamma, float N, float reduction, int& tested)
{
    host.SetStatusText("computing ...");
    const int l = projected.GetRuleCount();

    // Grouping, numbering, representatives, tables and counting happen in one
    // linear pass; the stages are still shown in turn.
    host.SetStatusText("computing ...Stage 0");
    std::vector<FourFoldTable> tables;
    if (!CountFourFoldTables(projected, kind, tables, &host))
        return -1;
    for (const char* stage : {"computing ...Stage 1", "computing ...Stage 2",
                              "computing ...Stage 3", "computing ...Stage 4"}) {
        if (host.StopRequested())
            return -1;
        host.SetStatusText(stage);
    }

    host.SetStatusText("testing ...");
    std::vector<int> passed(static_cast<std::size_t>(l), 0);
    int passedCount = 0;
    const int m = static_cast<int>(tables.size());
    for (int k = 0; k < m; ++k) {
        if (k % kPollEvery == 0) {
            if (host.StopRequested())
                return -1;
            host.ReportProgress(static_cast<int>(100LL * k / m));
        }
        const FourFoldTable& t = tables[static_cast<std::size_t>(k)];
        ++tested;
        if (!CheckQuantifier(t, kind, r, gamma, N))
            continue;
        passed[static_cast<std::size_t>(t.representative)] = 1;
        ++passedCount;
        host.AddOutputLine(Format("No. %4i:  ", t.representative + 1) +
                           projected.GetRuleText(t.representative));
        host.AddOutputLine(Format("           a=%-4i b=%-4i c=%-4i d=%-4i", t.a, t.b, t.c, t.d));
        const double support = static_cast<double>(t.a) / l;
        if (kind == kImplicational) {
            const double confidence = static_cast<double>(t.a) / (t.a + t.b);
            host.AddOutputLine(Format("           r'=%1.3f  gamma'=%1.3f", support, confidence));
        } else {
            host.AddOutputLine(Format("           r'=%1.3f", support));
        }
    }
    if (passedCount == 0)
        return 0;
    if (host.StopRequested())
        return -1;

    std::unique_ptr<CRuleBase> associations = projected.Project(passed);
    std::unique_ptr<CRuleBase> result;
    if (kind == kImplicational && reduction == 1.0f) {
        // Every decision is taken against all passed associations. Only rules
        // with the same antecedent can reduce one another, so each rule is
        // compared with its antecedent class only.
        std::vector<int> antClass;
        std::vector<int> sucClass;
        associations->ClassifyRules(antClass, sucClass);
        std::unordered_map<int, std::vector<int>> byAntecedent;
        for (int i = 0; i < associations->GetRuleCount(); ++i) {
            if (antClass[static_cast<std::size_t>(i)] >= 0)
                byAntecedent[antClass[static_cast<std::size_t>(i)]].push_back(i);
        }
        std::vector<int> keep(static_cast<std::size_t>(associations->GetRuleCount()), 1);
        for (int i = 0; i < associations->GetRuleCount(); ++i) {
            if (Stopped(&host, i))
                return -1;
            const int ac = antClass[static_cast<std::size_t>(i)];
            if (ac < 0)
                continue;
            for (int other : byAntecedent[ac]) {
                const int sc = sucClass[static_cast<std::size_t>(i)];
                const bool succedentDiffers =
                    sc < 0 || sc != sucClass[static_cast<std::size_t>(other)];
                if (other != i && succedentDiffers && SuccedentsReduce(*associations, i, other)) {
                    keep[static_cast<std::size_t>(i)] = 0;
                    break;
                }
            }
        }
        result = associations->Project(keep);
    } else {
        result = associations->Project();
    }
    associations.reset();
    if (host.StopRequested())
        return -1;
    const int found = result->GetRuleCount();
    host.PlaceAssociations(std::move(result));
    return found;
}
