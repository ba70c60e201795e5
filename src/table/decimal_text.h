#pragma once

// Decimal numbers as data files write them.

// Reads one value of the data format: optional sign, digits with an optional
// '.' and fraction (at least one digit in all), optional exponent. The number
// must fill the range [first, last) exactly and fit a float. Exposed for the
// readers that share the format.
bool ParseDataValue(const char* first, const char* last, float& value);

// Reads the longest decimal number of the data format at the start of the
// NUL-terminated `text` (no whitespace is skipped). Returns the end of the
// number, or nullptr when none starts there or it does not fit a float.
const char* ReadDataNumber(const char* text, float& value);
