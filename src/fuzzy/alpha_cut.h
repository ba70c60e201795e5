#pragma once

#include "fuzzy/universe.h"

#include <vector>

// Result of an alpha-cut: a finite union of boxes, each box a product of
// `dimension` closed intervals. The empty cut is a box of [1, -1] intervals.
// Value semantics: copies are deep.
class CAlphaCut {
public:
    // One box of the single interval [low, high].
    CAlphaCut(double low, double high);
    // boxCount boxes of dimension intervals, every interval empty.
    // Mind the overloads: CAlphaCut(0, 1) with two int literals is this
    // constructor (no boxes); write CAlphaCut(0.0, 1.0) for the interval.
    CAlphaCut(int boxCount, int dimension);
    // One empty box of one interval: contains no point.
    CAlphaCut();
    CAlphaCut(const CAlphaCut& other) = default;
    CAlphaCut& operator=(const CAlphaCut& other) = default;
    CAlphaCut(CAlphaCut&& other) noexcept = default;
    CAlphaCut& operator=(CAlphaCut&& other) noexcept = default;
    ~CAlphaCut() = default;

    // 1 when some box contains the point x (dimension coordinates, both
    // bounds inclusive), 0 otherwise.
    int Contains(const double* x) const;

    int dimension = 1;
    int boxCount = 1;
    std::vector<std::vector<CInterval>> boxes; // boxes[b][j]
};
