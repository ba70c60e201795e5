/*
 * Implements printing, term extraction, context checks and rescaling for each kind of
 * expression-tree node. Print writes a node's canonical text into a caller's buffer, and ToString
 * wraps it in a new string. GetTerm fills only the fields of a CLingTerm that the node's kind
 * defines and leaves the rest as they were. Check compares a node with its borrowed settings and
 * throws ESyntax on a mismatch. The base class supplies defaults: empty text, no change to the
 * term, a check that always passes, no-op rescaling and always in range.
 */
#include "fuzzy/ling_expr.h"

#include "fuzzy/ling_term.h"
#include "fuzzy/linguistic_settings.h"
#include "fuzzy/settings.h"
#include "fuzzy/syntax_error.h"

#include <cstdio>
#include <vector>

namespace {

// "%g" of a value, locale-free in practice: the program keeps LC_NUMERIC at "C".
std::string FormatG(double value)
{
    // Any "%g" output is far shorter than 64 characters.
    char number[64];
    std::snprintf(number, sizeof number, "%g", value);
    return number;
}

const char* SignText(int sign)
{
    // Sign -1 prints as "-", +1 as "+", and anything else as nothing.
    return sign == -1 ? "-" : sign == 1 ? "+" : "";
}

const char* const kAtomNames[] = {"small", "medium", "big"};

const char* AtomName(int atom)
{
    // An atom outside 0..2 prints nothing.
    return atom >= 0 && atom < 3 ? kAtomNames[atom] : "";
}

} // namespace

const char* HedgePrintText(int hedge)
{
    // Full names with their trailing space; built once from the vocabulary.
    static const std::string texts[kHedgeCount] = {
        std::string(kHedgeNames[0].full) + " ", std::string(kHedgeNames[1].full) + " ",
        std::string(kHedgeNames[2].full) + " ", std::string(kHedgeNames[3].full) + " ",
        std::string(kHedgeNames[4].full) + " ", std::string(kHedgeNames[5].full) + " ",
        std::string(kHedgeNames[6].full) + " ", std::string(kHedgeNames[7].full) + " ",
    };
    // The codes 10 and 8 are tested before the table range. Every other code outside it, including
    // -1 for no hedge, gives "".
    if (hedge == 10)
        return "about ";
    if (hedge == 8)
        return "no ";
    if (hedge >= 0 && hedge < kHedgeCount)
        return texts[hedge].c_str();
    return "";
}

// ELingExpr

bool ELingExpr::IsSame(const ELingExpr* other) const
{
    return this == other;
}

std::string& ELingExpr::Print(std::string& buffer) const
{
    buffer.clear();
    return buffer;
}

void ELingExpr::GetTerm(CLingTerm&) const {}

bool ELingExpr::Check() const
{
    return true;
}

void ELingExpr::Rescale(double, double, double, double) {}

void ELingExpr::LimitTo(double, double) {}

bool ELingExpr::InRange(double, double) const
{
    return true;
}

std::string ELingExpr::ToString() const
{
    std::string text;
    Print(text);
    return text;
}

// ESingletonExpr

ESingletonExpr::ESingletonExpr(double value_) : value(value_)
{
    // Each constructor sets kind after its bases have run, so the most-derived Kind is the one
    // that remains.
    kind = Kind;
}

std::string& ESingletonExpr::Print(std::string& buffer) const
{
    buffer = FormatG(value);
    return buffer;
}

void ESingletonExpr::Rescale(double newLow, double newHigh, double oldLow, double oldHigh)
{
    // Linear map from the old range to the new one: a value of 5 in [0,10] mapped to [0,1] gives
    // 0.5.
    value = newLow + (value - oldLow) / (oldHigh - oldLow) * (newHigh - newLow);
}

void ESingletonExpr::LimitTo(double low, double high)
{
    if (value < low)
        value = low;
    if (value > high)
        value = high;
}

bool ESingletonExpr::InRange(double low, double high) const
{
    // A NaN value is outside every range.
    return low <= value && value <= high;
}

// Special values

std::string& EUndefExpr::Print(std::string& buffer) const
{
    buffer = "undef";
    return buffer;
}

void EUndefExpr::GetTerm(CLingTerm& term) const
{
    // Only atomic is set; hedge and sign keep whatever the term held.
    term.atomic = kAtomicUndef;
}

std::string& EIgnorExpr::Print(std::string& buffer) const
{
    buffer = "ignor";
    return buffer;
}

void EIgnorExpr::GetTerm(CLingTerm& term) const
{
    term.atomic = kAtomicIgnor;
}

// EModifTerm

EModifTerm::EModifTerm(int hedge_) : hedge(static_cast<std::int8_t>(hedge_))
{
    kind = Kind;
}

std::string& EModifTerm::Print(std::string& buffer) const
{
    buffer = HedgePrintText(hedge);
    return buffer;
}

// EFuzzyTerm

EFuzzyTerm::EFuzzyTerm(CSettings* settings_, int hedge_, int atom_)
    : EModifTerm(hedge_), atom(static_cast<std::int8_t>(atom_))
{
    kind = Kind;
    settings = settings_;
}

std::string& EFuzzyTerm::Print(std::string& buffer) const
{
    // Sign, then hedge, then atom. For example, sign -1, hedge 2 and atom 0 print as "-very
    // small".
    buffer = SignText(sign);
    buffer += HedgePrintText(hedge);
    buffer += AtomName(atom);
    return buffer;
}

void EFuzzyTerm::GetTerm(CLingTerm& term) const
{
    term.atomic = atom;
    term.hedge = hedge;
    term.sign = sign;
}

bool EFuzzyTerm::Check() const
{
    // A term read without settings has no context to be checked against.
    if (sign == -1 && settings != nullptr && settings->GetLow() >= 0)
        throw ESyntax("negative term is not allowed in this context", -2);
    return true;
}

// EFuzzyNumber

EFuzzyNumber::EFuzzyNumber(CSettings* settings_, int hedge_, double value_)
    : EModifTerm(hedge_), value(value_)
{
    kind = Kind;
    settings = settings_;
}

std::string& EFuzzyNumber::Print(std::string& buffer) const
{
    buffer = HedgePrintText(hedge);
    buffer += FormatG(value);
    return buffer;
}

void EFuzzyNumber::GetTerm(CLingTerm& term) const
{
    // Only the atomic code is set. The number itself does not go into the term record.
    term.atomic = kAtomicFuzzyNumber;
}

bool EFuzzyNumber::Check() const
{
    // Written as "not inside" so that a NaN is refused as well.
    if (settings != nullptr && !(value >= settings->GetLow() && value <= settings->GetHigh()))
        throw ESyntax("fuzzy number out of context", -2);
    return true;
}

void EFuzzyNumber::Rescale(double newLow, double newHigh, double oldLow, double oldHigh)
{
    value = newLow + (value - oldLow) / (oldHigh - oldLow) * (newHigh - newLow);
}

void EFuzzyNumber::LimitTo(double low, double high)
{
    if (value < low)
        value = low;
    if (value > high)
        value = high;
}

bool EFuzzyNumber::InRange(double low, double high) const
{
    return low <= value && value <= high;
}

// EZeroTerm

EZeroTerm::EZeroTerm(int hedge_) : EModifTerm(hedge_)
{
    kind = Kind;
}

std::string& EZeroTerm::Print(std::string& buffer) const
{
    buffer = SignText(sign);
    buffer += HedgePrintText(hedge);
    // For example, sign +1 with hedge 5 prints as "+roughly zero".
    buffer += "zero";
    return buffer;
}

void EZeroTerm::GetTerm(CLingTerm& term) const
{
    term.atomic = kAtomicZero;
    term.hedge = hedge;
    term.sign = sign;
}

// EUserTerm

EUserTerm::EUserTerm(CSettings* settings_, int termIndex_) : termIndex(termIndex_)
{
    kind = Kind;
    settings = settings_;
}

std::string& EUserTerm::Print(std::string& buffer) const
{
    buffer.clear();
    // Only CBasicSettings carries user terms, so under any other settings the text stays empty.
    const auto* basic = dynamic_cast<const CBasicSettings*>(settings);
    if (basic != nullptr && termIndex >= 0 &&
        termIndex < static_cast<int>(basic->userTerms.size())) {
        const CNamedElement<CFuzzySet>* entry = basic->userTerms[termIndex].get();
        if (!entry->names.empty())
            buffer = entry->names.front();
    }
    return buffer;
}

void EUserTerm::GetTerm(CLingTerm& term) const
{
    term.atomic = kAtomicUserTerm;
    term.userTerm = termIndex;
}

// EBinaryExpr

EBinaryExpr::EBinaryExpr(ELingExpr* left_, int connective_, ELingExpr* right_)
    : left(left_), right(right_), connective(static_cast<std::uint8_t>(connective_))
{
    kind = Kind;
}

EBinaryExpr::~EBinaryExpr()
{
    // A long chain of connectives is a deep tree: free it without recursing
    // once per level.
    std::vector<ELingExpr*> pending{left, right};
    while (!pending.empty()) {
        ELingExpr* e = pending.back();
        pending.pop_back();
        // A binary child's operands are queued and then detached, so its own destructor finds two
        // null pointers and does not recurse.
        if (auto* binary = dynamic_cast<EBinaryExpr*>(e)) {
            pending.push_back(binary->left);
            pending.push_back(binary->right);
            binary->left = nullptr;
            binary->right = nullptr;
        }
        delete e;
    }
}

std::string& EBinaryExpr::Print(std::string& buffer) const
{
    std::string leftText;
    std::string rightText;
    // Each child prints into a buffer of its own, since every Print starts by replacing its
    // buffer's contents.
    left->Print(leftText);
    right->Print(rightText);
    buffer.clear();
    if (parenthesized)
        buffer += '(';
    buffer += leftText;
    // Connective 0 prints as "and"; any other value prints as "or".
    buffer += connective == 0 ? " and " : " or ";
    buffer += rightText;
    if (parenthesized)
        buffer += ')';
    return buffer;
}

void EBinaryExpr::GetTerm(CLingTerm& term) const
{
    term.atomic = kAtomicConnective;
}
