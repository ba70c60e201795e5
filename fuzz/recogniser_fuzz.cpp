// Recogniser: any text gives its canonical prefix, never a crash or a leak.

#include "fuzzy/linguistic_settings.h"
#include "fuzzy/settings.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

struct Fixture {
    CLinguisticSettings ordinary{0, 10};
    CLinguisticSettings symmetric{-10, 10};
    CTriangSettings triang{-6, 3};
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static Fixture fixture;
    const std::string text(reinterpret_cast<const char*>(data), size);
    for (CBasicSettings* settings : {static_cast<CBasicSettings*>(&fixture.ordinary),
                                     static_cast<CBasicSettings*>(&fixture.symmetric),
                                     static_cast<CBasicSettings*>(&fixture.triang)}) {
        const std::string canonical = settings->Normalize(text);
        // Recognising is idempotent on what it wrote when the whole text was
        // taken; at least it must not fail on it.
        settings->Normalize(canonical);
    }
    return 0;
}
