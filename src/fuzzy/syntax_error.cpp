/*
 * Stores the message, the error's position and the text it refers to.
 */
#include "fuzzy/syntax_error.h"

#include <utility>

ESyntax::ESyntax(std::string message_, int position_, std::string text_)
    : message(std::move(message_)), position(position_), text(std::move(text_))
{
}
