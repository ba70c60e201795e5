#pragma once

// The reader behind ParseDataValue and ReadDataNumber, inline for the data
// format's record loops.

#include <cstdint>

inline bool IsDigit(char c)
{
    return static_cast<unsigned char>(c - '0') < 10;
}

// Converts a matched number: read as a double, then narrowed to float. Refuses
// values beyond the float range, which would otherwise become infinities.
bool ConvertDecimal(const char* first, const char* end, float& value);

inline constexpr double kPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                          1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                          1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// Reads the longest decimal number at p: optional sign, digits with an
// optional '.' and fraction (at least one digit in all), optional exponent.
// Returns its end, or nullptr when no number starts there or it does not fit
// a float. With NeedValue false only the syntax and the range are checked.
//
// Values are the correctly rounded double narrowed to float. Short numbers,
// the usual case, take the exact path: a mantissa of at most 2^53 scaled by
// at most 10^22 is exact in both factors, so one multiplication or division
// rounds correctly. Everything else goes to the general conversion.
template <bool Bounded, bool NeedValue>
inline const char* ParseDecimal(const char* p, const char* last, float& value)
{
    auto inside = [last](const char* q) { return !Bounded || q < last; };
    const char* const start = p;
    bool negative = false;
    if (inside(p) && (*p == '+' || *p == '-')) {
        negative = *p == '-';
        ++p;
    }
    std::uint64_t mantissa = 0; // wraps for more than 19 digits; then unused
    const char* digits = p;
    while (inside(p) && IsDigit(*p)) {
        mantissa = mantissa * 10 + static_cast<unsigned>(*p - '0');
        ++p;
    }
    const auto integerDigits = p - digits;
    decltype(p - digits) fractionDigits = 0;
    if (inside(p) && *p == '.') {
        const char* fraction = ++p;
        while (inside(p) && IsDigit(*p)) {
            mantissa = mantissa * 10 + static_cast<unsigned>(*p - '0');
            ++p;
        }
        fractionDigits = p - fraction;
    }
    if (integerDigits + fractionDigits == 0)
        return nullptr;

    bool hasExponent = false;
    int exponent = 0;
    if (inside(p) && (*p == 'e' || *p == 'E')) {
        const char* q = p + 1;
        bool negativeExponent = false;
        if (inside(q) && (*q == '+' || *q == '-')) {
            negativeExponent = *q == '-';
            ++q;
        }
        if (inside(q) && IsDigit(*q)) {
            while (inside(q) && IsDigit(*q)) {
                if (exponent < 100000)
                    exponent = exponent * 10 + (*q - '0');
                ++q;
            }
            if (negativeExponent)
                exponent = -exponent;
            hasExponent = true;
            p = q;
        }
    }

    if (!NeedValue) {
        // Without an exponent, 38 integer digits stay below the float maximum.
        if (!hasExponent && integerDigits <= 38)
            return p;
        float ignored;
        return ConvertDecimal(start, p, ignored) ? p : nullptr;
    }
    if (integerDigits + fractionDigits <= 19 && mantissa <= (std::uint64_t{1} << 53)) {
        const auto scale = static_cast<long long>(exponent) - fractionDigits;
        if (scale >= -22 && scale <= 22) {
            double number = static_cast<double>(mantissa);
            if (scale < 0)
                number = number / kPowersOfTen[-scale];
            else
                number = number * kPowersOfTen[scale];
            // At most 2^53 * 10^22, far below the float maximum.
            value = static_cast<float>(negative ? -number : number);
            return p;
        }
    }
    return ConvertDecimal(start, p, value) ? p : nullptr;
}
