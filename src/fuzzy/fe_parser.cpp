#include "fuzzy/fe_parser.h"

#include "fuzzy/ling_expr.h"
#include "fuzzy/settings.h"
#include "fuzzy/text_number.h"

#include <string_view>

// Runs the generated automaton (expression_grammar.y) on the parser's text.
int CFEParser_RunGrammar(CFEParser& parser);

namespace {

struct Keyword {
    std::string_view word;
    int token;
    int value;
};

// Tried in this order; the short form of a row first. The full name of the
// widest hedge stands before "very", which would otherwise take its first
// word, and so needs no place of its own after "vr".
const Keyword kKeywords[] = {
    {"sm", CFEParser::SM, 0},
    {"small", CFEParser::SM, 0},
    {"me", CFEParser::ME, 1},
    {"medium", CFEParser::ME, 1},
    {"bi", CFEParser::BI, 2},
    {"big", CFEParser::BI, 2},
    {"ex", CFEParser::EX, 0},
    {"extremely", CFEParser::EX, 0},
    {"si", CFEParser::SI, 1},
    {"significantly", CFEParser::SI, 1},
    {"ve", CFEParser::VE, 2},
    {"very roughly", CFEParser::VR, 7},
    {"very", CFEParser::VE, 2},
    {"ra", CFEParser::RA, 3},
    {"rather", CFEParser::RA, 3},
    {"ml", CFEParser::ML, 4},
    {"more or less", CFEParser::ML, 4},
    {"ro", CFEParser::RO, 5},
    {"roughly", CFEParser::RO, 5},
    {"qr", CFEParser::QR, 6},
    {"quite roughly", CFEParser::QR, 6},
    {"vr", CFEParser::VR, 7},
    {"ze", CFEParser::ZERO, 0},
    {"zero", CFEParser::ZERO, 0},
    {"and", CFEParser::AND, 0},
    {"or", CFEParser::OR, 1},
    {"about", CFEParser::ABOUT, 10},
    {"ignor", CFEParser::IGNOR, 0},
    {"undef", CFEParser::UNDEF, 0},
    {"no", CFEParser::NOT, 8},
    {"not", CFEParser::NOT, 8},
};

} // namespace

void CFEParserDeleter::operator()(CFEParser* parser) const
{
    delete parser;
}

CFEParserPtr CreateFEParser(CSettings* owner)
{
    return CFEParserPtr(new CFEParser(owner));
}

CFEParser::CFEParser(CSettings* owner) : ownerSettings(owner) {}

CFEParser::~CFEParser() = default;

void CFEParser::Init(const char* text_)
{
    BaseParser::Init(text_);
    termSettings =
        ownerSettings != nullptr && !ownerSettings->IsSingleton() ? ownerSettings : nullptr;
    lastItem = 255;
    result = nullptr;
    // A tree of an earlier parse belongs to whoever received it.
    nodes.Clear();
}

void CFEParser::OnError(const char*)
{
    nodes.DeleteAll();
    result = nullptr;
    status = 0;
    errorPos = mark;
}

int CFEParser::NextToken()
{
    while (pos < length && (text[pos] == ' ' || text[pos] == '\t'))
        ++pos;
    mark = pos;
    if (pos >= length)
        return END;

    // The variable's own terms shadow the keywords.
    if (const auto* basic = dynamic_cast<const CBasicSettings*>(termSettings)) {
        for (int i = 0; i < static_cast<int>(basic->userTerms.size()); ++i) {
            for (const std::string& name : basic->userTerms[i]->names) {
                if (MatchWord(name.data(), static_cast<std::int32_t>(name.size()))) {
                    tokenValue.index = i;
                    return USERTERM;
                }
            }
        }
    }

    for (const Keyword& keyword : kKeywords) {
        if (MatchWord(keyword.word.data(), static_cast<std::int32_t>(keyword.word.size()))) {
            tokenValue.index = keyword.value;
            return keyword.token;
        }
    }

    double number = 0.0;
    const char* end = ReadDouble(text + pos, number);
    if (end != text + pos && !IsAsciiAlpha(*end)) {
        pos = static_cast<std::int32_t>(end - text);
        tokenValue.number = number;
        return NUMBER;
    }

    return static_cast<unsigned char>(text[pos++]);
}

ELingExpr* CFEParser::Parse(const char* text_)
{
    Init(text_);
    if (CFEParser_RunGrammar(*this) != 0 && status == 1) {
        // Every failure goes through OnError; this only guards the contract.
        OnError("parse error");
    }
    return result;
}

bool CFEParser::SignAllowed() const
{
    const auto* basic = dynamic_cast<const CBasicSettings*>(termSettings);
    return basic != nullptr && basic->symmetric != 0;
}
