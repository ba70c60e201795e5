// The grammar-driven reader and the hand-written set reader take the same
// texts and read the same terms from them, apart from the differences they
// are meant to have (see tests/fuzzy/reader_agreement.h).

#include "../tests/fuzzy/reader_agreement.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

namespace {

struct Fixture {
    CLinguisticSettings ordinary{0, 10};
    CLinguisticSettings symmetric{-10, 10};
    CLinguisticSettings lopsided{-5, 10};
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Value texts are short; long inputs only slow the search down.
    if (size > 256)
        return 0;
    static Fixture fixture;
    const std::string text(reinterpret_cast<const char*>(data), size);
    for (CLinguisticSettings* settings :
         {&fixture.ordinary, &fixture.symmetric, &fixture.lopsided}) {
        const std::string difference = UnexplainedDifference(*settings, text);
        if (!difference.empty()) {
            std::fprintf(stderr, "readers differ on [%g, %g] \"%s\": %s\n", settings->GetLow(),
                         settings->GetHigh(), text.c_str(), difference.c_str());
            __builtin_trap();
        }
    }
    return 0;
}
