// Renders the user manual (Markdown with images beside it) into the PDF that
// the window's Help button opens. Run by the build: render_manual IN.md OUT.pdf
#include <QAbstractTextDocumentLayout>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextImageFormat>
#include <QUrl>

#include <cstdio>

// A QGuiApplication is created first because fonts, images and the PDF painter all need one. The
// usage check follows it.
int main(int argc, char* argv[])
{
    QGuiApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: render_manual MANUAL.md OUTPUT.pdf\n");
        return 2;
    }
    const QString input = QString::fromLocal8Bit(argv[1]);
    const QString output = QString::fromLocal8Bit(argv[2]);
    QFile file(input);
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "render_manual: cannot read %s\n", argv[1]);
        return 1;
    }
    // The trailing slash lets an image's relative name be appended directly to form its path.
    const QString folder = QFileInfo(input).absolutePath() + '/';

    QTextDocument document;
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSizeF(10);
    document.setDefaultFont(font);
    // Only code and preformatted text switch to the monospaced face; everything else keeps the
    // 10-point default font.
    document.setDefaultStyleSheet(QStringLiteral("code, pre { font-family: 'DejaVu Sans Mono'; }"));
    document.setMarkdown(QString::fromUtf8(file.readAll()));

    QPdfWriter pdf(output);
    pdf.setTitle(QStringLiteral("Lingmine user manual"));
    pdf.setCreator(QStringLiteral("Lingmine"));
    // A4 portrait with 18 mm margins on every side. The paint rectangle derived from this layout
    // sets the text width that images are fitted to.
    pdf.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                  QMarginsF(18, 18, 18, 18), QPageLayout::Millimeter));

    // Images load from the manual's folder and shrink to the text width (the
    // document is laid out in points when printed).
    const double kTextWidth = pdf.pageLayout().paintRect(QPageLayout::Point).width() - 12;
    // The loop walks every fragment of every block, with the text width taken as the page's paint
    // width in points less 12 points of slack.
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.charFormat().isImageFormat())
                continue;
            QTextImageFormat format = fragment.charFormat().toImageFormat();
            const QString name = format.name();
            QImage image(folder + name);
            // A single unreadable image ends the run with status 1, so no PDF is produced with an
            // image missing.
            if (image.isNull()) {
                std::fprintf(stderr, "render_manual: cannot read image %s\n", qPrintable(name));
                return 1;
            }
            // The image is registered under the same name the Markdown uses, so the layout finds
            // it here instead of looking for the file itself.
            document.addResource(QTextDocument::ImageResource, QUrl(name), image);
            // Only wider images shrink, and their height keeps the same proportion. For example, a
            // 1000 x 600 image with a text width of 500 gets scale 0.5 and becomes 500 x 300; a
            // 300-wide image keeps scale 1.
            const double scale = image.width() > kTextWidth ? kTextWidth / image.width() : 1.0;
            format.setWidth(image.width() * scale);
            format.setHeight(image.height() * scale);
            // The cursor selects exactly the fragment's characters, so the new size applies to
            // this image alone.
            QTextCursor cursor(&document);
            cursor.setPosition(fragment.position());
            cursor.setPosition(fragment.position() + fragment.length(), QTextCursor::KeepAnchor);
            cursor.setCharFormat(format);
        }
    }

    document.print(&pdf);
    // print reports no outcome, so success is judged by a non-empty file at the output path.
    if (!QFileInfo(output).isFile() || QFileInfo(output).size() == 0) {
        std::fprintf(stderr, "render_manual: nothing written to %s\n", argv[2]);
        return 1;
    }
    return 0;
}
