/*
 * Turns term records into short texts, specificity ranks and orderings. PrintAbbreviated builds
 * its text from the abbreviation tables and reports a missing part by checking the pointer
 * identity of the "N/A" constant. SpecificityRank reads per-atomic tables indexed by hedge.
 * CompareSpecificity and IsBefore both order hedges through HedgeOrder, which places "no hedge"
 * between "very" and "rather".
 */
#include "fuzzy/ling_term.h"

#include <cstdio>

namespace {

// Unavailable parts are detected by comparing against this pointer, so every fallback must return
// this exact object.
const char* const kNotAvailable = "N/A";

const char* AtomicAbbreviation(int atomic)
{
    switch (atomic) {
    case kAtomicUndef:
        return "undef";
    case kAtomicSmall:
        return "sm";
    case kAtomicMedium:
        return "me";
    case kAtomicBig:
        return "bi";
    case kAtomicZero:
        return "ze";
    default:
        return kNotAvailable;
    }
}

const char* HedgeAbbreviation(int hedge)
{
    // Indexed by hedge code 0..8, the last being negation.
    static const char* const names[] = {"ex", "si", "ve", "ra", "ml", "ro", "qr", "vr", "no"};
    if (hedge == kHedgeNone)
        return "";
    if (hedge >= 0 && hedge <= kHedgeNegation)
        return names[hedge];
    return kNotAvailable;
}

// Position of a hedge on the scale from narrowest to widest, with "no hedge"
// sitting between "very" and "rather".
int HedgeOrder(int hedge)
{
    // For example, no hedge maps to 3, "very" (2) stays 2, "rather" (3) becomes 4 and negation (8)
    // becomes 9, so no two hedges share a position.
    if (hedge == kHedgeNone)
        return 3;
    if (hedge >= kHedgeRather)
        return hedge + 1;
    return hedge;
}

} // namespace

CLingTerm::CLingTerm(int atomic_, int hedge_, double leftCoef_, double rightCoef_)
    : atomic(atomic_), hedge(hedge_), leftCoef(leftCoef_), rightCoef(rightCoef_)
{
}

int CLingTerm::PrintAbbreviated(char* text) const
{
    if (atomic == kAtomicUserTerm) {
        // Every user term prints the same text, whatever its index.
        std::snprintf(text, kAbbreviatedBufferSize, "%s", "user_ex");
        return 0;
    }
    const char* atomicPart = AtomicAbbreviation(atomic);
    const char* hedgePart = HedgeAbbreviation(hedge);
    // For example, sign -1, hedge 4 and atomic 1 print as "-ml me".
    std::snprintf(text, kAbbreviatedBufferSize, "%s%s%s%s", sign == -1 ? "-" : "", hedgePart,
                  *hedgePart != '\0' ? " " : "", atomicPart);
    return (atomicPart == kNotAvailable || hedgePart == kNotAvailable) ? -1 : 0;
}

int CLingTerm::PrintAbbreviated(std::string& text) const
{
    char buffer[kAbbreviatedBufferSize];
    int result = PrintAbbreviated(buffer);
    text = buffer;
    return result;
}

bool IsEqualTerm(const CLingTerm& a, const CLingTerm& b)
{
    // userTerm and the coefficients are ignored, so two different user terms compare equal.
    return a.hedge == b.hedge && a.sign == b.sign && a.atomic == b.atomic;
}

int SpecificityRank(const CLingTerm& term)
{
    // Columns: no hedge, then hedge codes 0..8.
    static const int smallOrBig[10] = {19, 12, 17, 18, 20, 22, 24, 26, 28, 50};
    static const int medium[10] = {29, -1, -1, -1, -1, 32, 34, 36, 38, 45};
    static const int zero[10] = {8, -1, -1, -1, -1, -1, 12, -1, -1, 60};

    // Special expressions get fixed ranks whatever their hedge.
    switch (term.atomic) {
    case kAtomicUndef:
        return 65;
    case kAtomicUserTerm:
        return 10;
    case kAtomicConnective:
        return 30;
    case kAtomicFuzzyNumber:
        return 8;
    case kAtomicIgnor:
        return 0;
    default:
        break;
    }
    if (term.hedge < kHedgeNone || term.hedge > kHedgeNegation)
        return -1;
    int column = term.hedge + 1;
    switch (term.atomic) {
    case kAtomicSmall:
    case kAtomicBig:
        return smallOrBig[column];
    case kAtomicMedium:
        return medium[column];
    case kAtomicZero:
        return zero[column];
    default:
        return -1;
    }
}

int CompareSpecificity(const CLingTerm& a, const CLingTerm& b)
{
    if (IsEqualTerm(a, b))
        return 0;
    // Only small, medium or big terms with the same atomic and sign are comparable; zero and
    // special terms never are.
    if (a.atomic < kAtomicSmall || a.atomic > kAtomicBig || b.atomic < kAtomicSmall ||
        b.atomic > kAtomicBig || a.atomic != b.atomic || a.sign != b.sign)
        return 100;
    int orderA = HedgeOrder(a.hedge);
    int orderB = HedgeOrder(b.hedge);
    // A lower hedge position is narrower. For example, "very small" against plain "small" gives
    // positions 2 and 3, so the result is 1.
    if (orderA < orderB)
        return 1;
    if (orderB < orderA)
        return 2;
    return 100;
}

bool IsBefore(const CLingTerm& a, const CLingTerm& b)
{
    // Negative terms come first, then unsigned terms, then positive ones.
    if (a.sign != b.sign)
        return a.sign < b.sign;
    if (a.atomic != b.atomic)
        return a.sign == -1 ? a.atomic > b.atomic : a.atomic < b.atomic;

    int orderA = HedgeOrder(a.hedge);
    int orderB = HedgeOrder(b.hedge);
    bool negative = a.sign == -1;
    switch (a.atomic) {
    case kAtomicSmall:
    case kAtomicMedium:
        // Narrow small and medium lie towards the low end; mirrored for a
        // negative term.
        return negative ? orderA >= orderB : orderA < orderB;
    case kAtomicBig:
        // A wider big reaches further down the axis, so the higher hedge position comes first.
        return negative ? orderA < orderB : orderA >= orderB;
    default:
        // Zero and special terms are never placed before another term.
        return false;
    }
}
