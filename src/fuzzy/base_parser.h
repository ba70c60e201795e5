#pragma once

#include <cstdint>

// Cursor state shared by the text readers: the text, the read position, the
// start of the last token and the outcome of the last parse.
class BaseParser {
public:
    BaseParser() = default;
    virtual ~BaseParser() = default;

    // Starts a parse of text (borrowed; the caller keeps it alive).
    virtual void Init(const char* text);

    // Succeeds when the characters at pos are exactly w (case matters) and
    // the character after them is no letter or digit; then pos moves past w.
    bool MatchWord(const char* w);
    // Same for a word of n characters.
    bool MatchWord(const char* w, std::int32_t n);

    std::int32_t pos = 0;
    std::int32_t mark = 0;
    const char* text = nullptr;
    std::uint8_t status = 1; // 1 success, 0 syntax error, 2 sign not allowed
    std::int32_t errorPos = 0;

protected:
    // Length of text, measured once by Init.
    std::int32_t length = 0;
};
