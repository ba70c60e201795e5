#pragma once

#include <QFile>
#include <QString>

#include <string>

// A path as the engine takes it: the file system's bytes.
inline std::string PathBytes(const QString& path)
{
    return QFile::encodeName(path).toStdString();
}

inline QString PathFromBytes(const std::string& path)
{
    return QFile::decodeName(QByteArray(path.data(), qsizetype(path.size())));
}
