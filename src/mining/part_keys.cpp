/*
 * Gives every rule's antecedent part and succedent part a class number, and two parts get the same
 * number exactly when their cells agree term by term. ValueClasses first sorts the pool values
 * into classes. For each part, CellDigits turns each variable's cells into dense digits, and
 * PackPart reads the digits of the part's variables as one mixed-radix key. When a key would not
 * fit 64 bits, MakePartKeys takes the keys from the rule base's own ClassifyRules instead.
 * NumberParts then renumbers the keys densely in order of first occurrence, and PartClasses does
 * this for both parts.
 */
#include "mining/part_keys.h"

#include <algorithm>
#include <limits>
#include <map>
#include <string>
#include <tuple>

#include "fuzzy/ling_term.h"
#include "fuzzy/settings.h"
#include "mining/key_tables.h"
#include "platform/large_allocation.h"

int ValueClasses(const CRuleBase& rules, std::vector<int>& valueClass)
{
    using TermKey = std::tuple<int, int, int, std::string>;
    std::map<TermKey, int> termClasses;
    // Null pool values and texts that do not parse as terms keep class -1.
    valueClass.assign(rules.values.size(), -1);
    for (int p = 0; p < static_cast<int>(rules.values.size()); ++p) {
        const CValue* value = rules.values[p].get();
        if (value == nullptr)
            continue;
        CLingTerm term;
        if (!rules.GetSettings(value->variable)->ParseTerm(value->text, term))
            continue;
        const bool graded = term.atomic >= kAtomicSmall && term.atomic <= kAtomicBig;
        // The key leaves out the variable, so equal texts of different variables share a class;
        // this is harmless because digits are only compared within one variable.
        const TermKey key = graded ? TermKey{term.atomic, term.hedge, term.sign, std::string()}
                                   : TermKey{term.atomic, -100, 0, value->text};
        // The new number is the map size taken before insertion, so classes run 0, 1, ... in order
        // of first use, and a repeated key gets back its existing number.
        auto [it, inserted] = termClasses.try_emplace(key, static_cast<int>(termClasses.size()));
        valueClass[static_cast<std::size_t>(p)] = it->second;
    }
    return static_cast<int>(termClasses.size());
}

namespace {

// The digit of every cell of one variable: its classes numbered densely in
// order of first use, -1 for a text that is no term. Returns the radix (the
// number of digits used, at least 1).
int CellDigits(const CRuleBase& rules, VariableIndex variable, const std::vector<int>& valueClass,
               int classes, LargeVector<int>& digits)
{
    std::vector<int> digitOf(static_cast<std::size_t>(classes), -1);
    const IndexColumn& column = rules.GetVariable(variable)->valueIndices;
    const int count = rules.GetRuleCount();
    digits.resize(static_cast<std::size_t>(count));
    // Digits are dense per variable: if a variable's cells use only classes 7 and 2, they get
    // digits 0 and 1 in order of first row, so the radix is 2 rather than 8 and the packed span
    // stays small.
    int used = 0;
    for (int r = 0; r < count; ++r) {
        const int c = valueClass[static_cast<std::size_t>(column[r])];
        int digit = -1;
        if (c >= 0) {
            digit = digitOf[static_cast<std::size_t>(c)];
            if (digit < 0)
                digit = digitOf[static_cast<std::size_t>(c)] = used++;
        }
        digits[static_cast<std::size_t>(r)] = digit;
    }
    // At least 1, so a variable with no term cells (or no rules) leaves the span unchanged instead
    // of setting it to zero.
    return std::max(used, 1);
}

std::vector<VariableIndex> Antecedents(const CRuleBase& rules)
{
    std::vector<VariableIndex> antecedents;
    for (int i = 0; i < rules.GetAntecedentCount(); ++i)
        antecedents.push_back(i);
    return antecedents;
}

// Packs each part's cell digits into one number. False when the digits do
// not fit 64 bits.
bool PackParts(const CRuleBase& rules, PartKeys& ant, PartKeys& suc)
{
    std::vector<int> valueClass;
    // One classification serves both parts; if the antecedents overflow, && skips packing the
    // succedents.
    const int classes = ValueClasses(rules, valueClass);
    return PackPart(rules, Antecedents(rules), valueClass, classes, ant) &&
           PackPart(rules, Succedents(rules), valueClass, classes, suc);
}

// The same keys from the base's own classification of the parts.
void KeysFromClasses(const CRuleBase& rules, PartKeys& ant, PartKeys& suc)
{
    LargeVector<int> antClass;
    LargeVector<int> sucClass;
    rules.ClassifyRules(antClass, sucClass);
    auto fill = [](const LargeVector<int>& classes, PartKeys& keys) {
        keys.key.assign(classes.size(), 0);
        keys.valid.assign(classes.size(), 1);
        keys.span = 1;
        keys.allValid = true;
        for (std::size_t r = 0; r < classes.size(); ++r) {
            // A negative class marks a part with no key; otherwise span becomes the largest class
            // plus one, e.g. classes 0, 3, 1 give span 4.
            if (classes[r] < 0) {
                keys.valid[r] = 0;
                keys.allValid = false;
            } else {
                keys.key[r] = static_cast<std::uint64_t>(classes[r]);
                keys.span = std::max(keys.span, keys.key[r] + 1);
            }
        }
    };
    fill(antClass, ant);
    fill(sucClass, suc);
}

} // namespace

bool PackPart(const CRuleBase& rules, const std::vector<VariableIndex>& part,
              const std::vector<int>& valueClass, int classes, PartKeys& keys)
{
    const int count = rules.GetRuleCount();
    keys.key.assign(static_cast<std::size_t>(count), 0);
    keys.valid.assign(static_cast<std::size_t>(count), 1);
    keys.allValid = true;
    // The span is held in 128 bits: it is at most 2^64-1 before each multiply and the radix is at
    // most the rule count, so the product cannot wrap before the check.
    unsigned __int128 span = 1;
    LargeVector<int> digits;
    for (const VariableIndex v : part) {
        const auto radix =
            static_cast<std::uint64_t>(CellDigits(rules, v, valueClass, classes, digits));
        span *= radix;
        // An overflow leaves the keys half built; MakePartKeys then overwrites both parts.
        if (span > std::numeric_limits<std::uint64_t>::max())
            return false;
        for (std::size_t r = 0; r < static_cast<std::size_t>(count); ++r) {
            // A cell that is no term makes the row invalid, and its key must not be read.
            if (digits[r] < 0) {
                keys.valid[r] = 0;
                keys.allValid = false;
                continue;
            }
            // The radix is mixed, with the first variable most significant: radices 3 then 2 with
            // digits 2 then 1 give key 2*2+1 = 5 and span 6.
            keys.key[r] = keys.key[r] * radix + static_cast<std::uint64_t>(digits[r]);
        }
    }
    keys.span = static_cast<std::uint64_t>(span);
    return true;
}

std::vector<VariableIndex> Succedents(const CRuleBase& rules)
{
    std::vector<VariableIndex> succedents;
    for (int i = 0; i < rules.GetSuccedentCount(); ++i)
        succedents.push_back(SuccedentIndex(i));
    return succedents;
}

void MakePartKeys(const CRuleBase& rules, PartKeys& ant, PartKeys& suc)
{
    if (!PackParts(rules, ant, suc))
        KeysFromClasses(rules, ant, suc);
}

int NumberParts(const PartKeys& keys, std::vector<int>& classes)
{
    const std::size_t n = keys.key.size();
    classes.assign(n, -1);
    // A flat array of span ints is used while span <= 2n + 4096; for example, 1000 rows allow
    // spans up to 6096, and wider key ranges go to KeyNumbering.
    if (keys.span <= 2 * static_cast<std::uint64_t>(n) + 4096) {
        // Few possible keys: a flat array numbers them.
        std::vector<int> numberOf(static_cast<std::size_t>(keys.span), -1);
        int next = 0;
        for (std::size_t r = 0; r < n; ++r) {
            // Rows without a key keep class -1 and take no number.
            if (!keys.valid[r])
                continue;
            int& number = numberOf[static_cast<std::size_t>(keys.key[r])];
            if (number < 0)
                number = next++;
            classes[r] = number;
        }
        return next;
    }
    KeyNumbering numbering(64);
    for (std::size_t r = 0; r < n; ++r) {
        bool added = false;
        if (keys.valid[r])
            classes[r] = numbering.Number(keys.key[r], added);
    }
    return numbering.Size();
}

void PartClasses(const CRuleBase& rules, std::vector<int>& antClass, std::vector<int>& sucClass)
{
    PartKeys ant;
    PartKeys suc;
    // The class counts that NumberParts returns are not used here.
    MakePartKeys(rules, ant, suc);
    NumberParts(ant, antClass);
    NumberParts(suc, sucClass);
}
