/*
 * Implements the rule base's variables, its reference-counted value pool and the changes to both.
 * GetVariable maps a signed index to an antecedent or, through the bitwise complement, to a
 * succedent. AddValue finds or creates a pool value keyed by text, settings object and
 * discretisation, so variables that share settings and discretisation share values, and it counts
 * one reference per cell. RemoveVariable releases its column's references, hands surviving values
 * to a compatible variable and renumbers the rest. Settings objects may be shared between
 * variables, so the destructor deletes each distinct one once.
 */
#include "fuzzy/rule_base.h"

#include "fuzzy/fuzzy_discrete_set.h"
#include "fuzzy/linguistic_settings.h"
#include "fuzzy/settings.h"
#include "fuzzy/universe.h"

#include <functional>
#include <unordered_set>
#include <utility>

// ---------------------------------------------------------------------------
// Variables and values

CFuzzyVariable::CFuzzyVariable(std::string name_, CSettings* settings_, int discretization_)
    : name(std::move(name_)), discretization(discretization_), settings(settings_)
{
}

CValue::CValue(std::string text_, VariableIndex variable_)
    : text(std::move(text_)), variable(variable_)
{
}

CValue::~CValue() = default;

int CValue::AddRef()
{
    return ++refCount;
}

int CValue::AddRefs(int count)
{
    return refCount += count;
}

int CValue::Release()
{
    return --refCount;
}

CFuzValue::CFuzValue(std::string text_, VariableIndex variable_)
    : CValue(std::move(text_), variable_)
{
}

CFuzValue::~CFuzValue() = default;

void CFuzValue::Build(CRuleBase& base)
{
    // Clearing first means a value whose settings are not CBasicSettings ends with a null set
    // rather than a stale one.
    fuzzySet.reset();
    // Only the settings with a vocabulary read texts into sets.
    auto* settings = dynamic_cast<CBasicSettings*>(base.GetSettings(variable));
    if (settings == nullptr)
        return;
    std::unique_ptr<CFuzzyDiscreteSet> set(
        settings->ParseToFuzzySet(text, base.GetDiscretization(variable)));
    set->UnmarkTemporary();
    // A set that is zero everywhere (LastNonZero gives -1) is kept as parsed rather than
    // compressed.
    if (set->LastNonZero() != -1)
        fuzzySet = std::make_unique<CCompressedFuzzyDiscreteSet>(*set);
    else
        fuzzySet = std::move(set);
}

// The coefficients start at 0.0; AddValue passes the antecedent count plus one.
CLinCValue::CLinCValue(std::string text_, VariableIndex variable_, int coefficientCount)
    : CValue(std::move(text_), variable_), coefficients(static_cast<std::size_t>(coefficientCount))
{
}

CLinCValue::~CLinCValue() = default;

void CLinCValue::Build(CRuleBase&) {}

// ---------------------------------------------------------------------------
// Construction

CRuleBase::CRuleBase() = default;

CRuleBase::CRuleBase(int antecedentCount, int succedentCount, std::span<const std::string> names,
                     std::span<const int> roles, const CUniverse& contexts, int discretization)
{
    comment = kPlaceholderRuleBaseComment;
    descriptionType = 0;
    // Variables are numbered by role, not by i: with roles {0, 2, 1}, names[0] becomes antecedent
    // 0, names[1] makes no variable, and names[2] becomes succedent 0. Each still takes contexts
    // interval i.
    for (int i = 0; i < antecedentCount + succedentCount; i++) {
        int role = roles[i];
        if (role != 0 && role != 1)
            continue;
        const CInterval& context = contexts.intervals[static_cast<std::size_t>(i)];
        auto settings = std::make_unique<CLinguisticSettings>(context.low, context.high);
        auto variable = std::make_unique<CFuzzyVariable>(names[i], settings.get(), discretization);
        (role == 0 ? antecedents : succedents).push_back(std::move(variable));
        // Release comes after push_back, so if push_back throws, the unique_ptr still deletes the
        // settings.
        settings.release(); // the variable's now
    }
    inferenceMethod = &FunctionalMethodList[0];
    defuzzMethod = &DefuzzMethodTable[2];
    // The columns were just created, so this sizes fired and enabled to whatever rule count they
    // report.
    ResetRuleState();
    // One input per antecedent that was created, not per antecedentCount.
    inputs.assign(static_cast<std::size_t>(GetAntecedentCount()), 0.0);
    name = kPlaceholderRuleBaseName;
}

CRuleBase::~CRuleBase()
{
    comment.reset();
    name.reset();
    fired.clear();
    enabled.clear();
    inputs.clear();
    // Everything goes at once, with what removing every variable in turn
    // would leave: each value and variable deleted, a settings object shared
    // by several variables deleted once. Removing them one by one costs
    // variables times values, minutes for a table of ten thousand columns.
    // Values taken by AddValue but never put into a cell go too.
    valueIndex.clear();
    // The index keys view the texts of pool values, so the index is emptied before the values that
    // back those views.
    recognised.clear();
    values.clear();
    // Tracks settings already deleted, so a settings object shared by several variables is deleted
    // only once.
    std::unordered_set<const CSettings*> deleted;
    for (const auto* side : {&antecedents, &succedents})
        for (const std::unique_ptr<CFuzzyVariable>& variable : *side)
            if (deleted.insert(variable->settings).second)
                delete variable->settings;
    antecedents.clear();
    succedents.clear();
}

// ---------------------------------------------------------------------------
// Queries

int CRuleBase::GetRuleCount() const
{
    if (GetAntecedentCount() == 0)
        return 0;
    // A base with succedents but no antecedents reports 0 rules.
    return static_cast<int>(antecedents[0]->valueIndices.size());
}

CFuzzyVariable* CRuleBase::GetVariable(VariableIndex variable) const
{
    // The complement maps -1 to succedent 0 and -2 to succedent 1.
    return variable >= 0 ? antecedents[static_cast<std::size_t>(variable)].get()
                         : succedents[static_cast<std::size_t>(~variable)].get();
}

CSettings* CRuleBase::GetSettings(VariableIndex variable) const
{
    return GetVariable(variable)->settings;
}

double CRuleBase::GetContextLow(VariableIndex variable) const
{
    return GetSettings(variable)->GetLow();
}

double CRuleBase::GetContextHigh(VariableIndex variable) const
{
    return GetSettings(variable)->GetHigh();
}

int CRuleBase::GetDiscretization(VariableIndex variable) const
{
    return GetVariable(variable)->discretization;
}

const std::string& CRuleBase::GetVariableName(VariableIndex variable) const
{
    return GetVariable(variable)->name;
}

const std::string& CRuleBase::GetCellText(VariableIndex variable, int rule) const
{
    // The column holds a pool index per rule; the value at that index carries the text.
    return values[GetVariable(variable)->valueIndices[rule]]->text;
}

const std::string& CRuleBase::GetAntecedentText(int position, int rule) const
{
    return GetCellText(position, rule);
}

const std::string& CRuleBase::GetSuccedentText(int position, int rule) const
{
    return GetCellText(~position, rule);
}

void CRuleBase::SetInputs(std::span<const double> values_)
{
    inputs.assign(values_.begin(), values_.end());
}

std::string CRuleBase::GetRuleText(int rule) const
{
    std::string text;
    for (int i = 0; i < GetAntecedentCount(); i++) {
        if (i > 0)
            text += " | ";
        text += GetAntecedentText(i, rule);
    }
    text += " => ";
    for (int i = 0; i < GetSuccedentCount(); i++) {
        if (i > 0)
            text += " | ";
        text += GetSuccedentText(i, rule);
    }
    return text;
}

VariableIndex CRuleBase::FindSettingsHolder(const CSettings* settings, VariableIndex variable) const
{
    // The search goes through succedents -m .. -1, then antecedents. It stops at variable itself,
    // so only an earlier user counts: if -2 and -1 share settings, -1 gets -2 and -2 gets the
    // marker.
    for (VariableIndex k = -GetSuccedentCount(); k < GetAntecedentCount(); k++) {
        if (k == variable)
            return OwnSettingsMarker;
        if (GetVariable(k)->settings == settings)
            return k;
    }
    return OwnSettingsMarker;
}

// ---------------------------------------------------------------------------
// Changes

std::size_t CRuleBase::ValueKeyHash::operator()(const ValueKey& key) const
{
    // The three fields are folded in turn by the usual hash-combine mixing, so equal keys hash
    // equally.
    std::size_t h = std::hash<std::string_view>()(key.text);
    h ^= std::hash<const void*>()(key.settings) + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2);
    h ^= std::hash<int>()(key.discretization) + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2);
    return h;
}

int CRuleBase::AddValue(std::string_view text, VariableIndex variable, int references)
{
    // The index holds exactly the live values, one per (text, settings,
    // discretisation), so a lookup finds what a scan of the pool would.
    const CFuzzyVariable* owner = GetVariable(variable);
    // The key uses the owner's settings and discretisation, not the variable index, so variables
    // that share both also share the value.
    auto found = valueIndex.find(ValueKey{text, owner->settings, owner->discretization});
    int index;
    if (found != valueIndex.end()) {
        index = found->second;
    } else {
        std::unique_ptr<CValue> value;
        // Only succedents with singleton settings get linear-combination values.
        if (variable < 0 && owner->settings->IsSingleton())
            value =
                std::make_unique<CLinCValue>(std::string(text), variable, GetAntecedentCount() + 1);
        else
            value = std::make_unique<CFuzValue>(std::string(text), variable);
        index = static_cast<int>(values.size());
        // The key's view points into the stored value's own text, not into the caller's text, so
        // it stays valid while the value lives.
        const CValue& added = *values.emplace_back(std::move(value));
        valueIndex.emplace(ValueKey{added.text, owner->settings, owner->discretization}, index);
    }
    // A new value starts at refCount 0, so after this it holds exactly `references`; passing 0
    // leaves an unreferenced value in the pool.
    values[index]->AddRefs(references);
    return index;
}

void CRuleBase::ForgetValue(int index)
{
    const CValue* value = values[static_cast<std::size_t>(index)].get();
    const CFuzzyVariable* owner = GetVariable(value->variable);
    auto found = valueIndex.find(ValueKey{value->text, owner->settings, owner->discretization});
    // The entry is erased only when it points at this slot.
    if (found != valueIndex.end() && found->second == index)
        valueIndex.erase(found);
    // recognised is filled lazily and may be shorter than values.
    if (static_cast<std::size_t>(index) < recognised.size())
        recognised[static_cast<std::size_t>(index)] = Recognised{};
    // The slot is nulled, not erased, so every other pool index stays valid.
    values[static_cast<std::size_t>(index)].reset();
}

void CRuleBase::RemoveVariable(VariableIndex variable)
{
    CFuzzyVariable* removed = GetVariable(variable);
    CSettings* settings = removed->settings;
    const int discretization = removed->discretization;
    bool settingsShared = false;
    // Sharing is checked before the erase, while the other variables still have their current
    // indices.
    for (VariableIndex k = -GetSuccedentCount(); k < GetAntecedentCount(); k++)
        if (k != variable && GetVariable(k)->settings == settings)
            settingsShared = true;

    // One release per cell of the removed column; a value whose count reaches 0 leaves the pool at
    // once.
    for (int index : removed->valueIndices)
        if (values[index]->Release() == 0)
            ForgetValue(index);

    // Values still alive were read by this variable's index; they move to
    // the indices the remaining variables get, and a value that named the
    // removed variable is handed to another variable with the same settings
    // and discretisation (one holds it in a cell, else it has no reference).
    // Index entries stay valid: settings and discretisation do not change.
    std::vector<int> orphans;
    for (int i = 0; i < static_cast<int>(values.size()); i++) {
        CValue* value = values[static_cast<std::size_t>(i)].get();
        if (value == nullptr || value->variable != variable)
            continue;
        VariableIndex heir = OwnSettingsMarker;
        for (VariableIndex k = -GetSuccedentCount(); k < GetAntecedentCount(); k++) {
            const CFuzzyVariable* other = GetVariable(k);
            if (k != variable && other->settings == settings &&
                other->discretization == discretization) {
                heir = k;
                break;
            }
        }
        // Orphans are forgotten before the erase, because ForgetValue finds the owner through
        // value->variable, which must still name the removed variable.
        if (heir == OwnSettingsMarker)
            orphans.push_back(i);
        else
            value->variable = heir;
    }
    for (int i : orphans)
        ForgetValue(i);

    // Erasing shifts every later variable on that side down one position.
    if (variable >= 0)
        antecedents.erase(antecedents.begin() + variable);
    else
        succedents.erase(succedents.begin() + ~variable);
    if (!settingsShared)
        delete settings;

    // Renumbering follows the erase: removing antecedent 1 turns 2 into 1. Removing succedent -2
    // turns -3 into -2, since -3 < -2 and it is incremented.
    for (const std::unique_ptr<CValue>& value : values) {
        if (value == nullptr)
            continue;
        if (variable >= 0 && value->variable > variable)
            value->variable--;
        else if (variable < 0 && value->variable < variable)
            value->variable++;
    }
}

void CRuleBase::ResetRuleState()
{
    const auto count = static_cast<std::size_t>(GetRuleCount());
    fired.assign(count, 0);
    enabled.assign(count, 1);
    // -1 marks that no inference has counted fired rules since this reset.
    firedCount = -1;
}
