#pragma once

#include <exception>
#include <string>

// The error of every text reader: a message, a copy of the text it refers to
// and the position of the error in that text.
class ESyntax : public std::exception {
public:
    ESyntax(std::string message, int position, std::string text = {});

    const char* what() const noexcept override { return message.c_str(); }

    std::string message;
    int position = 0;
    std::string text;
};
