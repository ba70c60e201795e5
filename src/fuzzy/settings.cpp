/*
 * Reads and checks the expression texts of one variable, and sets up two vocabularies of user
 * terms, modifiers and connectives. CSettings owns a one-interval context and a parser built with
 * a pointer back to it. CheckSyntax and ParseTerm each parse a text, clear the parser's node list
 * and then own the returned tree. CBasicSettings adds negation and the min and max connectives,
 * builds the fuzzy number about x, copies user terms and picks the best-matching one.
 * CTriangSettings adds two modifiers and triangular user terms spread over the context.
 */
#include "fuzzy/settings.h"

#include "fuzzy/fe_parser.h"
#include "fuzzy/fuzzy_operators.h"
#include "fuzzy/fuzzy_param_set.h"
#include "fuzzy/ling_expr.h"

#include <cstring>
#include <stdexcept>

namespace {

// Checks every node of a tree against the context: an operand of a compound
// is no less a set of the context than a whole text, and the set reader
// refuses the same operands. (A compound node's own check looks no further.)
void CheckEveryNode(const ELingExpr& node)
{
    node.Check();
    // Only a binary node has operands to descend into; every other kind ends the recursion after
    // its own check.
    if (node.kind == EBinaryExpr::Kind) {
        const auto& compound = static_cast<const EBinaryExpr&>(node);
        CheckEveryNode(*compound.left);
        CheckEveryNode(*compound.right);
    }
}

} // namespace

// The context is a single interval [low, high], and the parser gets a pointer to this object
// before any derived constructor has run.
CSettings::CSettings(double low, double high) : context(low, high, 1), parser(CreateFEParser(this))
{
}

CSettings::~CSettings() = default;

bool CSettings::IsSingleton() const
{
    return false;
}

std::unique_ptr<ESyntax> CSettings::CheckSyntax(const std::string& text)
{
    // Parse gives the root or null; any status other than 1 is a failure, and status 2 is the one
    // reported as a negative term out of place.
    ELingExpr* root = parser->Parse(text.c_str());
    if (root == nullptr || parser->status != 1) {
        // A root returned with a failing status is freed here; deleting null does nothing.
        delete root;
        return std::make_unique<ESyntax>(
            parser->status == 2 ? "negative term is not allowed in this context" : "parse error",
            parser->errorPos, text);
    }
    // The tree is ours now; the parser must not keep pointing at it.
    parser->nodes.Clear();
    std::unique_ptr<ELingExpr> tree(root);
    try {
        CheckEveryNode(*tree);
    } catch (ESyntax& error) {
        // The caught error is moved into a heap object, so a bad node reaches the caller as a
        // return value rather than as an exception.
        return std::make_unique<ESyntax>(std::move(error));
    }
    return nullptr;
}

bool CSettings::ParseTerm(const std::string& text, CLingTerm& out)
{
    // The record is reset before parsing, so a failed read leaves no atomic term, no user term and
    // no hedge unless set below.
    out.atomic = kAtomicNothing;
    out.userTerm = -1;
    out.hedge = kHedgeNone;
    ELingExpr* root = parser->Parse(text.c_str());
    if (root == nullptr) {
        // Only when the parser's lastItem is 0 is its last hedge copied out; any other failure
        // returns with hedge none.
        if (parser->lastItem == 0)
            out.hedge = parser->lastHedge;
        return false;
    }
    parser->nodes.Clear();
    std::unique_ptr<ELingExpr> tree(root);
    tree->GetTerm(out);
    return true;
}

CBasicSettings::CBasicSettings(double low, double high) : CSettings(low, high)
{
    // Positions in these lists are the own-list indices the lookups return: not is modifier 0, and
    // and or are connectives 0 and 1.
    modifiers.push_back(
        std::make_unique<CNamedElement<C1ArgOper>>("not", "no", std::make_unique<CNegation>()));
    connectives.push_back(
        std::make_unique<CNamedElement<C2ArgOper>>("and", std::make_unique<CMinTNorm>()));
    connectives.push_back(
        std::make_unique<CNamedElement<C2ArgOper>>("or", std::make_unique<CMaxTConorm>()));
}

CBasicSettings::~CBasicSettings() = default;

const char* CBasicSettings::GetTypeName() const
{
    return "basic";
}

std::unique_ptr<CFuzzyParamSet> CBasicSettings::MakeTermSet(int, int)
{
    // The atomic terms of these settings are user terms; the readers never
    // ask for a standard one.
    return nullptr;
}

std::unique_ptr<CFuzzyParamSet> CBasicSettings::MakeAboutSet(double x)
{
    const double low = GetLow();
    const double high = GetHigh();
    double u;
    double lo;
    // x is mapped to u on the normalised universe: onto [-1, 1] through x / high when symmetric,
    // else onto [0, 1] through (x - low) / (high - low).
    if (symmetric) {
        u = x / high;
        lo = -1.0;
    } else {
        u = (x - low) / (high - low);
        lo = 0.0;
    }
    // Six breakpoints sit at fixed offsets around u, clamped to [lo, 1]. With context [0, 10], x =
    // 5 gives 0.3, 0.38, 0.46, 0.54, 0.62, 0.7, and x = 10 gives 0.8, 0.88, 0.96, 1, 1, 1.
    const double offsets[6] = {-0.2, -0.12, -0.04, 0.04, 0.12, 0.2};
    double p[6];
    for (int i = 0; i < 6; ++i) {
        double v = u + offsets[i];
        if (v < lo)
            v = lo;
        if (v > 1.0)
            v = 1.0;
        p[i] = v;
    }
    return std::make_unique<CFuzzyQuadraticSet>(p[0], p[1], p[2], p[3], p[4], p[5], lo, 1.0);
}

void CBasicSettings::CopyUserTerms(const CSettings& other)
{
    // Only another basic settings holds user terms; for any other kind this list stays unchanged.
    const auto* source = dynamic_cast<const CBasicSettings*>(&other);
    if (source == nullptr)
        return;
    const double low = GetLow();
    const double high = GetHigh();
    for (const auto& term : source->userTerms) {
        // The kind is chosen by the prefix of the source set's type name, and the new set is built
        // over this context's low and high.
        const auto* set = dynamic_cast<const CFuzzyParamSet*>(term->element.get());
        const char* type = term->element->GetTypeName();
        auto startsWith = [type](const char* prefix) {
            return std::strncmp(type, prefix, std::strlen(prefix)) == 0;
        };
        std::unique_ptr<CFuzzyParamSet> copy;
        if (startsWith("triang"))
            copy = std::make_unique<CFuzzyTriangSet>(low, high);
        else if (startsWith("trapezoid"))
            copy = std::make_unique<CFuzzyTrapezoidSet>(low, high);
        else if (startsWith("quadratic"))
            copy = std::make_unique<CFuzzyQuadraticSet>(low, high);
        else if (startsWith("gaussian"))
            copy = std::make_unique<CFuzzyGaussianSet>(low, high);
        // Terms copied before the throw stay appended to this list.
        if (copy == nullptr || set == nullptr) {
            // Only parametric user terms exist; dropping one would shift the
            // indices of the terms after it.
            throw std::logic_error(std::string("user term of a kind that cannot be copied: ") +
                                   type);
        }
        // Parameters pass through six slots zeroed first; the names are copied as they stand.
        double params[6] = {0, 0, 0, 0, 0, 0};
        set->GetParams(params);
        copy->SetParams(params);
        userTerms.push_back(
            std::make_unique<CNamedElement<CFuzzySet>>(term->names, std::move(copy)));
    }
}

bool CBasicSettings::BestUserTerm(double x, CLingTerm& out)
{
    const int count = static_cast<int>(userTerms.size());
    if (count == 0)
        return false;
    // The strict comparison keeps the earliest of equal maxima: memberships 0.4, 0.7, 0.7 give
    // user term 1.
    int best = 0;
    double bestMembership = userTerms[0]->element->Membership(&x);
    for (int i = 1; i < count; ++i) {
        double membership = userTerms[i]->element->Membership(&x);
        if (membership > bestMembership) {
            bestMembership = membership;
            best = i;
        }
    }
    out.atomic = kAtomicUserTerm;
    out.userTerm = best;
    return true;
}

CTriangSettings::CTriangSettings(double low, double high) : CBasicSettings(low, high)
{
    modifiers.push_back(
        std::make_unique<CNamedElement<C1ArgOper>>("ve", "very", std::make_unique<CModifier>(0.5)));
    modifiers.push_back(std::make_unique<CNamedElement<C1ArgOper>>(
        "ro", "roughly", std::make_unique<CModifier>(2.0)));

    // Each user term is a triangular set from three parameters and the context bounds, named by an
    // abbreviation and a full name.
    auto add = [&](const char* abbreviation, const char* name, double a, double b, double c) {
        userTerms.push_back(std::make_unique<CNamedElement<CFuzzySet>>(
            abbreviation, name, std::make_unique<CFuzzyTriangSet>(a, b, c, low, high)));
    };
    // A context starting at 0 gets three terms; for [0, 10] they are small (0, 0, 5), medium (2.5,
    // 5, 7.5) and big (5, 10, 10).
    if (low == 0.0) {
        add("sm", "small", low, low, (low + high) / 2);
        add("me", "medium", low + 0.25 * (high - low), (low + high) / 2, low + 0.75 * (high - low));
        add("bi", "big", (low + high) / 2, high, high);
    } else if (low < 0.0 && 0.0 < high) {
        add("-bi", "-big", low, low, 2 * low / 3);
        add("-me", "-medium", low, 2 * low / 3, low / 3);
        add("-sm", "-small", 2 * low / 3, low / 3, 0);
        add("ze", "zero", low / 3, 0, high / 3);
        add("+sm", "+small", 0, high / 3, 2 * high / 3);
        add("+me", "+medium", high / 3, 2 * high / 3, high);
        add("+bi", "+big", 2 * high / 3, high, high);
    }
}

CTriangSettings::~CTriangSettings() = default;

const char* CTriangSettings::GetTypeName() const
{
    return "triang";
}
