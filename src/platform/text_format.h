#pragma once

#include <string>

// The report's printf-style lines: std::snprintf into a string of any length.
std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
