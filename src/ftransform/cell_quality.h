#pragma once

#include <functional>
#include <vector>

class FTr_learn;

// How well the component c of one cell fits the data. Over the records j, with
// x_j the arguments, y_j the value, F_j the learner's approximation at x_j and
// w_j the weight of x_j in the cell:
//   s1 = sum w_j (F_j - c)^2,          s2 = sum w_j (y_j - c)^2,
//   s3, s4: the same over the records with w_j > 0, unweighted,
//   s5, s6: the same over all records, unweighted.
struct TCellQuality {
    double s1 = 0, s2 = 0, s3 = 0, s4 = 0, s5 = 0, s6 = 0;
};

// Takes one record: the arguments, then the value.
using TRecordSink = std::function<void(const double* record)>;
// Gives every record to the sink in record order, each time it is called.
// False when the pass was cut short (a stop, or records that could no longer
// be read); the sums are then of no use.
using TRecordPass = std::function<bool(const TRecordSink& take)>;

// The quality sums of every cell from two passes over the records, nothing
// kept per record, so that the records may come from anywhere that can give
// them twice in the same order; or from one pass, holding a double a record.
//
// The approximation at a record does not depend on the cell, so each record
// is approximated once a pass and visits only the cells where its weight is
// not 0 (at most 2^dims of them in practice). The sums of each cell are
// formed in record order, so that s1 ... s4 are bit for bit those of a pass
// over all records per cell. s5 and s6 depend on the cell only through c;
// they come from the moments of F and y about their means (the second pass),
// exact to rounding and exactly 0 when every term is.
class TQualitySums {
public:
    // After the learner's Compute, over the records it learned. With
    // `holdApproximations`, one pass: the approximations are held for the
    // moments, and the values' mean comes from the learner's valueSum. False
    // when a pass was cut short or gave other than `recordCount` records.
    bool Accumulate(FTr_learn& learner, int recordCount, const TRecordPass& pass,
                    bool holdApproximations = false);

    // The sums of the cell at `offset` (its offset in the learner's arrays),
    // whose component is `c`.
    TCellQuality Get(int offset, double c) const;

private:
    struct Moments {
        double mean = 0, squares = 0, deviation = 0, min = 0, max = 0;
        double Sum(double c, int n) const;
    };

    std::vector<double> cells_; // s1, s2, s3, s4 per cell
    Moments f_, y_;
    int count_ = 0;
};
