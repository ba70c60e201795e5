#pragma once

#include <QColor>
#include <QPalette>

// The colours the window chooses itself, and the palette it follows. Every
// colour the window sets on its own must read on a light and on a dark
// palette alike.

// The contrast ratio of two colours as the web's accessibility guidelines
// define it: 1 (none) to 21 (black on white). Text wants 4.5, marks 3.
double ContrastRatio(const QColor& a, const QColor& b);

// Black or white, whichever reads better on `background`.
QColor TextColourOn(const QColor& background);

// Whether a palette is dark: its window darker than its text.
bool IsDark(const QPalette& palette);

// A dark palette for the Fusion style.
QPalette DarkPalette();

// Where the window takes its palette from.
enum class ColourScheme {
    Desktop = 0, // the palette the desktop gave the program (or a dark one it asked for)
    Light = 1,
    Dark = 2
};

// Gives the application the scheme's palette. The desktop's palette is the
// one the application had when this was first called.
void ApplyColourScheme(ColourScheme scheme);

// The background and text of a field the run refused.
QColor RejectedBackground();
QColor RejectedText();
