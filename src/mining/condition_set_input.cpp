/*
 * Turns a rule base's records into digit columns for counting condition sets. PrepareSets gives
 * each antecedent variable a column and the succedent part one more; a column reads the rule
 * base's byte codes in place when they already are its digits, and otherwise FillColumn numbers
 * the classes densely in order of first use. SuccedentKeys builds the succedent's part keys
 * lazily, once, under std::call_once. DenseSpan says whether a set's combinations fit flat
 * counting.
 */
#include "mining/condition_set_input.h"

#include <algorithm>

#include "fuzzy/rule_base.h"

namespace {

// The column of `count` cells whose classes, below `classes`, classOf tells
// (-1: no term).
template <class ClassOf>
void FillColumn(std::size_t count, int classes, ClassOf classOf, DigitColumn& column)
{
    std::vector<int> digitOf(static_cast<std::size_t>(classes), -1);
    int used = 0;
    column.bytes.resize(count);
    std::size_t r = 0;
    for (; r < count; ++r) {
        const int c = classOf(r);
        if (c < 0)
            break;
        int digit = digitOf[static_cast<std::size_t>(c)];
        if (digit < 0) {
            // Digits 0 to 255 fit in a byte, so only the 257th distinct class forces the switch to
            // ints.
            if (used > 255)
                break;
            digit = digitOf[static_cast<std::size_t>(c)] = used++;
        }
        column.bytes[r] = static_cast<std::uint8_t>(digit);
    }
    // The byte loop stopped at cell r, so cells before r are copied as ints and the loop resumes
    // at r, taking that cell's class again.
    if (r < count) {
        // A cell without a term or a class beyond a byte: ints from here on.
        column.narrow = false;
        column.ints.resize(count);
        std::copy(column.bytes.begin(), column.bytes.begin() + static_cast<std::ptrdiff_t>(r),
                  column.ints.begin());
        // Swapping with an empty vector releases the byte storage rather than only clearing it.
        std::vector<std::uint8_t>().swap(column.bytes);
        for (; r < count; ++r) {
            const int c = classOf(r);
            int digit = -1;
            if (c >= 0) {
                digit = digitOf[static_cast<std::size_t>(c)];
                if (digit < 0)
                    digit = digitOf[static_cast<std::size_t>(c)] = used++;
            } else {
                column.complete = false;
            }
            column.ints[r] = digit;
        }
    }
    // A column with no digit used still gets radix 1, so products of radices in DenseSpan never
    // become zero.
    column.radix = std::max(used, 1);
}

// Reads the digits of the rule base's column in place when its byte codes
// are them: each code a term of a class of its own, the codes first used in
// the order 0, 1, 2, ... False when they are not.
bool ViewCodes(const IndexColumn& cells, std::size_t count, const std::vector<int>& valueClass,
               DigitColumn& column)
{
    if (!cells.Narrow() || cells.size() != count)
        return false;
    // Each code index must map to its own class; two codes with one class would need one digit,
    // which the raw codes cannot give.
    std::vector<char> classTaken(valueClass.size() + 1, 0);
    for (const int index : cells.CodeIndices()) {
        const int c = valueClass[static_cast<std::size_t>(index)];
        if (c < 0 || classTaken[static_cast<std::size_t>(c)] != 0)
            return false;
        classTaken[static_cast<std::size_t>(c)] = 1;
    }
    const std::uint8_t* codes = cells.Codes();
    // Codes must first appear as 0, 1, 2, ...: for example 0,0,1,0,2 passes with radix 3, while
    // 0,2 fails because 2 comes where 1 is expected.
    unsigned next = 0;
    for (std::size_t r = 0; r < count; ++r) {
        if (codes[r] < next)
            continue;
        if (codes[r] != next)
            return false;
        ++next;
    }
    column.view = codes;
    column.radix = std::max(static_cast<int>(next), 1);
    return true;
}

// The digits of one variable's cells.
void DigitsOf(const IndexColumn& cells, std::size_t count, const std::vector<int>& valueClass,
              int classes, DigitColumn& column)
{
    if (!ViewCodes(cells, count, valueClass, column))
        FillColumn(
            count, classes,
            [&](std::size_t r) { return valueClass[static_cast<std::size_t>(cells[r])]; }, column);
}

} // namespace

const PartKeys& SetInput::SuccedentKeys() const
{
    std::call_once(keysMade_, [this] {
        keys_.key.resize(records);
        keys_.valid.resize(records);
        keys_.span = static_cast<std::uint64_t>(succedent.radix);
        keys_.allValid = succedent.complete;
        for (std::size_t r = 0; r < records; ++r) {
            const int digit = succedent.At(r);
            // A cell without a term gets key 0, but valid marks it false, so the key is never read
            // as a class.
            keys_.key[r] = static_cast<std::uint64_t>(std::max(digit, 0));
            keys_.valid[r] = digit >= 0;
        }
    });
    return keys_;
}

void PrepareSets(const CRuleBase& rules, SetInput& in)
{
    const std::size_t count = static_cast<std::size_t>(rules.GetRuleCount());
    in.records = count;
    std::vector<int> valueClass;
    const int classes = ValueClasses(rules, valueClass);
    in.antecedents.resize(static_cast<std::size_t>(rules.GetAntecedentCount()));
    for (int v = 0; v < rules.GetAntecedentCount(); ++v)
        DigitsOf(rules.GetVariable(v)->valueIndices, count, valueClass, classes,
                 in.antecedents[static_cast<std::size_t>(v)]);
    // The succedent part's classes, as the rule comparison has them: with one
    // succedent, its cells' classes in order of first use.
    if (rules.GetSuccedentCount() == 1) {
        DigitsOf(rules.GetVariable(SuccedentIndex(0))->valueIndices, count, valueClass, classes,
                 in.succedent);
        return;
    }
    std::vector<int> sucClass;
    PartKeys keys;
    // The succedent classes come from the packed part keys when they pack, otherwise from
    // PartClasses, whose antecedent classes are discarded.
    if (PackPart(rules, Succedents(rules), valueClass, classes, keys)) {
        NumberParts(keys, sucClass);
    } else {
        std::vector<int> antClass;
        PartClasses(rules, antClass, sucClass);
    }
    // One past the largest class, so FillColumn's digitOf table covers every class in sucClass.
    int sucClasses = 0;
    for (const int c : sucClass)
        sucClasses = std::max(sucClasses, c + 1);
    FillColumn(
        count, sucClasses, [&](std::size_t r) { return sucClass[r]; }, in.succedent);
}

std::uint64_t DenseSpan(const SetInput& in, const int* members, std::size_t length)
{
    if (!in.succedent.complete)
        return 0;
    // The limit also scales with the record count: 1000 records give min(2^22, 6096) = 6096.
    const std::uint64_t limit =
        std::min(kDenseLimit, 2 * static_cast<std::uint64_t>(in.records) + 4096);
    auto span = static_cast<std::uint64_t>(in.succedent.radix);
    for (std::size_t i = 0; i < length; ++i) {
        const DigitColumn& column = in.antecedents[static_cast<std::size_t>(members[i])];
        if (!column.complete)
            return 0;
        // Span is the product of the succedent radix and each member's radix: radices 3, 4 and 5
        // give 60, and it returns 0 as soon as the product passes the limit.
        span *= static_cast<std::uint64_t>(column.radix);
        if (span > limit)
            return 0;
    }
    return span;
}
