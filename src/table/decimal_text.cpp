/*
 * Holds the non-inline end of the decimal reader. ConvertDecimal does the general double
 * conversion with a float-range check, and the two entry points run ParseDecimal either up to a
 * given end or up to the first character that cannot continue the number.
 */
#include "table/decimal_text.h"

#include "table/decimal_parse.h"

#include <cmath>
#include <system_error>

#include <fast_float/fast_float.h>

bool ConvertDecimal(const char* first, const char* end, float& value)
{
    // A leading '+' is dropped before the conversion; a '-' is left for it to read.
    if (*first == '+')
        ++first;
    double number = 0.0;
    const auto result = fast_float::from_chars(first, end, number);
    if (result.ec != std::errc() || result.ptr != end)
        return false;
    // Halfway between the largest float and the next power of two: everything
    // below rounds to a finite float.
    if (!(std::fabs(number) < 0x1.ffffffp127))
        return false;
    value = static_cast<float>(number);
    return true;
}

bool ParseDataValue(const char* first, const char* last, float& value)
{
    if (first >= last)
        return false;
    // On any failure the caller's value is left untouched.
    float parsed = 0.0f;
    // The match must end exactly at last: "1.5x" stops before it and is refused.
    if (ParseDecimal<true, true>(first, last, parsed) != last)
        return false;
    value = parsed;
    return true;
}

const char* ReadDataNumber(const char* text, float& value)
{
    return ParseDecimal<false, true>(text, nullptr, value);
}
