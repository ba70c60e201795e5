#include "fuzzy/text_number.h"

#include <clocale>
#include <cstdlib>
#include <locale.h>

const char* ReadDouble(const char* text, double& value)
{
    // One "C" locale object for the whole program; the readers must not follow
    // the user's decimal separator.
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
    char* end = nullptr;
    const double v = strtod_l(text, &end, cLocale);
    if (end == text)
        return text;
    value = v;
    return end;
}
