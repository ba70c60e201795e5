/*
 * Cursor setup and whole-word matching for the text readers; Init must run first, since it
 * measures length.
 */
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
    return MatchWord(w, static_cast<std::int32_t>(std::strlen(w)));
}

bool BaseParser::MatchWord(const char* w, std::int32_t n)
{
    if (n == 0 || length - pos < n || text[pos] != w[0] || std::memcmp(text + pos, w, n) != 0)
        return false;
    // Whole words only: at "smaller", "small" matches its five characters, but the letter after
    // them fails this test and pos stays put.
    if (pos + n < length && IsAsciiAlnum(text[pos + n]))
        return false;
    pos += n;
    return true;
}
