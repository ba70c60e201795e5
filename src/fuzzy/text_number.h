#pragma once

// Helpers shared by the expression readers. Numbers are read the same way in
// every locale ("." is the decimal separator).

inline bool IsAsciiAlpha(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

inline bool IsAsciiDigit(char c)
{
    return c >= '0' && c <= '9';
}

inline bool IsAsciiAlnum(char c)
{
    return IsAsciiAlpha(c) || IsAsciiDigit(c);
}

// Reads a floating-point number at text (a NUL-terminated string) as the C
// library's string-to-double conversion does in the "C" locale: leading white
// space, optional sign, decimal or hexadecimal digits, exponent, "inf", "nan".
// Returns the end of the number, or text itself when none was read.
const char* ReadDouble(const char* text, double& value);
