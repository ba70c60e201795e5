/*
 * Shows a warning strip with two plain-text lines: one for the last run's warnings and one for
 * messages the window collects over time. SetRunWarnings replaces the run line, AddMessage appends
 * to the message line without repeats, and Dismiss clears both. Each of them ends in Update, which
 * shows the bar exactly when either line is visible.
 */
#include "app/message_bar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Plain text, so a file name containing markup characters is shown as written. Each label starts
// hidden so that an empty line takes no room.
QLabel* MessageLabel(const char* name, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setWordWrap(true);
    label->setTextFormat(Qt::PlainText);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    label->hide();
    return label;
}

} // namespace

TMessageBar::TMessageBar(QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("MessageBar"));
    setFrameShape(QFrame::StyledPanel);
    // Readable in light and dark palettes alike: a warm tint, dark text.
    setStyleSheet(QStringLiteral("#MessageBar { background: rgb(255, 236, 200); }"
                                 "#MessageBar QLabel { color: rgb(140, 0, 0); }"));
    setAutoFillBackground(true);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, 4, 4, 4);
    auto* icon = new QLabel(this);
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(20, 20));
    row->addWidget(icon, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    lbRunWarning = MessageLabel("lbRunWarning", this);
    lbMessages = MessageLabel("lbMessages", this);
    texts->addWidget(lbRunWarning);
    texts->addWidget(lbMessages);
    row->addLayout(texts, 1);
    btDismiss = new QToolButton(this);
    btDismiss->setObjectName(QStringLiteral("btDismissMessages"));
    btDismiss->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
    btDismiss->setAutoRaise(true);
    btDismiss->setToolTip(tr("Dismiss these messages"));
    btDismiss->setAccessibleName(tr("Dismiss messages"));
    row->addWidget(btDismiss, 0, Qt::AlignTop);
    connect(btDismiss, &QToolButton::clicked, this, &TMessageBar::Dismiss);
    hide();
}

void TMessageBar::SetRunWarnings(const QStringList& warnings)
{
    lbRunWarning->setText(warnings.join('\n'));
    lbRunWarning->setVisible(!warnings.isEmpty());
    Update();
}

void TMessageBar::AddMessage(const QString& text)
{
    // A repeated text is kept only once; for example, two identical failed saves show a single
    // line.
    if (!messages_.contains(text))
        messages_.append(text);
    lbMessages->setText(messages_.join('\n'));
    lbMessages->show();
    Update();
}

// Clears the run warnings too, although ShowReportSource sets them again the next time it runs.
void TMessageBar::Dismiss()
{
    messages_.clear();
    lbMessages->clear();
    lbMessages->hide();
    lbRunWarning->clear();
    lbRunWarning->hide();
    Update();
}

void TMessageBar::Update()
{
    // Uses isHidden rather than isVisible, because isVisible is false for every child while the
    // bar itself is hidden, so the bar could never appear again.
    setVisible(!lbRunWarning->isHidden() || !lbMessages->isHidden());
}
