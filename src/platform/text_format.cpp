/*
 * Formats printf-style text into a std::string: one try into a 256-byte stack buffer, and a
 * second, exact-size pass only when the text is longer.
 */
#include "platform/text_format.h"

#include <cstdarg>
#include <cstdio>

std::string Format(const char* format, ...)
{
    char buffer[256];
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    if (n < 0)
        return std::string();
    if (n < static_cast<int>(sizeof buffer))
        return std::string(buffer, static_cast<std::size_t>(n));
    // One byte more than n, because vsnprintf always writes a closing NUL; the resize below drops
    // it again.
    std::string text(static_cast<std::size_t>(n) + 1, '\0');
    // The first vsnprintf used up args, so they must be started afresh for the second pass.
    va_start(args, format);
    std::vsnprintf(text.data(), text.size(), format, args);
    va_end(args);
    text.resize(static_cast<std::size_t>(n));
    return text;
}
