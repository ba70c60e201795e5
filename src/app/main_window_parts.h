#pragma once

// What the files of the main window share: names, texts and small helpers.
// Not for code outside the window.

#include <QFileInfo>
#include <QFont>
#include <QLabel>
#include <QMimeData>
#include <QString>
#include <QUrl>

#include "app/colours.h"
#include "dialogs/paths.h"
#include "table/file_paths.h"

namespace window_parts {

inline const QString kStart = QStringLiteral("S&tart");
inline const QString kTitle = QStringLiteral("Lingmine 1.52");
inline const QString kStop = QStringLiteral("S&top");
inline const char* const kQuantifiers[] = {"Implicational", "Implicational with reduction",
                                           "Symmetrical"};
inline const char* const kRanges[] = {"All", "Atomic with ML & VE", "Atomic only"};
inline const char* const kCovers[] = {"Quadratic", "Triangular"};
inline constexpr int kRecentFiles = 8;
// A refused field: its own text colour too, so that it reads on a dark palette.
inline QString RejectedStyle()
{
    return QStringLiteral("background: %1; color: %2;")
        .arg(RejectedBackground().name(), RejectedText().name());
}

inline QLabel* BoldLabel(const QString& text, const char* name, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    return label;
}

template <class W> inline W* Named(W* widget, const char* name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

inline bool FileExists(const QString& path)
{
    return ::FileExists(PathBytes(path));
}

inline QString FolderOf(const QString& path)
{
    return QFileInfo(path).absolutePath();
}

inline QString Item(const char* const* items, int count, int index)
{
    return index >= 0 && index < count ? QString::fromLatin1(items[index]) : QString();
}

// The tables the window reads: the data format, CSV and TSV.
inline bool IsDataFileName(const QString& path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    return suffix == QStringLiteral("dat") || suffix == QStringLiteral("csv") ||
           suffix == QStringLiteral("tsv") || suffix == QStringLiteral("txt");
}

inline QString DroppedFile(const QMimeData* mime)
{
    if (!mime || !mime->hasUrls() || mime->urls().size() != 1 || !mime->urls()[0].isLocalFile())
        return {};
    const QString path = mime->urls()[0].toLocalFile();
    return QFileInfo(path).isFile() ? path : QString();
}

} // namespace window_parts
