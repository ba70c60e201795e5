#pragma once

#include <string>

// Codes of the atomic part of a term record. Non-negative codes are the
// evaluative atomic terms; negative codes mark special expressions.
enum : int {
    kAtomicSmall = 0,
    kAtomicMedium = 1,
    kAtomicBig = 2,
    kAtomicZero = 3,
    kAtomicUndef = -2,
    kAtomicUserTerm = -3,
    kAtomicConnective = -4,
    kAtomicFuzzyNumber = -5,
    kAtomicIgnor = -6,
    kAtomicNothing = -10,
};

// Hedge codes: -1 none, 0..7 the evaluative hedges from the narrowest to the
// widest, 8 negation.
enum : int {
    kHedgeNone = -1,
    kHedgeExtremely = 0,
    kHedgeSignificantly = 1,
    kHedgeVery = 2,
    kHedgeRather = 3,
    kHedgeMoreOrLess = 4,
    kHedgeRoughly = 5,
    kHedgeQuiteRoughly = 6,
    kHedgeVeryRoughly = 7,
    kHedgeNegation = 8,
};

// Room a caller must give PrintAbbreviated: the longest text is shorter, the
// rest is slack for the terminator.
inline constexpr int kAbbreviatedBufferSize = 20;

// One evaluative expression without its fuzzy set: atomic term, hedge, sign,
// or a user term / special expression.
class CLingTerm {
public:
    CLingTerm() = default;
    CLingTerm(int atomic, int hedge, double leftCoef, double rightCoef);
    virtual ~CLingTerm() = default;

    CLingTerm(const CLingTerm&) = default;
    CLingTerm& operator=(const CLingTerm&) = default;

    // Writes the short form ("ve sm", "-ml me", "user_ex") into text, which
    // holds at least kAbbreviatedBufferSize characters. Returns 0, or -1 when
    // a part is not available (printed as "N/A").
    virtual int PrintAbbreviated(char* text) const;

    // Same, into a string.
    int PrintAbbreviated(std::string& text) const;

    int atomic = 0;
    int userTerm = -1; // meaningful only when atomic is kAtomicUserTerm
    int hedge = 0;
    double leftCoef = 0.0;
    double rightCoef = 0.0;
    int sign = 0;
};

// Same hedge, sign and atomic term.
bool IsEqualTerm(const CLingTerm& a, const CLingTerm& b);

// Lower means more specific; -1 when the term has no rank.
int SpecificityRank(const CLingTerm& term);

// 0 equal; 1 a is narrower; 2 b is narrower; 100 not comparable.
int CompareSpecificity(const CLingTerm& a, const CLingTerm& b);

// True when a comes before b along the axis.
bool IsBefore(const CLingTerm& a, const CLingTerm& b);
