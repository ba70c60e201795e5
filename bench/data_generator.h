#pragma once

// Writes synthetic data files: a comment line, a names line and one record per
// line, columns cycling through a uniform, a normal, a right-skewed and a
// signed distribution (optionally one constant column at the end). The same
// random state number gives the same file on every platform: the generator
// and the distributions are our own, not the standard library's.

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace datagen {

// xoshiro256** with its state filled by splitmix64.
class Random {
public:
    explicit Random(std::uint64_t state)
    {
        for (auto& word : s_) {
            state += 0x9e3779b97f4a7c15ull;
            std::uint64_t z = state;
            z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
            z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
            word = z ^ (z >> 31);
        }
    }
    std::uint64_t Next()
    {
        const std::uint64_t result = Rotl(s_[1] * 5, 7) * 9;
        const std::uint64_t t = s_[1] << 17;
        s_[2] ^= s_[0];
        s_[3] ^= s_[1];
        s_[1] ^= s_[2];
        s_[0] ^= s_[3];
        s_[2] ^= t;
        s_[3] = Rotl(s_[3], 45);
        return result;
    }
    // Uniform in [0, 1).
    double Uniform() { return static_cast<double>(Next() >> 11) * 0x1.0p-53; }
    // Standard normal (Box-Muller, one value per call).
    double Normal()
    {
        const double u = 1.0 - Uniform(); // (0, 1]
        const double v = Uniform();
        return std::sqrt(-2.0 * std::log(u)) * std::cos(6.283185307179586 * v);
    }

private:
    static std::uint64_t Rotl(std::uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }
    std::uint64_t s_[4];
};

enum class Kind { Uniform, Normal, Skewed, Signed, Constant };

inline const char* KindName(Kind kind)
{
    switch (kind) {
    case Kind::Uniform:
        return "uniform";
    case Kind::Normal:
        return "normal";
    case Kind::Skewed:
        return "skewed";
    case Kind::Signed:
        return "signed";
    case Kind::Constant:
        return "constant";
    }
    return "?";
}

inline std::vector<Kind> ColumnKinds(int columns, bool constantColumn)
{
    static const Kind cycle[] = {Kind::Uniform, Kind::Normal, Kind::Skewed, Kind::Signed};
    std::vector<Kind> kinds;
    for (int c = 0; c < columns; ++c)
        kinds.push_back(cycle[c % 4]);
    if (constantColumn && columns > 0)
        kinds.back() = Kind::Constant;
    return kinds;
}

inline double Draw(Random& random, Kind kind, int column)
{
    switch (kind) {
    case Kind::Uniform: // [0, 100)
        return 100.0 * random.Uniform();
    case Kind::Normal: // mean 50 + column, deviation 10
        return 50.0 + column + 10.0 * random.Normal();
    case Kind::Skewed: // log-normal, long right tail
        return std::exp(1.0 + 0.8 * random.Normal());
    case Kind::Signed: // centred below zero, both signs
        return -5.0 + 20.0 * random.Normal();
    case Kind::Constant:
        return 7.5;
    }
    return 0.0;
}

// Writes the file; returns false when writing fails. With a delimiter other
// than ' ' the file is a CSV table: no comment line, fields split by it.
inline bool Generate(std::FILE* out, long long records, int columns, std::uint64_t rngState,
                     bool constantColumn, char delimiter = ' ')
{
    const std::vector<Kind> kinds = ColumnKinds(columns, constantColumn);
    Random random(rngState);
    std::string text;
    text.reserve(1 << 20);
    char number[64];

    if (delimiter == ' ')
        text += "# generated: " + std::to_string(records) + " records, " + std::to_string(columns) +
                " columns, rng " + std::to_string(rngState) + "\n";
    for (int c = 0; c < columns; ++c) {
        text += KindName(kinds[c]);
        text += std::to_string(c + 1);
        text += c + 1 < columns ? delimiter : '\n';
    }
    for (long long r = 0; r < records; ++r) {
        for (int c = 0; c < columns; ++c) {
            const int length =
                std::snprintf(number, sizeof number, "%.5g", Draw(random, kinds[c], c));
            text.append(number, static_cast<std::size_t>(length));
            text += c + 1 < columns ? delimiter : '\n';
        }
        if (text.size() > (1u << 20) - 1024) {
            if (std::fwrite(text.data(), 1, text.size(), out) != text.size())
                return false;
            text.clear();
        }
    }
    return std::fwrite(text.data(), 1, text.size(), out) == text.size() && std::fflush(out) == 0;
}

} // namespace datagen
