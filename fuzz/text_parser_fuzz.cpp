// Hand-written reader of expression text into fuzzy sets and term records:
// any text gives a set or an ESyntax, never a crash, a leak or a stray read.

#include "fuzzy/fuzzy_discrete_set.h"
#include "fuzzy/ling_term.h"
#include "fuzzy/linguistic_settings.h"
#include "fuzzy/settings.h"
#include "fuzzy/syntax_error.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace {

struct Fixture {
    CLinguisticSettings ordinary{0, 10};
    CLinguisticSettings symmetric{-10, 10};
    CTriangSettings triang{0, 10};
};

void Read(CBasicSettings& settings, const std::string& text, int points)
{
    try {
        std::unique_ptr<CFuzzyDiscreteSet> set(settings.ParseToFuzzySet(text, points));
        if (set->total != points || static_cast<int>(set->values.size()) != points)
            __builtin_trap();
        for (const double v : set->values) {
            if (!(v >= 0.0 && v <= 1.0))
                __builtin_trap();
        }
    } catch (const ESyntax& e) {
        if (e.position < 0 || e.position > static_cast<int>(e.text.size()))
            __builtin_trap();
    }
    try {
        CLingTerm term;
        settings.ScanTerm(text, term);
    } catch (const ESyntax&) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static Fixture fixture;
    const std::string text(reinterpret_cast<const char*>(data), size);
    Read(fixture.ordinary, text, 11);
    Read(fixture.symmetric, text, 21);
    Read(fixture.triang, text, 5);

    // Two texts to order: split at the first line break.
    const std::size_t cut = text.find('\n');
    if (cut != std::string::npos)
        fixture.symmetric.CompareExpressionTexts(text.substr(0, cut), text.substr(cut + 1));
    return 0;
}
