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

// Reads an entry line; nullopt when it is no entry (no colon, no whole
// role number, or no "[low, high]").
std::optional<TVariableLine> ParseVariableLine(const QString& text);
// The line of an entry, as the file writes it.
QString FormatVariableLine(const TVariableLine& line);
