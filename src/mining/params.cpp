#include "mining/params.h"

#include <cstddef>
#include <fast_float/fast_float.h>

bool ParseParam(const std::string& text, double& value)
{
    std::string s = text;
    for (char& ch : s) {
        if (ch == ',')
            ch = '.';
    }
    std::size_t begin = 0;
    std::size_t end = s.size();
    while (begin < end && (s[begin] == ' ' || s[begin] == '\t'))
        ++begin;
    while (end > begin && (s[end - 1] == ' ' || s[end - 1] == '\t'))
        --end;
    if (begin < end && s[begin] == '+')
        ++begin;
    if (begin == end)
        return false;
    // Only plain decimal numbers: "inf" and "nan" are no parameter values.
    const char first = s[begin] == '-' && begin + 1 < end ? s[begin + 1] : s[begin];
    if (!((first >= '0' && first <= '9') || first == '.'))
        return false;
    double parsed = 0.0;
    const char* last = s.data() + end;
    auto result = fast_float::from_chars(s.data() + begin, last, parsed);
    if (result.ec != std::errc() || result.ptr != last)
        return false;
    value = parsed;
    return true;
}

bool CheckParam(const std::string& text)
{
    double x = 0.0;
    return ParseParam(text, x) && x > 0.0 && x <= 1.0;
}

bool CheckParams(MiningHost& host, const MiningParams& params)
{
    bool ok = true;
    const bool linguistic = params.method == MiningMethod::Linguistic;
    const bool rShown = linguistic ? params.rVisible : params.alphaVisible;
    const std::string& rText = linguistic ? params.rText : params.alphaText;
    const bool gammaShown = linguistic ? params.gammaVisible : params.gammaFTVisible;
    const std::string& gammaText = linguistic ? params.gammaText : params.gammaFTText;
    if (rShown && !CheckParam(rText)) {
        host.AddOutputLine("Wrong r parameter");
        ok = false;
    }
    if (gammaShown && !CheckParam(gammaText)) {
        host.AddOutputLine("Wrong gamma parameter");
        ok = false;
    }
    return ok;
}

LinguisticChoice GetLinguisticChoice(const MiningParams& params)
{
    LinguisticChoice choice;
    // The range list runs from the widest choice down; the codes run up.
    choice.rangeCode = params.rangeIndex == 1 ? 1 : params.rangeIndex == 2 ? 0 : 2;
    choice.kind = params.quantifierIndex == 2 ? 1 : 0;
    choice.reduction = params.quantifierIndex == 1 ? 1.0f : 0.0f;
    double value = 0.0;
    if (params.rVisible && ParseParam(params.rText, value))
        choice.r = static_cast<float>(value);
    value = 0.0;
    if (params.gammaVisible && ParseParam(params.gammaText, value))
        choice.gamma = static_cast<float>(value);
    return choice;
}
