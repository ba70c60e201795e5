#include "fuzzy/base_parser.h"

#include "fuzzy/text_number.h"

#include <cstring>

void BaseParser::Init(const char* text_)
{
    pos = 0;
    text = text_;
    status = 1;
    length = text_ != nullptr ? static_cast<std::int32_t>(std::strlen(text_)) : 0;
}

bool BaseParser::MatchWord(const char* w)
{
    const auto n = static_cast<std::int32_t>(std::strlen(w));
    if (n == 0 || length - pos < n || std::memcmp(text + pos, w, n) != 0)
        return false;
    if (pos + n < length && IsAsciiAlnum(text[pos + n]))
        return false;
    pos += n;
    return true;
}
