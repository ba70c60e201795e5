#pragma once

#include "fuzzy/method_tables.h"

#include <optional>
#include <span>
#include <string>

// Defuzzification of a fuzzy set sampled on an evenly spaced grid: degrees[k]
// is the membership of low + k * (high - low) / (n - 1), n = degrees.size(),
// n >= 2. The methods the tables name and this program carries out:
//   SimpleCenterOfGravity     the mean of the points weighted by their degrees;
//   MeanOfMaxima              the mean of the points of the greatest degree;
//   SimpDefuzzLingExpression  the last of the maxima when the degrees never
//                             rise, else the first of the maxima when they
//                             never fall, else the mean of the maxima.
// No value (nullopt) for a set that is 0 everywhere: it has no centre and no
// maximum worth naming.

// Empty when the method is carried out, otherwise why not.
std::string DefuzzUnsupportedReason(DefuzzFunction method);

// The crisp value; nullopt for an empty set or a method that is not carried
// out.
std::optional<double> Defuzzify(DefuzzFunction method, std::span<const double> degrees, double low,
                                double high);

// What one pass over the degrees tells: their least and greatest value and
// whether they ever rise or fall. The inference reads its constant check off
// it and hands it on, so that a result is walked once more at most.
struct DegreeShape {
    double low = 0;
    double high = 0;
    bool neverRises = true;
    bool neverFalls = true;
};
DegreeShape ShapeOf(std::span<const double> degrees);

// Defuzzify with the shape of the degrees already known; method carried out,
// degrees.size() >= 2.
std::optional<double> DefuzzifyShaped(DefuzzFunction method, std::span<const double> degrees,
                                      const DegreeShape& shape, double low, double high);
