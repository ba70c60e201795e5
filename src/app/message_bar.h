#pragma once

#include <QFrame>
#include <QStringList>

class QLabel;
class QToolButton;

// Above the results: what the user must see about the last run and the last
// file operations (moved variable lines, a file the run could not use, a
// failed save). Unlike a line at the top of a scrolled report it stays in
// view until the user dismisses it.
class TMessageBar : public QFrame {
    Q_OBJECT

public:
    explicit TMessageBar(QWidget* parent = nullptr);

    // The warnings of the run that wrote the report (replaced by each run).
    void SetRunWarnings(const QStringList& warnings);
    // A message of the window's own (a failed save, an unreadable file); it
    // joins those already shown.
    void AddMessage(const QString& text);
    // Hides the bar and forgets its messages.
    void Dismiss();

    QStringList Messages() const { return messages_; }

    QLabel* lbRunWarning = nullptr;
    QLabel* lbMessages = nullptr;
    QToolButton* btDismiss = nullptr;

private:
    void Update();

    QStringList messages_;
};
