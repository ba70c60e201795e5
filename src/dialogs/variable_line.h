#pragma once

#include <QString>

#include <optional>

// One entry line of a variable file, "name: role: [low, high]", as the
// editors show it. The ends keep their texts, so that an entry nobody edits
// is written back exactly.
struct TVariableLine {
    QString name;
    int role = 0;
    QString low;
    QString high;
};

// What a line holds of an entry, as far as it goes (a line being typed may
// stop anywhere): the name before the first colon (the whole line without
// one), the role after it up to the next colon when it is a whole number,
// and the ends of a "[low, high]" after the first colon.
struct TVariableLineParts {
    QString name;
    bool hasColon = false;
    std::optional<int> role;
    bool roleClosed = false; // a second colon ends the role before any "["
    std::optional<QString> low;
    std::optional<QString> high;
};
TVariableLineParts ReadVariableLineParts(const QString& text);

// Reads an entry line; nullopt when it is no entry (no colon, no whole
// role number, or no "[low, high]").
std::optional<TVariableLine> ParseVariableLine(const QString& text);
// The line of an entry, as the file writes it.
QString FormatVariableLine(const TVariableLine& line);
// Reads a whole number text (blanks around it allowed, "." as the decimal
// separator); false when it is no number.
bool ParseNumber(const QString& text, float& value);
