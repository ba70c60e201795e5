#pragma once

#include <QDialog>

class QTextBrowser;

// The user manual inside the program: the same text the PDF is made from,
// with its pictures, so that Help works without a PDF viewer.
class TManualWindow : public QDialog {
    Q_OBJECT

public:
    explicit TManualWindow(QWidget* parent = nullptr);

    // False when the manual could not be loaded (the browser then says so).
    bool Loaded() const { return loaded_; }

    QTextBrowser* tbManual = nullptr;

private:
    bool loaded_ = false;
};
