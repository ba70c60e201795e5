// Grammar-driven reader: any text gives a tree or an error, never a crash, a
// leak or a read outside the text.

#include "fuzzy/fe_parser.h"
#include "fuzzy/ling_expr.h"
#include "fuzzy/ling_term.h"
#include "fuzzy/linguistic_settings.h"
#include "fuzzy/settings.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace {

struct Fixture {
    CLinguisticSettings ordinary{0, 10};
    CLinguisticSettings symmetric{-10, 10};
    CTriangSettings triang{-6, 3};
    CFEParser bare{nullptr};
};

void Read(CSettings& settings, const std::string& text)
{
    std::unique_ptr<ESyntax> error = settings.CheckSyntax(text);
    CLingTerm term;
    const bool parsed = settings.ParseTerm(text, term);
    if (parsed != (settings.parser->status == 1))
        __builtin_trap();
    if (error == nullptr && !parsed)
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static Fixture fixture;
    const std::string text(reinterpret_cast<const char*>(data), size);
    Read(fixture.ordinary, text);
    Read(fixture.symmetric, text);
    Read(fixture.triang, text);

    std::unique_ptr<ELingExpr> tree(fixture.bare.Parse(text.c_str()));
    if (tree) {
        std::string printed;
        tree->Print(printed);
        CLingTerm term;
        tree->GetTerm(term);
        tree->Check();
        // The canonical text reads back to the same text.
        std::unique_ptr<ELingExpr> again(fixture.bare.Parse(printed.c_str()));
        if (!again || again->ToString() != printed)
            __builtin_trap();
    }
    return 0;
}
