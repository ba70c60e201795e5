// The hand-written reader of expression text: name lookups at a cursor, the
// text into a discrete fuzzy set, and the text into a term record.

#include "fuzzy/fuzzy_discrete_set.h"
#include "fuzzy/fuzzy_operators.h"
#include "fuzzy/fuzzy_param_set.h"
#include "fuzzy/linguistic_settings.h"
#include "fuzzy/settings.h"
#include "fuzzy/text_number.h"

#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Working copy of an expression: leading blanks dropped; each of ( ) < > { } ,
// and each character with a code from 1 to 32 set off by one space on either
// side; runs of spaces collapsed; no trailing space.
std::string NormalizeSpacing(const std::string& text)
{
    std::string out;
    out.reserve(text.size() * 2);
    auto space = [&out] {
        if (!out.empty() && out.back() != ' ')
            out += ' ';
    };
    for (const char c : text) {
        const auto code = static_cast<unsigned char>(c);
        if (code == 0)
            break; // the text ends at its terminator
        if (c == ' ') {
            space();
        } else if (code <= 32 || std::strchr("()<>{},", c) != nullptr) {
            space();
            out += c;
            space();
        } else {
            out += c;
        }
    }
    if (!out.empty() && out.back() == ' ')
        out.pop_back();
    return out;
}

int CountWords(const std::string& copy)
{
    if (copy.empty())
        return 0;
    int words = 1;
    for (const char c : copy)
        words += c == ' ' ? 1 : 0;
    return words;
}

// A name matches at the cursor when the text begins with it and ends right
// after it or has a space there; the cursor then moves past the name and one
// following space.
bool MatchName(const char*& cursor, std::string_view name)
{
    const std::size_t n = name.size();
    if (n == 0 || std::strncmp(cursor, name.data(), n) != 0)
        return false;
    const char after = cursor[n];
    if (after != '\0' && after != ' ')
        return false;
    cursor += n;
    if (*cursor == ' ')
        ++cursor;
    return true;
}

// Index of the first list entry one of whose names matches, or -1.
template <class Array> int LookupInList(const Array& list, const char*& cursor)
{
    // Codes from 100 on are the standard vocabulary's.
    const int count = std::min(static_cast<int>(list.size()), 100);
    for (int i = 0; i < count; ++i) {
        for (const std::string& name : list[static_cast<std::size_t>(i)]->names) {
            if (MatchName(cursor, name))
                return i;
        }
    }
    return -1;
}

// The start of one operand: an atomic term, or a sign and a hedge before one.
struct OperandHead {
    int atomic = -1; // lookup code of the atomic term, -1 none
    int hedge = -1;  // lookup code of the hedge, -1 none
    int sign = 0;
};

int Offset(const std::string& copy, const char* cursor)
{
    return static_cast<int>(cursor - copy.data());
}

OperandHead ReadOperandHead(CBasicSettings& settings, std::string& copy, const char*& cursor)
{
    OperandHead head;
    head.atomic = settings.LookupAtomic(cursor);
    if (head.atomic >= 0)
        return head;
    if (*cursor == '+') {
        ++cursor;
        head.sign = 1;
    }
    // "+-" would otherwise end up negative, the plus sign dropped.
    if (*cursor == '-' && head.sign == 1)
        throw ESyntax("bad sign", Offset(copy, cursor), copy);
    if (*cursor == '-') {
        ++cursor;
        head.sign = -1;
    }
    if (*cursor == ' ')
        ++cursor;
    head.hedge = settings.LookupHedge(cursor);
    if ((*cursor == '+' && head.sign == -1) || (*cursor == '-' && head.sign == 1))
        throw ESyntax("bad sign", Offset(copy, cursor), copy);
    if (*cursor != '+' && *cursor != '-' && head.sign != 0) {
        // Put the sign right before the term so that the signed name is found:
        // "- ve small" is read as "ve" and "-small". The cursor has passed at
        // least the sign, so there is a character to overwrite.
        --cursor;
        copy[Offset(copy, cursor)] = head.sign == 1 ? '+' : '-';
    }
    head.atomic = settings.LookupAtomic(cursor);
    return head;
}

bool StartsWith(const char* cursor, const char* word)
{
    return std::strncmp(cursor, word, std::strlen(word)) == 0;
}

// Code of the first negative standard atomic term ("-small"); the four
// negative forms follow it.
constexpr int kFirstNegativeAtomic = 8;

// Owns the operand sets of one ParseToFuzzySet until the result is handed on.
class SetStack {
public:
    explicit SetStack(std::size_t size) : slots(size, nullptr) {}
    SetStack(const SetStack&) = delete;
    SetStack& operator=(const SetStack&) = delete;
    ~SetStack()
    {
        for (CFuzzyDiscreteSet* set : slots)
            delete set;
    }

    CFuzzyDiscreteSet*& operator[](std::size_t i) { return slots[i]; }

    // Hands the set out of slot i and leaves the slot empty.
    CFuzzyDiscreteSet* Take(std::size_t i)
    {
        CFuzzyDiscreteSet* set = slots[i];
        slots[i] = nullptr;
        return set;
    }

    // Combines slot d (left) with the pending right operand in slot 0; both
    // are consumed by the operator.
    CFuzzyDiscreteSet* Combine(const C2ArgOper& op, std::size_t d)
    {
        CFuzzyDiscreteSet* left = Take(d);
        CFuzzyDiscreteSet* right = Take(0);
        right->MarkTemporary();
        left->MarkTemporary();
        return op.OperatorCall(left, right);
    }

private:
    std::vector<CFuzzyDiscreteSet*> slots;
};

// Fuzzy set of "undef" and "ignor": membership 1 everywhere.
CFuzzyDiscreteSet* MakeWholeSet(int pointCount)
{
    const CFuzzyQuadraticSet whole(0, 0, 0, 1, 1, 1, 0, 1);
    return whole.Discretize(&pointCount).release();
}

} // namespace

// ---------------------------------------------------------------------------
// Name lookups

int CBasicSettings::LookupAtomic(const char*& cursor)
{
    return LookupInList(userTerms, cursor);
}

int CBasicSettings::LookupHedge(const char*& cursor)
{
    return LookupInList(modifiers, cursor);
}

int CBasicSettings::LookupConnective(const char*& cursor)
{
    return LookupInList(connectives, cursor);
}

int CLinguisticSettings::LookupAtomic(const char*& cursor)
{
    for (int i = 0; i < kAtomicTermCount; ++i) {
        if (MatchName(cursor, kAtomicTermNames[i].full) ||
            MatchName(cursor, kAtomicTermNames[i].abbreviation))
            return 100 + i;
    }
    return CBasicSettings::LookupAtomic(cursor);
}

int CLinguisticSettings::LookupHedge(const char*& cursor)
{
    for (int i = 0; i < kHedgeCount; ++i) {
        // "very roughly" before "very": otherwise "very roughly small" would be
        // "very" before a word that is no atomic term.
        if (i == kHedgeVery && MatchName(cursor, kHedgeNames[kHedgeVeryRoughly].full))
            return 100 + kHedgeVeryRoughly;
        if (MatchName(cursor, kHedgeNames[i].full) ||
            MatchName(cursor, kHedgeNames[i].abbreviation))
            return 100 + i;
    }
    return CBasicSettings::LookupHedge(cursor);
}

int CLinguisticSettings::LookupConnective(const char*& cursor)
{
    for (int i = 0; i < kConnectiveCount; ++i) {
        if (MatchName(cursor, kConnectiveNames[i].full) ||
            MatchName(cursor, kConnectiveNames[i].abbreviation))
            return 100 + i;
    }
    return CBasicSettings::LookupConnective(cursor);
}

// ---------------------------------------------------------------------------
// Expression text into a fuzzy set

CFuzzyDiscreteSet* CBasicSettings::ParseToFuzzySet(const std::string& text, int pointCount)
{
    const double lo = GetLow();
    const double hi = GetHigh();
    std::string copy = NormalizeSpacing(text);
    const int words = CountWords(copy);
    const char* const begin = copy.data();
    const char* const end = begin + copy.size();
    auto error = [&](const char* message, const char* at) -> ESyntax {
        return ESyntax(message, static_cast<int>(at - begin), copy);
    };

    // Depth grows by one per "(" word; with every word a parenthesis it
    // reaches words + 1, so the stacks need words + 2 entries.
    const std::size_t stackSize = static_cast<std::size_t>(words) + 2;
    SetStack value(stackSize);
    std::vector<int> connective(stackSize, -1);
    std::size_t d = 1;
    int a = -1;
    OperandHead last;

    const char* cursor = begin;
    auto stepOver = [&](char c) {
        // The character and the space after it, when there is one.
        if (*cursor == c) {
            ++cursor;
            if (*cursor == ' ')
                ++cursor;
        }
    };

    // A word ends at a space or at the end of the copy: "about 5and" and
    // "undefor" have no connective; otherwise steps over the space.
    auto endOfWord = [&]() {
        if (*cursor == ' ')
            ++cursor;
        else if (cursor < end)
            throw error("connective expected", cursor);
    };

    if (cursor == end)
        throw error("atomic term expected", cursor);

    while (cursor < end) {
        while (*cursor == '(') {
            ++d;
            connective[d] = -1;
            stepOver('(');
        }

        const char* operandStart = cursor;
        const OperandHead head = ReadOperandHead(*this, copy, cursor);
        last = head;
        const std::size_t t = connective[d] < 0 ? d : 0;

        // A standard hedge shapes evaluative terms only; before anything else
        // it would be dropped without a trace.
        const bool standardHedge = head.hedge >= 100;
        if (head.atomic >= 100) {
            // Negative terms are mirrored onto [-1, 0], which only the
            // normalised universe of a symmetric context has.
            if (head.atomic - 100 >= kFirstNegativeAtomic && symmetric == 0)
                throw error("negative term is not allowed in this context", operandStart);
            std::unique_ptr<CFuzzyParamSet> termSet;
            try {
                termSet = MakeTermSet(head.atomic - 100, standardHedge ? head.hedge - 100 : -1);
            } catch (const ESyntax& e) {
                throw error(e.message.c_str(), operandStart);
            }
            if (!termSet)
                throw error("atomic term expected", operandStart);
            value[t] = termSet->Discretize(&pointCount).release();
        } else if (standardHedge) {
            throw error("atomic term expected", head.atomic >= 0 ? operandStart : cursor);
        } else if (head.atomic >= 0) {
            value[t] = userTerms[head.atomic]->element->Discretize(&pointCount).release();
        } else if (StartsWith(cursor, "about")) {
            const char* numberStart = cursor + 5;
            double x = 0.0;
            cursor = ReadDouble(numberStart, x);
            if (cursor == numberStart)
                throw error("Number expected", numberStart);
            value[t] = MakeAboutSet(x)->Discretize(&pointCount).release();
            // Written as "not inside" so that a NaN is refused as well.
            if (!(x >= lo && x <= hi))
                throw error("fuzzy number out of context", numberStart);
            endOfWord();
        } else if (StartsWith(cursor, "undef") || StartsWith(cursor, "ignor")) {
            value[t] = MakeWholeSet(pointCount);
            cursor += 5;
            endOfWord();
        } else {
            throw error("atomic term expected", cursor);
        }

        if (head.hedge >= 0 && head.hedge < 100) {
            CFuzzyDiscreteSet* operand = value.Take(t);
            operand->MarkTemporary();
            value[t] = modifiers[head.hedge]->element->ApplyToSet(operand);
        }

        while (*cursor == ')') {
            if (d < 2)
                throw error("too much right parentheses", cursor);
            const std::size_t u = connective[d - 1] < 0 ? d - 1 : 0;
            if (connective[d] >= 0) {
                if (connective[d] >= 100)
                    throw error("no linguistic connective expected", cursor);
                CFuzzyDiscreteSet* combined =
                    value.Combine(*connectives[connective[d]]->element, d);
                value[u] = combined;
            } else {
                value[u] = value.Take(d);
            }
            --d;
            stepOver(')');
        }

        if (cursor >= end && d >= 2)
            throw error("missing right parenthesis", cursor);

        bool connectiveRead = false;
        if (cursor < end) {
            a = LookupConnective(cursor);
            if (a < 0)
                throw error("connective expected", cursor);
            connectiveRead = true;
        }

        if (connective[d] >= 0) {
            if (connective[d] >= 100)
                throw error("no linguistic connective expected", cursor);
            value[d] = value.Combine(*connectives[connective[d]]->element, d);
        }
        connective[d] = a;

        // A connective at the very end has no right operand.
        if (connectiveRead && cursor >= end)
            throw error("atomic term expected", cursor);
    }

    CFuzzyDiscreteSet* result = value.Take(1);

    // A negated term on a symmetric context keeps only the half of its sign.
    if (last.hedge == 0 && symmetric != 0 && !result->values.empty()) {
        const int half = result->total / 2;
        if (last.sign == -1) {
            for (int i = half; i < result->total; ++i)
                result->values[i] = 0.0;
        } else {
            for (int i = 0; i < half; ++i)
                result->values[i] = 0.0;
        }
    }

    result->universe = std::make_unique<CUniverse>(lo, hi, 1);
    result->UnmarkTemporary();
    return result;
}

// ---------------------------------------------------------------------------
// Expression text into a term record

int CBasicSettings::ScanTerm(const std::string& text, CLingTerm& out)
{
    std::string copy = NormalizeSpacing(text);
    const char* cursor = copy.data();
    const char* const end = cursor + copy.size();
    out.sign = 0;
    int result = -1;
    // Of the settings' own modifiers only the negation has a hedge code.
    auto ownHedgeCode = [this](int modifier) {
        if (modifier < 0)
            return static_cast<int>(kHedgeNone);
        const C1ArgOper* op = modifiers[modifier]->element.get();
        return dynamic_cast<const CNegation*>(op) != nullptr ? static_cast<int>(kHedgeNegation)
                                                             : static_cast<int>(kHedgeNone);
    };
    while (cursor < end) {
        const OperandHead head = ReadOperandHead(*this, copy, cursor);
        if (head.atomic < 0)
            break;
        if (head.atomic < 100)
            continue; // a user term: go on with the next word
        out.atomic = head.atomic - 100;
        out.hedge = head.hedge >= 100 ? head.hedge - 100 : ownHedgeCode(head.hedge);
        result = 0;
    }
    if (result == 0) {
        if (out.atomic >= 8)
            out.sign = -1;
        out.atomic = out.atomic % 4;
    }
    return result;
}
