#include "fuzzy/rule_projection.h"

#include "fuzzy/linguistic_settings.h"
#include "fuzzy/settings.h"

#include <cstring>
#include <string_view>
#include <unordered_map>

namespace {

// New settings of the same kind over the same context, with copies of the
// user terms (and, for linguistic settings, the same parameters).
std::unique_ptr<CSettings> CopySettings(const CSettings& old)
{
    const double low = old.GetLow();
    const double high = old.GetHigh();
    std::unique_ptr<CBasicSettings> copy;
    if (std::strcmp(old.GetTypeName(), "linguistic") == 0) {
        auto linguistic = std::make_unique<CLinguisticSettings>(low, high);
        linguistic->CopyUserTerms(old);
        if (auto* source = dynamic_cast<const CLinguisticSettings*>(&old)) {
            linguistic->lingParams = source->lingParams;
            linguistic->RecomputeShapes();
        }
        copy = std::move(linguistic);
    } else if (std::strcmp(old.GetTypeName(), "triang") == 0) {
        copy = std::make_unique<CTriangSettings>(low, high);
        copy->CopyUserTerms(old);
    } else {
        // Basic settings: the same vocabulary over the same context keeps
        // the texts readable.
        copy = std::make_unique<CBasicSettings>(low, high);
        copy->CopyUserTerms(old);
    }
    return copy;
}

// Byte-wise comparison of two texts: 0 when equal, otherwise the difference
// of the first differing bytes (a text that ends counts as a zero byte).
int CompareBytes(const std::string& a, const std::string& b)
{
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; i++)
        if (a[i] != b[i])
            return static_cast<unsigned char>(a[i]) - static_cast<unsigned char>(b[i]);
    if (a.size() == b.size())
        return 0;
    return a.size() < b.size() ? -static_cast<unsigned char>(b[n])
                               : static_cast<unsigned char>(a[n]);
}

std::uint64_t Mix(std::uint64_t h, std::uint64_t v)
{
    h ^= v + 0x9e3779b97f4a7c15ULL + (h << 12) + (h >> 4);
    h *= 0xbf58476d1ce4e5b9ULL;
    return h ^ (h >> 31);
}

} // namespace

// ---------------------------------------------------------------------------
// Projection

std::unique_ptr<CRuleBase> CRuleBase::Project(std::span<const int> selection,
                                              std::span<const int> roles) const
{
    auto result = std::make_unique<CRuleBase>();
    result->descriptionType = descriptionType;
    if (comment)
        result->comment = comment;

    const int n = GetAntecedentCount();
    const int m = GetSuccedentCount();

    // Where each kept variable comes from and goes to.
    struct Carried {
        VariableIndex from;
        VariableIndex to;
    };
    std::vector<Carried> carried;
    for (int q = 0; q < n + m; q++) {
        const int role = roles.empty() ? (q < n ? 1 : 2) : roles[static_cast<std::size_t>(q)];
        if (role != 1 && role != 2)
            continue;
        const VariableIndex from = q < n ? q : ~(q - n);
        const CFuzzyVariable* old = GetVariable(from);
        std::unique_ptr<CSettings> settings = CopySettings(*old->settings);
        auto variable =
            std::make_unique<CFuzzyVariable>(old->name, settings.get(), old->discretization);
        auto& side = role == 1 ? result->antecedents : result->succedents;
        const int position = static_cast<int>(side.size());
        side.push_back(std::move(variable));
        settings.release(); // the variable's now
        const VariableIndex to = role == 1 ? position : ~position;
        carried.push_back({from, to});
    }
    // The pool index an old value last got in the new base, and for which
    // kept variable. One table for all variables: a table per variable would
    // grow with variables times values, gigabytes for ten thousand columns.
    // An old value shared by variables whose settings were shared meets a
    // different owner; AddValue then finds or makes the right value itself.
    std::vector<int> newIndex(values.size(), -1);
    std::vector<int> newOwner(values.size(), -1);

    result->inferenceMethod = inferenceMethod;
    result->defuzzMethod = defuzzMethod;

    const int ruleCount = GetRuleCount();
    int kept = 0;
    for (int r = 0; r < ruleCount; r++)
        if (selection.empty() || selection[static_cast<std::size_t>(r)] != 0)
            kept++;
    // Sized once: the columns of a data base run to millions of cells.
    for (Carried& c : carried)
        result->GetVariable(c.to)->valueIndices.resize(static_cast<std::size_t>(kept));

    int k = 0;
    for (int r = 0; r < ruleCount; r++) {
        if (!selection.empty() && selection[static_cast<std::size_t>(r)] == 0)
            continue;
        for (int ci = 0; ci < static_cast<int>(carried.size()); ci++) {
            const Carried& c = carried[static_cast<std::size_t>(ci)];
            const auto oldIndex = static_cast<std::size_t>(GetVariable(c.from)->valueIndices[r]);
            int& index = newIndex[oldIndex];
            // The same old value always has the same text, so AddValue
            // would find the value it made the first time.
            if (newOwner[oldIndex] != ci) {
                index = result->AddValue(values[static_cast<int>(oldIndex)]->text, c.to);
                newOwner[oldIndex] = ci;
            } else {
                result->values[index]->AddRef();
            }
            result->GetVariable(c.to)->valueIndices.Set(static_cast<std::size_t>(k), index);
        }
        k++;
    }

    result->ResetRuleState();
    result->inputs.assign(static_cast<std::size_t>(result->GetAntecedentCount()), 0.0);
    return result;
}

// ---------------------------------------------------------------------------
// Recognising values

const CRuleBase::Recognised& CRuleBase::RecogniseValue(int index)
{
    if (recognised.size() < values.size())
        recognised.resize(values.size());
    Recognised& entry = recognised[static_cast<std::size_t>(index)];
    // A user term added to the settings can change how a text reads.
    if (entry.done && (entry.vocabulary == nullptr ||
                       static_cast<int>(entry.vocabulary->userTerms.size()) == entry.userTermCount))
        return entry;
    const CValue* value = values[static_cast<std::size_t>(index)].get();
    CSettings* settings = GetSettings(value->variable);
    entry.vocabulary = dynamic_cast<const CBasicSettings*>(settings);
    entry.userTermCount =
        entry.vocabulary ? static_cast<int>(entry.vocabulary->userTerms.size()) : 0;
    entry.term = CLingTerm();
    entry.recognised = settings->ParseTerm(value->text, entry.term);
    entry.done = true;
    return entry;
}

bool CRuleBase::RecogniseCell(VariableIndex variable, int rule, CLingTerm& out)
{
    const Recognised& entry = RecogniseValue(GetVariable(variable)->valueIndices[rule]);
    out = entry.term;
    return entry.recognised;
}

// ---------------------------------------------------------------------------
// Comparison

int CRuleBase::CompareCells(VariableIndex a, int rule1, VariableIndex c, int rule2)
{
    const int first = GetVariable(a)->valueIndices[rule1];
    const int second = GetVariable(c)->valueIndices[rule2];
    RecogniseValue(first);
    RecogniseValue(second);
    const Recognised& ta = recognised[static_cast<std::size_t>(first)];
    const Recognised& tc = recognised[static_cast<std::size_t>(second)];
    if (!ta.recognised || !tc.recognised)
        return -1;
    if (ta.term.atomic != tc.term.atomic)
        return 100;
    if (ta.term.atomic < kAtomicSmall || ta.term.atomic > kAtomicBig)
        return CompareBytes(values[first]->text, values[second]->text);
    return CompareSpecificity(ta.term, tc.term);
}

int CRuleBase::CompareRules(int rule1, int rule2, int mode)
{
    bool antDiffer = false;
    for (int i = 0; i < GetAntecedentCount(); i++) {
        if (CompareCells(i, rule1, i, rule2) != 0) {
            antDiffer = true;
            break;
        }
    }
    bool sucDiffer = false;
    if (!antDiffer || mode != 0) {
        for (int s = 0; s < GetSuccedentCount(); s++) {
            if (CompareCells(~s, rule1, ~s, rule2) != 0) {
                sucDiffer = true;
                break;
            }
        }
    }
    bool holds;
    switch (mode) {
    case 0:
        holds = !antDiffer && !sucDiffer;
        break;
    case 1:
        holds = !antDiffer && sucDiffer;
        break;
    case 2:
        holds = antDiffer && !sucDiffer;
        break;
    case -1:
        holds = antDiffer && sucDiffer;
        break;
    default:
        holds = true;
        break;
    }
    return holds ? 0 : -1;
}

// ---------------------------------------------------------------------------
// Classes of equal meaning

std::vector<int> CRuleBase::ClassifyValues() const
{
    // Two texts of one column compare equal exactly when both are terms with
    // the same atomic term and either (small, medium, big) the same hedge
    // and sign, or (any other term) the same characters.
    std::vector<int> valueClass(values.size(), -1);
    std::unordered_map<std::string, int> classOf;
    std::string key;
    for (int i = 0; i < static_cast<int>(values.size()); i++) {
        const CValue* value = values[static_cast<std::size_t>(i)].get();
        if (value == nullptr)
            continue;
        // Read here rather than through the recognition memo: each value is
        // read once either way, and a const base is safe to classify.
        CLingTerm term;
        if (!GetSettings(value->variable)->ParseTerm(value->text, term))
            continue;
        key.clear();
        key += std::to_string(term.atomic);
        if (term.atomic >= kAtomicSmall && term.atomic <= kAtomicBig) {
            key += ' ';
            key += std::to_string(term.hedge);
            key += ' ';
            key += std::to_string(term.sign);
        } else {
            key += ':';
            key += value->text;
        }
        auto [found, added] = classOf.try_emplace(key, static_cast<int>(classOf.size()));
        valueClass[static_cast<std::size_t>(i)] = found->second;
    }
    return valueClass;
}

int CRuleBase::ClassifyParts(std::span<const VariableIndex> part,
                             const std::vector<int>& valueClass, LargeVector<int>& partClass) const
{
    const int ruleCount = GetRuleCount();
    partClass.assign(static_cast<std::size_t>(ruleCount), -1);
    std::vector<const IndexColumn*> columns;
    for (VariableIndex v : part)
        columns.push_back(&GetVariable(v)->valueIndices);
    auto cellClass = [&](const IndexColumn* column, int rule) {
        return valueClass[static_cast<std::size_t>((*column)[static_cast<std::size_t>(rule)])];
    };

    // One representative rule per class, found through an open-addressing
    // table of class numbers (-1 empty) kept at most half full. A data base
    // has up to one class per rule, and node-based maps cost a cache miss
    // and an allocation per entry.
    LargeVector<int> representative;
    LargeVector<std::uint64_t> representativeHash;
    std::size_t capacity = 1024;
    LargeVector<int> table(capacity, -1);
    auto slotOf = [&](std::uint64_t h) { return static_cast<std::size_t>(h) & (capacity - 1); };

    for (int r = 0; r < ruleCount; r++) {
        std::uint64_t h = 0x5851f42d4c957f2dULL;
        bool term = true;
        for (const IndexColumn* column : columns) {
            const int c = cellClass(column, r);
            if (c < 0) {
                term = false;
                break;
            }
            h = Mix(h, static_cast<std::uint64_t>(c));
        }
        if (!term)
            continue;
        std::size_t slot = slotOf(h);
        int found = -1;
        while (table[slot] >= 0) {
            const int candidate = table[slot];
            if (representativeHash[static_cast<std::size_t>(candidate)] == h) {
                const int other = representative[static_cast<std::size_t>(candidate)];
                bool same = true;
                for (const IndexColumn* column : columns) {
                    if (cellClass(column, r) != cellClass(column, other)) {
                        same = false;
                        break;
                    }
                }
                if (same) {
                    found = candidate;
                    break;
                }
            }
            slot = (slot + 1) & (capacity - 1);
        }
        if (found < 0) {
            // Classes are numbered in order of first occurrence.
            found = static_cast<int>(representative.size());
            representative.push_back(r);
            representativeHash.push_back(h);
            table[slot] = found;
            if (representative.size() * 2 > capacity) {
                capacity *= 2;
                table.assign(capacity, -1);
                for (std::size_t c = 0; c < representative.size(); c++) {
                    std::size_t s = slotOf(representativeHash[c]);
                    while (table[s] >= 0)
                        s = (s + 1) & (capacity - 1);
                    table[s] = static_cast<int>(c);
                }
            }
        }
        partClass[static_cast<std::size_t>(r)] = found;
    }
    return static_cast<int>(representative.size());
}

void CRuleBase::ClassifyRules(LargeVector<int>& antecedentClass,
                              LargeVector<int>& succedentClass) const
{
    const std::vector<int> valueClass = ClassifyValues();
    std::vector<VariableIndex> part;
    for (int i = 0; i < GetAntecedentCount(); i++)
        part.push_back(i);
    ClassifyParts(part, valueClass, antecedentClass);
    part.clear();
    for (int s = 0; s < GetSuccedentCount(); s++)
        part.push_back(~s);
    ClassifyParts(part, valueClass, succedentClass);
}

// ---------------------------------------------------------------------------
// Grouping

RuleGroups CRuleBase::GroupEqualRules(int mode)
{
    const int ruleCount = GetRuleCount();
    RuleGroups groups;

    if (mode == 0) {
        // Duplicates form classes over all cells of a rule: a rule equals a
        // group's first member exactly when it is in the first member's
        // class. So the groups are the classes with more than one member,
        // ordered by their lowest rule, which is how classes are numbered.
        std::vector<VariableIndex> all;
        for (int i = 0; i < GetAntecedentCount(); i++)
            all.push_back(i);
        for (int s = 0; s < GetSuccedentCount(); s++)
            all.push_back(~s);
        LargeVector<int> ruleClass;
        const int classCount = ClassifyParts(all, ClassifyValues(), ruleClass);
        std::vector<int> members(static_cast<std::size_t>(classCount), 0);
        for (int c : ruleClass)
            if (c >= 0)
                members[static_cast<std::size_t>(c)]++;
        std::vector<int> groupOf(static_cast<std::size_t>(classCount), -1);
        for (int r = 0; r < ruleCount; r++) {
            const int c = ruleClass[static_cast<std::size_t>(r)];
            if (c < 0 || members[static_cast<std::size_t>(c)] < 2)
                continue;
            int& group = groupOf[static_cast<std::size_t>(c)];
            if (group < 0) {
                group = static_cast<int>(groups.size());
                groups.emplace_back().reserve(
                    static_cast<std::size_t>(members[static_cast<std::size_t>(c)]));
            }
            groups[static_cast<std::size_t>(group)].push_back(r);
        }
    } else {
        std::vector<char> marked(static_cast<std::size_t>(ruleCount), 0);
        for (int i = 0; i < ruleCount; i++) {
            if (marked[static_cast<std::size_t>(i)])
                continue;
            std::vector<int>* group = nullptr;
            for (int j = i + 1; j < ruleCount; j++) {
                if (marked[static_cast<std::size_t>(j)] || CompareRules(i, j, mode) != 0)
                    continue;
                if (group == nullptr) {
                    group = &groups.emplace_back(1, i);
                    marked[static_cast<std::size_t>(i)] = 1;
                }
                group->push_back(j);
                marked[static_cast<std::size_t>(j)] = 1;
            }
        }
    }
    return groups;
}
