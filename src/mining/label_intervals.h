#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class CLinguisticSettings;

// The labelling of one column as a function of the value in the database: the
// value is read as a double and becomes a 32-bit float before its best
// expression is chosen, so the label is piecewise constant along the doubles,
// with each step at the midpoint of two neighbouring floats (a value on the
// midpoint goes where the conversion's ties-to-even rounding takes it).
struct ColumnLabelling {
    // The distinct labels (abbreviated expression texts), in ascending order
    // of the values that first get them.
    std::vector<std::string> labels;
    // A float that gets each label, for rebuilding records from counts.
    std::vector<float> representative;
    // Interval i holds the values below bounds[i] (up to and including it when
    // inclusive[i]) that no earlier interval holds; the last interval holds
    // every other value.
    std::vector<double> bounds;
    std::vector<char> inclusive;
    std::vector<int> intervalLabel; // one per interval: bounds.size() + 1
    // The least float of each interval after the first: no float lies on a
    // bound, so a float's interval is the number of these at or below it.
    std::vector<float> floatSteps;

    // Floats cut by value into equal stretches from the first step to the
    // last (BucketOf): a stretch with no step inside gives its label at once,
    // -1 marks one that must be searched. Empty: every float is searched.
    std::vector<std::int16_t> bucketLabel;
    float bucketLow = 0.0f;
    float bucketScale = 0.0f;

    // The label of the interval a double falls in (NaN: none, -1).
    int LabelOf(double x) const;
    // The same for a float that is not NaN: most floats through their
    // stretch, the others by a search without branches. Labelling every value
    // of a large table costs a load or a few compares each.
    int LabelOfFloat(float f) const
    {
        if (!bucketLabel.empty()) {
            const int label = bucketLabel[BucketOf(f)];
            if (label >= 0)
                return label;
        }
        return SearchFloat(f);
    }
    // The label of a float that is not NaN by the search among the steps.
    int SearchFloat(float f) const
    {
        std::size_t count = floatSteps.size();
        if (count == 0)
            return intervalLabel[0];
        // The floats at or below f are those before `at` and perhaps some of
        // the `count` from `at` on; each turn halves the undecided ones.
        const float* at = floatSteps.data();
        while (count > 1) {
            const std::size_t half = count / 2;
            at += static_cast<std::size_t>(at[half - 1] <= f) * half;
            count -= half;
        }
        const auto below =
            static_cast<std::size_t>(at - floatSteps.data()) + static_cast<std::size_t>(*at <= f);
        return intervalLabel[below];
    }
    // A float's stretch. Each operation rounds monotonically, so every
    // stretch holds a run of neighbouring floats and a step splits at most
    // the one it falls in.
    std::size_t BucketOf(float f) const
    {
        float t = (f - bucketLow) * bucketScale;
        t = t > 0.0f ? t : 0.0f;
        const auto last = static_cast<float>(bucketLabel.size() - 1);
        t = t < last ? t : last;
        return static_cast<std::size_t>(t);
    }
    // Fills the stretches from the steps (called once they are known).
    void IndexSteps();
};

// The labelling of a column under `settings` (the column's own, with its
// context) and the description mode `rangeCode`.
ColumnLabelling LabelColumn(CLinguisticSettings& settings, int rangeCode);

// The label of one value as the local run gives it (the text of the best
// expression of the float nearest x).
std::string LabelOfValue(CLinguisticSettings& settings, int rangeCode, double x);

// The labellings of the listed columns (ascending indices) of a table with
// these names and contexts, each under the settings its variable gets in the
// run. Nothing when some context has equal ends.
std::optional<std::vector<ColumnLabelling>>
LabelTableColumns(const std::vector<std::string>& names, const std::vector<float>& low,
                  const std::vector<float>& high, const std::vector<int>& columns, int rangeCode);
