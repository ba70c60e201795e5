/*
 * A modal editor for one variable file. The file's text lives in a plain-text memo, and a table
 * shows one row per memo line. The table is rebuilt from the memo whenever its tab is shown, and
 * valid cell edits go back into the memo as whole formatted lines. Both views keep the same
 * current line, which Edit Context passes to the context dialog and overwrites with its answer.
 * Saving refuses while the table has marked cells, asks before replacing a read-only file, writes
 * the memo whole, clears the modified flag and emits variablesSaved. Every warning, question and
 * file dialog goes through the chooser.
 */
#include "dialogs/edit_variables.h"

#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTabWidget>
#include <QTextBlock>
#include <QVBoxLayout>

#include "dialogs/analytic.h"
#include "dialogs/paths.h"
#include "dialogs/variable_table.h"
#include "platform/safe_file_writer.h"
#include "table/file_paths.h"

TFormEditVariables::TFormEditVariables(QWidget* parent)
    : QDialog(parent), chooser_(&DefaultFileChooser())
{
    setObjectName(QStringLiteral("FormEditVariables"));
    setWindowTitle(QStringLiteral("Edit Variables"));
    setMinimumSize(270, 350);
    resize(420, 420);

    // Settings for Save as: extension var, the file need not exist, and an overwrite prompt is on.
    // The start folder and preset name are filled in on each use.
    SaveDialogVariables = {TFileDialog::Save,
                           QStringLiteral("Save variable file"),
                           QStringLiteral("var"),
                           QStringLiteral("variable files (*.var)|*.var"),
                           false,
                           true,
                           {},
                           {}};

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    auto* frame = new QFrame(this);
    frame->setObjectName(QStringLiteral("Panel2"));
    frame->setFrameShape(QFrame::StyledPanel);
    frame->setFrameShadow(QFrame::Sunken);
    Panel2 = frame;
    auto* inner = new QVBoxLayout(Panel2);
    inner->setContentsMargins(10, 10, 10, 10);
    // The table and the text are two views of one working copy, the text:
    // an edit in the table replaces its line there.
    tabsVariables = new QTabWidget(Panel2);
    tabsVariables->setObjectName(QStringLiteral("tabsVariables"));
    VariableTable = new TVariableTable(tabsVariables);
    MemoVariables = new QPlainTextEdit(tabsVariables);
    MemoVariables->setObjectName(QStringLiteral("MemoVariables"));
    MemoVariables->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    MemoVariables->setLineWrapMode(QPlainTextEdit::NoWrap);
    // The filter catches focus-in on the memo to change its mouse pointer.
    MemoVariables->installEventFilter(this);
    tabsVariables->addTab(VariableTable, tr("&Table"));
    tabsVariables->addTab(MemoVariables, tr("Edit as te&xt"));
    inner->addWidget(tabsVariables, 1);
    // The table is rebuilt from the memo each time its tab is shown, so text typed in the memo
    // shows up there.
    connect(tabsVariables, &QTabWidget::currentChanged, this, [this](int index) {
        if (tabsVariables->widget(index) == VariableTable)
            FillTable();
    });
    // A valid table edit arrives as a complete formatted line and replaces the memo line with the
    // row's number.
    connect(VariableTable, &TVariableTable::lineEdited, this, &TFormEditVariables::SetMemoLine);
    // Both views point at the same line: Edit Context takes it.
    connect(VariableTable, &QTableWidget::currentCellChanged, this, [this](int row) {
        // Row n and memo line n are the same entry. The inequality checks stop each cursor move
        // from bouncing back through the other view's signal.
        if (row >= 0 && MemoVariables->textCursor().blockNumber() != row)
            MemoVariables->setTextCursor(
                QTextCursor(MemoVariables->document()->findBlockByNumber(row)));
    });
    connect(MemoVariables, &QPlainTextEdit::cursorPositionChanged, this, [this] {
        const int line = MemoVariables->textCursor().blockNumber();
        // Memo lines past the table's rows, typed since it was last filled, have no row to select.
        if (line < VariableTable->rowCount() && VariableTable->currentRow() != line)
            VariableTable->setCurrentCell(line, TVariableTable::NameColumn);
    });
    btnEditContext = new QPushButton(QStringLiteral("Edit Context"), Panel2);
    btnEditContext->setObjectName(QStringLiteral("btnEditContext"));
    // None of the buttons is auto-default, so Return presses no button on its own.
    btnEditContext->setAutoDefault(false);
    inner->addWidget(btnEditContext, 0, Qt::AlignLeft);
    outer->addWidget(Panel2, 1);

    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    auto* buttons = new QHBoxLayout(Panel1);
    buttons->setContentsMargins(10, 6, 10, 8);
    btSave = new QPushButton(style()->standardIcon(QStyle::SP_DialogOkButton),
                             QStringLiteral("Save"), Panel1);
    btSave->setObjectName(QStringLiteral("btSave"));
    btCancel = new QPushButton(style()->standardIcon(QStyle::SP_DialogCancelButton),
                               QStringLiteral("Cancel"), Panel1);
    btCancel->setObjectName(QStringLiteral("btCancel"));
    btSaveAs = new QPushButton(style()->standardIcon(QStyle::SP_DialogSaveButton),
                               QStringLiteral("Save as..."), Panel1);
    btSaveAs->setObjectName(QStringLiteral("btSaveAs"));
    for (QPushButton* b : {btSave, btCancel, btSaveAs}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    outer->addWidget(Panel1);

    connect(btSave, &QPushButton::clicked, this, &TFormEditVariables::btSaveClick);
    connect(btCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(btSaveAs, &QPushButton::clicked, this, &TFormEditVariables::btSaveAsClick);
    connect(btnEditContext, &QPushButton::clicked, this, &TFormEditVariables::btnEditContextClick);
}

void TFormEditVariables::SetFileChooser(TFileChooser* chooser)
{
    // Null restores the default chooser, so chooser_ is never null.
    chooser_ = chooser ? chooser : &DefaultFileChooser();
}

void TFormEditVariables::LoadVariables()
{
    // The memo is cleared first, so a file that cannot be read leaves it empty.
    MemoVariables->clear();
    QFile file(files_.varPath);
    if (!file.open(QIODevice::ReadOnly)) {
        Chooser().Warn(this, tr("Cannot read %1: %2").arg(files_.varPath, file.errorString()));
        return;
    }
    QByteArray text = file.readAll();
    // Windows and old Mac line ends both become \n. Doing \r\n first keeps it from turning into
    // two line breaks.
    text.replace("\r\n", "\n");
    text.replace('\r', '\n');
    // One trailing newline is dropped because SaveMemo adds it back, so a file ending in a newline
    // is written back unchanged.
    if (text.endsWith('\n'))
        text.chop(1);
    MemoVariables->setPlainText(QString::fromUtf8(text));
    // The text just loaded counts as unchanged, so Cancel asks only after a real edit.
    MemoVariables->document()->setModified(false);
    FillTable();
}

void TFormEditVariables::FillTable()
{
    // Each memo line becomes one row, row n for line n, and the same number picks the data column.
    VariableTable->SetLines(MemoVariables->toPlainText().split('\n'), files_.method,
                            files_.coverIndex, files_.data);
}

void TFormEditVariables::OpenEditor(const TVariableFiles& files)
{
    files_ = files;
    LoadVariables();
    // The dialog is centred on the primary screen's free area before the modal loop starts.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    exec();
}

QString TFormEditVariables::MemoLine(int line) const
{
    const QTextBlock block = MemoVariables->document()->findBlockByNumber(line);
    // A line number past the end reads as an empty string.
    return block.isValid() ? block.text() : QString();
}

void TFormEditVariables::SetMemoLine(int line, const QString& text)
{
    const QTextBlock block = MemoVariables->document()->findBlockByNumber(line);
    if (!block.isValid())
        return;
    QTextCursor cursor(block);
    // The selection runs from the start to the end of the block, without the line break, so only
    // this line is replaced.
    cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    cursor.insertText(text);
}

bool TFormEditVariables::SaveMemo(const QString& path)
{
    // The safe writer replaces a file by renaming over it, which the folder
    // allows even where the file itself is read-only: ask first.
    if (VariableTable->HasRefusedCells()) {
        Chooser().Warn(this, tr("A Low or High value in the table is no number, or Low is above "
                                "High: mend the marked cells first."));
        return false;
    }
    if (IsReadOnlyFile(path) &&
        !Chooser().Confirm(this, tr("%1 is read-only.\nReplace it anyway?").arg(path)))
        return false;
    // One "\n" after every memo line, as the file's own lines end.
    QString text = MemoVariables->toPlainText();
    // An empty memo writes an empty file rather than a lone newline.
    if (!text.isEmpty())
        text += '\n';
    // PathBytes gives the file system's bytes of the path, and toStdString turns the text into
    // UTF-8.
    const std::error_code error = WriteFileSafely(PathBytes(path), text.toStdString());
    if (error) {
        Chooser().Warn(this, tr("The variable file was not saved to %1: %2")
                                 .arg(path, QString::fromStdString(error.message())));
        return false;
    }
    // Only a successful write marks the memo as saved.
    MemoVariables->document()->setModified(false);
    return true;
}

void TFormEditVariables::btSaveClick()
{
    // A failed save keeps the editor open with the text.
    if (!SaveMemo(files_.varPath))
        return;
    emit variablesSaved(files_.varPath);
    accept();
}

void TFormEditVariables::btSaveAsClick()
{
    const QString path = files_.varPath;
    // The dialog opens in the current file's folder with its name preset.
    SaveDialogVariables.initialDir = QFileInfo(path).absolutePath();
    SaveDialogVariables.fileName = path;
    if (!Chooser().Execute(SaveDialogVariables, this))
        return; // cancelled: the editor stays open
    // Nothing written under the new name leaves the old one in place.
    if (!SaveMemo(SaveDialogVariables.fileName))
        return;
    // Only after a successful write does the editor switch to the new file; later saves go there.
    files_.varPath = SaveDialogVariables.fileName;
    emit variablesSaved(files_.varPath);
    accept();
}

void TFormEditVariables::btnEditContextClick()
{
    // Without a context dialog the button does nothing.
    if (!FormAnalytic)
        return;
    const int line = MemoVariables->textCursor().blockNumber();
    // The memo line under the cursor is sent. Its text is replaced only when EditContext returns 0
    // and the dialog was accepted.
    if (FormAnalytic->EditContext(line, files_, MemoLine(line)) == 0 &&
        FormAnalytic->result() == QDialog::Accepted)
        SetMemoLine(line, FormAnalytic->WrittenLine());
}

void TFormEditVariables::reject()
{
    // Text that has not changed closes without a question.
    if (MemoVariables->document()->isModified() &&
        !Chooser().Confirm(this, tr("Discard your changes to the variable file?")))
        return;
    QDialog::reject();
}

void TFormEditVariables::MemoVariablesEnter()
{
    // This runs on every focus-in that the event filter sees on the memo.
    MemoVariables->viewport()->setCursor(Qt::PointingHandCursor);
}

bool TFormEditVariables::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == MemoVariables && event->type() == QEvent::FocusIn)
        MemoVariablesEnter();
    // Every event still goes on to QDialog's own handling.
    return QDialog::eventFilter(watched, event);
}
