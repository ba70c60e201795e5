/*
 * Computes the relative luminance and contrast of colours, picks black or white text for a
 * background, and chooses the application's palette. ApplyColourScheme keeps the palette the
 * application had on its first call. For each scheme it then sets that palette, the style's
 * standard palette or the fixed DarkPalette, depending on whether that first palette is dark.
 */
#include "app/colours.h"

#include <QApplication>
#include <QStyle>

#include <cmath>
#include <optional>

namespace {

double Linear(int channel)
{
    // The channel is scaled to 0..1 and the sRGB curve is undone: a straight segment below
    // 0.04045, a power of 2.4 above. So 0 gives 0 and 255 gives 1.
    const double c = channel / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double Luminance(const QColor& colour)
{
    const QColor rgb = colour.toRgb();
    // The weights sum to 1, so black gives 0 and white gives 1.
    return 0.2126 * Linear(rgb.red()) + 0.7152 * Linear(rgb.green()) + 0.0722 * Linear(rgb.blue());
}

// Some desktops ask for a dark theme only through GTK's variable
// ("Adwaita:dark"), which Qt's own platform does not read.
bool DesktopAsksDark()
{
    return qEnvironmentVariable("GTK_THEME").endsWith(QStringLiteral(":dark"), Qt::CaseInsensitive);
}

} // namespace

double ContrastRatio(const QColor& a, const QColor& b)
{
    const double x = Luminance(a), y = Luminance(b);
    // The larger luminance goes on top, so the order of the arguments does not matter: white and
    // black give 1.05 / 0.05 = 21, and equal colours give 1.
    return (std::max(x, y) + 0.05) / (std::min(x, y) + 0.05);
}

QColor TextColourOn(const QColor& background)
{
    // On a tie, black wins.
    return ContrastRatio(background, Qt::black) >= ContrastRatio(background, Qt::white)
               ? QColor(Qt::black)
               : QColor(Qt::white);
}

bool IsDark(const QPalette& palette)
{
    // Compares lightness alone, so a palette is dark when its window is darker than its window
    // text.
    return palette.color(QPalette::Window).lightness() <
           palette.color(QPalette::WindowText).lightness();
}

QPalette DarkPalette()
{
    QPalette p;
    const QColor window(45, 45, 48), base(30, 30, 32), text(230, 230, 230);
    const QColor disabled(130, 130, 130);
    p.setColor(QPalette::Window, window);
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Base, base);
    p.setColor(QPalette::AlternateBase, QColor(40, 40, 43));
    p.setColor(QPalette::ToolTipBase, QColor(60, 60, 64));
    p.setColor(QPalette::ToolTipText, text);
    p.setColor(QPalette::PlaceholderText, QColor(150, 150, 150));
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::Button, QColor(55, 55, 58));
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::BrightText, QColor(255, 90, 90));
    p.setColor(QPalette::Light, QColor(75, 75, 78));
    p.setColor(QPalette::Midlight, QColor(62, 62, 65));
    p.setColor(QPalette::Mid, QColor(40, 40, 42));
    p.setColor(QPalette::Dark, QColor(25, 25, 26));
    p.setColor(QPalette::Shadow, QColor(10, 10, 10));
    p.setColor(QPalette::Highlight, QColor(60, 120, 210));
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::Link, QColor(110, 170, 255));
    p.setColor(QPalette::LinkVisited, QColor(170, 140, 255));
    // When disabled, the three text roles share one grey.
    for (const QPalette::ColorRole role :
         {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, disabled);
    p.setColor(QPalette::Disabled, QPalette::Highlight, QColor(80, 80, 80));
    return p;
}

void ApplyColourScheme(ColourScheme scheme)
{
    // This is initialised on the first call only, so later calls still see the palette from before
    // any scheme was applied.
    static const QPalette desktop = QApplication::palette();
    switch (scheme) {
    case ColourScheme::Desktop:
        // A dark request from GTK is followed only when the desktop palette is not already dark.
        QApplication::setPalette(!IsDark(desktop) && DesktopAsksDark() ? DarkPalette() : desktop);
        break;
    case ColourScheme::Light:
        // A dark desktop palette gives way to the style's standard palette.
        QApplication::setPalette(IsDark(desktop) ? QApplication::style()->standardPalette()
                                                 : desktop);
        break;
    case ColourScheme::Dark:
        QApplication::setPalette(IsDark(desktop) ? desktop : DarkPalette());
        break;
    }
}

QColor RejectedBackground()
{
    return QColor(255, 215, 215);
}

QColor RejectedText()
{
    // The text follows the background through TextColourOn, so both change together.
    return TextColourOn(RejectedBackground());
}
