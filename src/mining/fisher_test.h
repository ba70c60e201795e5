#pragma once

// One-sided Fisher's exact test of positive association in a four-fold table
// (a, b / c, d): the probability, under the hypergeometric law with the
// table's margins, of a count in the first cell of a or more. Exact for any
// number of records: the terms are summed in extended precision from the
// logarithm of the first one, with no normal approximation. 1 for an empty
// table. The value may underflow to 0 for overwhelming evidence; the
// logarithm below does not.
double FisherGreater(long long a, long long b, long long c, long long d);

// The decimal logarithm of the same probability (0 for 1), finite also where
// the probability itself underflows a double.
double FisherGreaterLog10(long long a, long long b, long long c, long long d);
