#pragma once

#include <cstdint>
#include <vector>

// Which of `records` records are held out (1) and which are mined (0): the
// share rounded to whole records, drawn by a Fisher-Yates shuffle from a
// 64-bit Mersenne twister seeded with `seed`. The draw is done on one thread
// with integer steps only, so a seed gives the same split everywhere.
std::vector<char> HoldoutRecords(int records, double share, std::uint64_t seed);

// The fewest records on which a one-sided Fisher test can reach `level`:
// the best table on n records has the p-value 1 / C(n, n / 2).
int RecordsForTest(double level);
