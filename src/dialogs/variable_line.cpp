#include "dialogs/variable_line.h"

std::optional<TVariableLine> ParseVariableLine(const QString& text)
{
    const qsizetype colon = text.indexOf(':');
    if (colon < 0)
        return std::nullopt;
    const qsizetype second = text.indexOf(':', colon + 1);
    const qsizetype open = text.indexOf('[', colon + 1);
    const qsizetype comma = open < 0 ? -1 : text.indexOf(',', open);
    const qsizetype close = comma < 0 ? -1 : text.indexOf(']', comma);
    if (second < 0 || close < 0 || second > open)
        return std::nullopt;
    bool ok = false;
    TVariableLine line;
    line.name = text.left(colon).trimmed();
    line.role = text.mid(colon + 1, second - colon - 1).trimmed().toInt(&ok);
    if (!ok || line.name.isEmpty())
        return std::nullopt;
    line.low = text.mid(open + 1, comma - open - 1).trimmed();
    line.high = text.mid(comma + 1, close - comma - 1).trimmed();
    return line;
}

QString FormatVariableLine(const TVariableLine& line)
{
    return line.name + QStringLiteral(": ") + QString::number(line.role) + QStringLiteral(": [") +
           line.low + QStringLiteral(", ") + line.high + QStringLiteral("]");
}
