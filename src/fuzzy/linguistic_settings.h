#pragma once

#include "fuzzy/settings.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

// A vocabulary entry: full name and abbreviation.
struct CTermName {
    const char* full;
    const char* abbreviation;
};

// Standard vocabulary; the position of an entry is its code. Atomic terms
// 0..3 small, medium, big, zero; 4..7 their positive and 8..11 their negative
// forms.
inline constexpr int kAtomicTermCount = 12;
inline constexpr int kHedgeCount = 8;
inline constexpr int kConnectiveCount = 2;
extern const CTermName kAtomicTermNames[kAtomicTermCount];
extern const CTermName kHedgeNames[kHedgeCount];
extern const CTermName kConnectiveNames[kConnectiveCount];

// Positions in lingParams.
enum : int {
    kSmallKernelEnd = 0,
    kBigKernelStart = 1,
    kMediumSupportStart = 2,
    kMediumCentre = 3,
};

// Rows of shapeTable (the atomic codes) and its six points per row.
inline constexpr int kShapeRows = 4;
inline constexpr int kShapePoints = 6;
using CShapeTable = std::array<std::array<double, kShapePoints>, kShapeRows>;

// Description modes of DescribeValue.
enum : int {
    kDescribeAtomicOnly = 0,
    kDescribeAtomicVeryMoreOrLess = 1,
    kDescribeAll = 2,
};

// Settings with the model of evaluative linguistic expressions: atomic terms
// small, medium, big and zero, eight hedges, signs on symmetric contexts,
// fuzzy numbers, and the description of a value by its best expression.
//
// Shapes live on the normalised universe: [0, 1], or [-1, 1] for a symmetric
// context [-h, h].
class CLinguisticSettings : public CBasicSettings {
public:
    CLinguisticSettings(double low, double high);
    ~CLinguisticSettings() override;

    const char* GetTypeName() const override;
    // Set of kind 0..11 with hedge -1..7. A pair with no admissible shape
    // (medium with a narrowing hedge or "rather", zero with anything but
    // "roughly", codes out of range) raises ESyntax.
    std::unique_ptr<CFuzzyParamSet> MakeTermSet(int kind, int hedge) override;
    int LookupAtomic(const char*& cursor) override;
    int LookupHedge(const char*& cursor) override;
    int LookupConnective(const char*& cursor) override;
    bool RecognizeHedge(CRecogniser& recogniser) override;
    bool RecognizeConnective(CRecogniser& recogniser) override;
    bool RecognizeAtomic(CRecogniser& recogniser) override;

    // A normalised value typical of the expression.
    virtual double TypicalValue(const CLingTerm& term);
    // Fills out with the expression that best describes x (context units)
    // under mode (kDescribeAtomicOnly, kDescribeAtomicVeryMoreOrLess,
    // kDescribeAll). When nothing fits, out keeps its atomic term and hedge.
    virtual void DescribeValue(double x, CLingTerm& out, int mode);
    // As DescribeValue, without the two widest hedges, and with the user
    // terms as further candidates.
    virtual void DescribeValueWithUserTerms(double x, CLingTerm& out, int mode);
    // 1 when text1 comes before text2, 0 when not, -1 when either is malformed.
    virtual int CompareExpressionTexts(const std::string& text1, const std::string& text2);

    // Rebuilds shapeTable from lingParams, then the hedge coefficients and
    // everything derived from them. Call after changing lingParams.
    void RecomputeShapes();
    // Coefficients of allowedTerms from shapeTable and lingParams.
    void ComputeHedgeCoefficients();
    // The four parameters in stored order.
    void GetLingParams(double* params) const;

    // The 25 admissible expressions with their hedge coefficients.
    std::vector<CLingTerm> allowedTerms;
    // smallKernelEnd, bigKernelStart, mediumSupportStart, mediumCentre.
    std::array<double, 4> lingParams{};
    // Six points per atomic term on the normalised universe.
    CShapeTable shapeTable{};

private:
    // An expression scored by the description of a value: the points of its
    // set as MakeTermSet makes it, and its rank.
    struct Candidate {
        double p[6];
        int kind;
        int hedge;
        int rank;
    };
    // Start and end of a candidate list in `candidates`.
    struct CandidateRange {
        int begin = 0;
        int end = 0;
    };

    void BuildCandidates();
    void Describe(double x, CLingTerm& out, int mode, bool withUserTerms);

    // The candidate lists for each variant (standard / with user terms),
    // side (small / big) and mode, built once per parameter set.
    std::vector<Candidate> candidates;
    CandidateRange candidateLists[2][2][3];
};
