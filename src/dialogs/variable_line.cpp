/*
 * Reads and writes the entry lines of a variable file. ReadVariableLineParts splits a possibly
 * half-typed line into whatever parts it holds. ParseVariableLine accepts the line only when every
 * part is present, and FormatVariableLine writes an entry back in file form. ParseNumber checks
 * the texts of the range ends.
 */
#include "dialogs/variable_line.h"

#include <QByteArray>

#include <charconv>
#include <cmath>

TVariableLineParts ReadVariableLineParts(const QString& text)
{
    TVariableLineParts parts;
    const qsizetype colon = text.indexOf(':');
    if (colon < 0) {
        parts.name = text.trimmed();
        return parts;
    }
    parts.hasColon = true;
    parts.name = text.left(colon).trimmed();
    const qsizetype second = text.indexOf(':', colon + 1);
    const qsizetype open = text.indexOf('[', colon + 1);
    bool ok = false;
    // The role text runs from the first colon to the second one, or to the end of the line. For
    // example, "x: 2: [0, 1]" gives role 2, while in "x: 2 [0, 1]" toInt fails on "2 [0, 1]".
    const int role = text.mid(colon + 1, second < 0 ? -1 : second - colon - 1).trimmed().toInt(&ok);
    if (ok)
        parts.role = role;
    parts.roleClosed = second >= 0 && (open < 0 || second < open);
    const qsizetype comma = open < 0 ? -1 : text.indexOf(',', open);
    const qsizetype close = comma < 0 ? -1 : text.indexOf(']', comma);
    // Low and high are set only together, and only once a comma and a later "]" follow the "[".
    if (close >= 0) {
        parts.low = text.mid(open + 1, comma - open - 1).trimmed();
        parts.high = text.mid(comma + 1, close - comma - 1).trimmed();
    }
    return parts;
}

std::optional<TVariableLine> ParseVariableLine(const QString& text)
{
    const TVariableLineParts parts = ReadVariableLineParts(text);
    // Checking low alone is enough, because high is always set with it.
    if (!parts.roleClosed || !parts.role || parts.name.isEmpty() || !parts.low)
        return std::nullopt;
    return TVariableLine{parts.name, *parts.role, *parts.low, *parts.high};
}

QString FormatVariableLine(const TVariableLine& line)
{
    return line.name + QStringLiteral(": ") + QString::number(line.role) + QStringLiteral(": [") +
           line.low + QStringLiteral(", ") + line.high + QStringLiteral("]");
}

bool ParseNumber(const QString& text, float& value)
{
    const QByteArray bytes = text.trimmed().toLatin1();
    if (bytes.isEmpty())
        return false;
    const char* first = bytes.constData();
    const char* last = first + bytes.size();
    // from_chars does not take a leading "+", so one is skipped here. It also ignores the locale,
    // so only "." works as the decimal separator.
    if (*first == '+')
        ++first;
    double number = 0;
    const auto [end, ec] = std::from_chars(first, last, number);
    // Trailing characters, values out of range, infinities and NaN are all refused.
    if (ec != std::errc() || end != last || !std::isfinite(number))
        return false;
    value = static_cast<float>(number);
    return true;
}
