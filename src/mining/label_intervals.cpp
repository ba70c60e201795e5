#include "mining/label_intervals.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <utility>

#include "fuzzy/ling_term.h"
#include "fuzzy/linguistic_settings.h"
#include "fuzzy/rule_base.h"
#include "fuzzy/universe.h"
#include "mining/context_universe.h"
#include "mining/mining_host.h"

namespace {

// Floats in ascending order of their keys, one key apart when they are
// neighbours; -0 and +0 share key 0.
std::int64_t FloatKey(float f)
{
    const auto bits = std::bit_cast<std::uint32_t>(f);
    return (bits & 0x80000000u) != 0 ? -static_cast<std::int64_t>(bits & 0x7fffffffu)
                                     : static_cast<std::int64_t>(bits);
}

float KeyFloat(std::int64_t key)
{
    return key >= 0 ? std::bit_cast<float>(static_cast<std::uint32_t>(key))
                    : std::bit_cast<float>(static_cast<std::uint32_t>(-key) | 0x80000000u);
}

// The finite floats run from the key of -FLT_MAX to that of FLT_MAX.
const std::int64_t kLowestKey = FloatKey(-std::numeric_limits<float>::max());
const std::int64_t kHighestKey = FloatKey(std::numeric_limits<float>::max());

std::string DescribeFloat(CLinguisticSettings& settings, int rangeCode, float f)
{
    CLingTerm term; // a fresh record, as the labelling of the records starts from
    settings.DescribeValue(f, term, rangeCode);
    std::string text;
    term.PrintAbbreviated(text);
    return text;
}

// Labels of float keys, numbered in order of first request.
class KeyLabels {
public:
    KeyLabels(CLinguisticSettings& settings, int rangeCode, ColumnLabelling& out)
        : settings_(settings), rangeCode_(rangeCode), out_(out)
    {
    }

    int At(std::int64_t key)
    {
        const float f = KeyFloat(key);
        CLingTerm term; // a fresh record, as the labelling of the records starts from
        settings_.DescribeValue(f, term, rangeCode_);
        // The text is made of the fields IsEqualTerm compares: a term seen
        // before needs no printing (the search describes tens of thousands
        // of floats per column).
        // Neighbouring keys mostly share their term: the last one found is
        // tried first.
        if (last_ < seen_.size() && IsEqualTerm(seen_[last_].first, term))
            return seen_[last_].second;
        for (std::size_t i = 0; i < seen_.size(); ++i)
            if (IsEqualTerm(seen_[i].first, term)) {
                last_ = i;
                return seen_[i].second;
            }
        std::string text;
        term.PrintAbbreviated(text);
        const auto found = std::find(out_.labels.begin(), out_.labels.end(), text);
        int label = static_cast<int>(found - out_.labels.begin());
        if (found == out_.labels.end()) {
            out_.labels.push_back(text);
            out_.representative.push_back(f);
        }
        last_ = seen_.size();
        seen_.emplace_back(term, label);
        return label;
    }

private:
    CLinguisticSettings& settings_;
    int rangeCode_;
    ColumnLabelling& out_;
    std::vector<std::pair<CLingTerm, int>> seen_;
    std::size_t last_ = 0;
};

} // namespace

int ColumnLabelling::LabelOf(double x) const
{
    if (std::isnan(x))
        return -1;
    // Bounds ascend: the first interval that holds x, by halving.
    std::size_t lo = 0;
    std::size_t hi = bounds.size();
    while (lo < hi) {
        const std::size_t mid = lo + (hi - lo) / 2;
        if (x < bounds[mid] || (inclusive[mid] && x == bounds[mid]))
            hi = mid;
        else
            lo = mid + 1;
    }
    return intervalLabel[lo];
}

void ColumnLabelling::IndexSteps()
{
    // Stretches a few times as many as the steps leave few values to the
    // search; a small table stays in the nearest cache.
    constexpr std::size_t kBuckets = 8192;
    bucketLabel.clear();
    if (floatSteps.size() < 2 || labels.size() > std::numeric_limits<std::int16_t>::max())
        return;
    const float span = floatSteps.back() - floatSteps.front();
    const float scale = static_cast<float>(kBuckets) / span;
    if (!(scale > 0.0f) || !std::isfinite(scale))
        return; // steps too close together or too far apart for stretches
    bucketLow = floatSteps.front();
    bucketScale = scale;
    bucketLabel.assign(kBuckets, 0);
    // A stretch's floats all have the same number of steps at or below them
    // unless a step splits it (the float before it lies in the same stretch):
    // the steps in earlier stretches and those that start their own.
    std::vector<int> starting(kBuckets, 0);
    std::vector<char> split(kBuckets, 0);
    for (const float step : floatSteps) {
        const std::size_t bucket = BucketOf(step);
        if (BucketOf(std::nextafter(step, -std::numeric_limits<float>::infinity())) == bucket)
            split[bucket] = 1;
        ++starting[bucket];
    }
    std::size_t below = 0;
    for (std::size_t b = 0; b < kBuckets; ++b) {
        below += static_cast<std::size_t>(starting[b]);
        bucketLabel[b] =
            split[b] != 0 ? std::int16_t{-1} : static_cast<std::int16_t>(intervalLabel[below]);
    }
}

std::string LabelOfValue(CLinguisticSettings& settings, int rangeCode, double x)
{
    return DescribeFloat(settings, rangeCode, static_cast<float>(x));
}

ColumnLabelling LabelColumn(CLinguisticSettings& settings, int rangeCode)
{
    ColumnLabelling result;
    KeyLabels labelOf(settings, rangeCode, result);
    const double low = settings.GetLow();
    const double high = settings.GetHigh();
    // Below the context's low end and above its high end the normalised value
    // is clipped: one label on each side. The search runs a float beyond both.
    const std::int64_t first = std::max(kLowestKey, FloatKey(static_cast<float>(low)) - 1);
    const std::int64_t last = std::min(kHighestKey, FloatKey(static_cast<float>(high)) + 1);

    // Samples even in value and even in key (dense near zero), and the
    // points of every shape with their neighbours, where steps are likeliest.
    // Each of the three comes in ascending order (the two runs of samples
    // by construction): merging them is cheaper than sorting them together.
    constexpr int kSamples = 16384;
    std::vector<std::int64_t> evenValue;
    std::vector<std::int64_t> evenKey;
    evenValue.reserve(kSamples);
    evenKey.reserve(kSamples);
    for (int i = 1; i < kSamples; ++i) {
        const double t = static_cast<double>(i) / kSamples;
        evenValue.push_back(
            std::clamp(FloatKey(static_cast<float>(low + (high - low) * t)), first, last));
        evenKey.push_back(first + static_cast<std::int64_t>(static_cast<double>(last - first) * t));
    }
    std::vector<std::int64_t> points{first, last};
    for (const auto& row : settings.shapeTable)
        for (double p : row)
            for (double x : {low + p * (high - low), p * high, p * low})
                if (std::isfinite(x))
                    for (std::int64_t d = -2; d <= 2; ++d)
                        points.push_back(
                            std::clamp(FloatKey(static_cast<float>(x)) + d, first, last));
    std::sort(points.begin(), points.end());
    for (auto* run : {&evenValue, &evenKey})
        if (!std::is_sorted(run->begin(), run->end()))
            std::sort(run->begin(), run->end());
    std::vector<std::int64_t> samples(evenValue.size() + evenKey.size());
    std::merge(evenValue.begin(), evenValue.end(), evenKey.begin(), evenKey.end(), samples.begin());
    std::vector<std::int64_t> keys(samples.size() + points.size());
    std::merge(samples.begin(), samples.end(), points.begin(), points.end(), keys.begin());
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());

    std::vector<std::int64_t> steps; // keys whose label differs from the key before
    int current = labelOf.At(keys[0]);
    result.intervalLabel.push_back(current);
    for (std::size_t s = 1; s < keys.size(); ++s) {
        const int next = labelOf.At(keys[s]);
        std::int64_t from = keys[s - 1];
        // Every step between two samples of different labels, found by
        // halving: after each, the rest of the stretch is searched again.
        while (current != next) {
            std::int64_t a = from;
            std::int64_t b = keys[s];
            while (b - a > 1) {
                const std::int64_t mid = a + (b - a) / 2;
                if (labelOf.At(mid) == current)
                    a = mid;
                else
                    b = mid;
            }
            steps.push_back(b);
            current = labelOf.At(b);
            result.intervalLabel.push_back(current);
            from = b;
        }
    }
    for (std::int64_t step : steps) {
        const float below = KeyFloat(step - 1);
        const float above = KeyFloat(step);
        // Exact in a double: a float's significand and one bit more.
        const double midpoint = (static_cast<double>(below) + static_cast<double>(above)) / 2;
        result.bounds.push_back(midpoint);
        result.inclusive.push_back(FloatKey(static_cast<float>(midpoint)) == step - 1 ? 1 : 0);
        result.floatSteps.push_back(above);
    }
    result.IndexSteps();
    return result;
}

std::optional<std::vector<ColumnLabelling>>
LabelTableColumns(const std::vector<std::string>& names, const std::vector<float>& low,
                  const std::vector<float>& high, const std::vector<int>& columns, int rangeCode)
{
    const int width = static_cast<int>(names.size());
    std::unique_ptr<CUniverse> universe = BuildContextUniverse(low, high, width);
    if (!universe || width == 0)
        return std::nullopt;
    // The run's base of the records: every column an antecedent but the last.
    std::vector<int> roles(names.size(), 0);
    roles.back() = 1;
    CRuleBase base(width - 1, 1, names, roles, *universe, kDiscretisation);
    std::vector<ColumnLabelling> labellings;
    for (int c : columns) {
        const VariableIndex variable = c < width - 1 ? c : SuccedentIndex(0);
        labellings.push_back(
            LabelColumn(*static_cast<CLinguisticSettings*>(base.GetSettings(variable)), rangeCode));
    }
    return labellings;
}
