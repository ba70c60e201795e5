#pragma once

#include "fuzzy/index_column.h"
#include "fuzzy/ling_term.h"
#include "fuzzy/method_tables.h"
#include "platform/large_allocation.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class CBasicSettings;
class CFuzzySet;
class CRuleBase;
class CSettings;
class CUniverse;

// Variables are addressed by a signed index: i >= 0 is antecedent i, a
// negative index is the succedent at its bitwise complement (-1 is succedent 0).
using VariableIndex = int;

inline constexpr VariableIndex SuccedentIndex(int position)
{
    return ~position;
}

// FindSettingsHolder's answer for a variable that holds its settings itself.
inline constexpr VariableIndex OwnSettingsMarker = 16777216;

// One variable of a rule base: its name, how finely its texts become fuzzy
// sets, the settings that read its texts (owned by the rule base, possibly
// shared with other variables) and its column of value-pool indices, one per
// rule.
class CFuzzyVariable {
public:
    CFuzzyVariable(std::string name, CSettings* settings, int discretization);
    CFuzzyVariable(const CFuzzyVariable&) = delete;
    CFuzzyVariable& operator=(const CFuzzyVariable&) = delete;

    std::string name;
    int discretization;
    CSettings* settings;
    IndexColumn valueIndices;
};

// A value of the pool: the text of an expression and the variable whose
// settings read it. Reference-counted by the cells that hold its index.
class CValue {
public:
    CValue(std::string text, VariableIndex variable);
    CValue(const CValue&) = delete;
    CValue& operator=(const CValue&) = delete;

    virtual ~CValue();
    // Prepares the value for an inference over base.
    virtual void Build(CRuleBase& base) = 0;
    virtual int AddRef();  // returns the new count
    virtual int Release(); // returns the new count
    // Takes count references at once, as count calls of AddRef would.
    virtual int AddRefs(int count); // returns the new count

    std::string text;
    VariableIndex variable;
    int refCount = 0;
};

// A value read as a fuzzy set.
class CFuzValue : public CValue {
public:
    CFuzValue(std::string text, VariableIndex variable);
    ~CFuzValue() override;
    // Turns the text into a set of the variable's discretisation, kept
    // compressed when it is non-zero somewhere. Raises ESyntax on a bad text.
    void Build(CRuleBase& base) override;

    std::unique_ptr<CFuzzySet> fuzzySet; // null until built
};

// A succedent value that is a linear combination of the inputs: one
// coefficient per antecedent plus the absolute term.
class CLinCValue : public CValue {
public:
    CLinCValue(std::string text, VariableIndex variable, int coefficientCount);
    ~CLinCValue() override;
    // No settings kind of this program reads linear combinations, so the
    // coefficients stay as they are.
    void Build(CRuleBase& base) override;

    std::vector<double> coefficients;
};

// Groups of rule indices as GroupEqualRules hands them out.
using RuleGroups = std::vector<std::vector<int>>;

// Points over its context at which a rule base made from a table samples the
// fuzzy set of each value; the written files carry it as "discretization".
inline constexpr int kDefaultDiscretization = 301;
// Name and comment that a rule base made from a table carries until its
// owner gives others; the rule-base file writes the comment.
inline constexpr const char* kPlaceholderRuleBaseName = "Default name";
inline constexpr const char* kPlaceholderRuleBaseComment = "Ahoj";

// A table of IF-THEN rules over named variables: each rule gives every
// antecedent and every succedent a value text, held in a reference-counted
// pool shared by the cells. Also records the chosen inference and
// defuzzification methods and their working state.
class CRuleBase {
public:
    CRuleBase();
    // Variables 0 .. antecedentCount + succedentCount - 1 from names[i],
    // roles[i] (0 antecedent, 1 succedent, other roles make no variable) and
    // interval i of contexts, each with its own linguistic settings.
    CRuleBase(int antecedentCount, int succedentCount, std::span<const std::string> names,
              std::span<const int> roles, const CUniverse& contexts, int discretization);
    CRuleBase(const CRuleBase&) = delete;
    CRuleBase& operator=(const CRuleBase&) = delete;
    ~CRuleBase();

    // Queries.
    int GetAntecedentCount() const { return static_cast<int>(antecedents.size()); }
    int GetSuccedentCount() const { return static_cast<int>(succedents.size()); }
    // From antecedent 0's column; 0 without antecedents.
    int GetRuleCount() const;
    CFuzzyVariable* GetVariable(VariableIndex variable) const;
    CSettings* GetSettings(VariableIndex variable) const;
    double GetContextLow(VariableIndex variable) const;
    double GetContextHigh(VariableIndex variable) const;
    int GetDiscretization(VariableIndex variable) const;
    const std::string& GetVariableName(VariableIndex variable) const;
    const std::string& GetAntecedentText(int position, int rule) const;
    const std::string& GetSuccedentText(int position, int rule) const;
    // Text of any variable's cell.
    const std::string& GetCellText(VariableIndex variable, int rule) const;
    unsigned char GetDescriptionType() const { return descriptionType; }
    void SetDescriptionType(unsigned char type) { descriptionType = type; }
    // One double per antecedent.
    void SetInputs(std::span<const double> values);

    // Changes.

    // Pool index of the value for text read by variable, with `references`
    // references taken (one per cell that is to hold it). Values are shared
    // between variables with the same settings object and discretisation. To
    // append a rule, add the result to the variable's valueIndices for every
    // variable, then call ResetRuleState.
    int AddValue(std::string_view text, VariableIndex variable, int references = 1);
    // Removes the variable and its column; its settings go with it unless
    // another variable still uses them.
    void RemoveVariable(VariableIndex variable);
    // The variable that stands for settings in the file: the first of the
    // order -m .. -1, 0 .. n-1 that uses it, or OwnSettingsMarker when that
    // is variable itself.
    VariableIndex FindSettingsHolder(const CSettings* settings, VariableIndex variable) const;
    // Sizes the per-rule state to the rule count: work words 0, nothing
    // fired, every rule enabled, firedCount -1.
    void ResetRuleState();
    // Antecedent texts joined by " | ", " => ", succedent texts joined by
    // " | ". Needs at least one antecedent and one succedent.
    std::string GetRuleText(int rule) const;

    // Projection and comparison.

    // A new base with the selected rules (selection: one int per rule,
    // non-zero keeps it; empty keeps all) over the variables given by roles
    // (one int per variable, antecedents then succedents: 1 antecedent,
    // 2 succedent, anything else drops it; empty keeps every variable in its
    // place). Every projected variable gets new settings of its own.
    std::unique_ptr<CRuleBase> Project(std::span<const int> selection = {},
                                       std::span<const int> roles = {}) const;
    // 0 same meaning; 1 or 2 same atomic term and the first or second one is
    // narrower; 100 different; -1 a text that is not a term; other non-zero
    // values for unequal texts of terms compared by their characters.
    int CompareCells(VariableIndex a, int rule1, VariableIndex c, int rule2);
    // Mode 0 duplicates, 1 same antecedents and different succedents, 2
    // different antecedents and same succedents, -1 both different: 0 when
    // the rules stand in that relation, -1 when not. Other modes answer 0.
    int CompareRules(int rule1, int rule2, int mode);
    // Groups of rules related by CompareRules(first member, rule, mode) == 0,
    // each opened by the lowest rule not yet grouped and holding every later
    // such rule in order; empty when no group formed.
    RuleGroups GroupEqualRules(int mode);

    // The term record of a cell's text as its variable's settings read it
    // (ParseTerm), recognised once per pool value. False when the text is
    // not a term.
    bool RecogniseCell(VariableIndex variable, int rule, CLingTerm& out);
    // Classes of the rules' antecedent parts and of their succedent parts:
    // two rules get the same antecedent class exactly when CompareCells finds
    // no difference in any antecedent (likewise for succedents). Classes are
    // numbered 0, 1, ... in order of first occurrence; -1 marks a part with a
    // text that is not a term, which differs from every part, its own
    // included. Linear expected time.
    void ClassifyRules(LargeVector<int>& antecedentClass, LargeVector<int>& succedentClass) const;

    bool useFuzzyFilter = false;
    std::optional<std::string> comment;
    std::optional<std::string> name;
    unsigned char descriptionType = 0; // 0 linguistic, 1 Takagi-Sugeno, 2 singleton
    double filterUpper = 0.8;
    double filterLower = 0.2;
    const InferenceMethodEntry* inferenceMethod = nullptr;
    const DefuzzMethodEntry* defuzzMethod = &DefuzzMethodTable[2];
    // The variables own their settings together: a settings object shared by
    // several variables goes with the last of them.
    std::vector<std::unique_ptr<CFuzzyVariable>> antecedents;
    std::vector<std::unique_ptr<CFuzzyVariable>> succedents;
    std::vector<std::unique_ptr<CValue>> values; // the pool; slots may be null
    std::vector<double> inputs;
    int smoothingResolution = 100;
    int firedCount = -1;
    std::vector<std::uint8_t> fired;
    std::vector<std::uint8_t> enabled;

private:
    struct ValueKey {
        std::string_view text; // views the pool value's own text
        const CSettings* settings;
        int discretization;
        bool operator==(const ValueKey&) const = default;
    };
    struct ValueKeyHash {
        std::size_t operator()(const ValueKey& key) const;
    };
    // What ParseTerm made of a pool value's text. The user-term count is
    // remembered because adding user terms can change how a text reads.
    struct Recognised {
        bool done = false;
        bool recognised = false;
        const CBasicSettings* vocabulary = nullptr;
        int userTermCount = 0;
        CLingTerm term;
    };

    const Recognised& RecogniseValue(int valueIndex);
    void ForgetValue(int valueIndex);
    // Class of every pool value for comparisons within one column: equal
    // classes mean CompareCells 0, -1 a text that is not a term.
    std::vector<int> ClassifyValues() const;
    // Class of each rule's cells of part (see ClassifyRules); returns the
    // number of classes.
    int ClassifyParts(std::span<const VariableIndex> part, const std::vector<int>& valueClass,
                      LargeVector<int>& partClass) const;

    std::unordered_map<ValueKey, int, ValueKeyHash> valueIndex;
    std::vector<Recognised> recognised; // parallel to values, filled lazily
};
