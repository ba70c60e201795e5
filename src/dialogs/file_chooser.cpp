/*
 * Answers the windows' questions with Qt's own dialogs. Execute turns a TFileDialog into a
 * QFileDialog, applies its own checks to the choice, and writes the cleaned absolute path back
 * into the TFileDialog. Warn and Confirm use message boxes. IsReadOnlyFile tests a file's write
 * permissions, and DefaultFileChooser hands out one shared chooser.
 */
#include "dialogs/file_chooser.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>

QString TFileDialog::NameFilter() const
{
    // Example: "variable files (*.var)|*.var" yields "variable files (*.var)". A filter without a
    // bar is used whole.
    const qsizetype bar = filter.indexOf('|');
    return bar < 0 ? filter : filter.left(bar);
}

bool TQtFileChooser::Execute(TFileDialog& dialog, QWidget* parent)
{
    QFileDialog box(parent, dialog.title);
    box.setAcceptMode(dialog.kind == TFileDialog::Save ? QFileDialog::AcceptSave
                                                       : QFileDialog::AcceptOpen);
    box.setFileMode(dialog.fileMustExist ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    box.setNameFilter(dialog.NameFilter());
    box.setDefaultSuffix(dialog.defaultExt);
    // Qt asks before overwriting only when overwritePrompt is set.
    box.setOption(QFileDialog::DontConfirmOverwrite, !dialog.overwritePrompt);
    if (!dialog.initialDir.isEmpty())
        box.setDirectory(dialog.initialDir);
    if (!dialog.fileName.isEmpty())
        box.selectFile(dialog.fileName);
    // Cancelling, or a dialog with no selection, leaves dialog.fileName unchanged.
    if (box.exec() != QDialog::Accepted || box.selectedFiles().isEmpty())
        return false;
    const QString chosen = box.selectedFiles().constFirst();
    // The chosen folder must exist; the file itself only for dialogs that say so.
    if (!QFileInfo(chosen).absoluteDir().exists())
        return false;
    // An open dialog that accepts new names asks before a file is created.
    if (dialog.kind == TFileDialog::Open && !QFileInfo::exists(chosen) &&
        QMessageBox::question(
            parent, dialog.title,
            QStringLiteral("%1 does not exist.\nCreate it?").arg(QFileInfo(chosen).fileName())) !=
            QMessageBox::Yes)
        return false;
    dialog.fileName = QDir::cleanPath(QFileInfo(chosen).absoluteFilePath());
    return true;
}

void TQtFileChooser::Warn(QWidget* parent, const QString& text)
{
    QMessageBox::warning(parent, QStringLiteral("Lingmine"), text);
}

bool TQtFileChooser::Confirm(QWidget* parent, const QString& text)
{
    return QMessageBox::question(parent, QStringLiteral("Lingmine"), text) == QMessageBox::Yes;
}

bool IsReadOnlyFile(const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists() || !info.isFile())
        return false;
    // The file counts as read-only when its owner write bit is off or this process cannot write
    // it. A missing path or a folder counts as not read-only.
    return !(info.permissions() & QFileDevice::WriteOwner) || !info.isWritable();
}

TFileChooser& DefaultFileChooser()
{
    // A single function-local instance, built on first use and shared by every caller.
    static TQtFileChooser chooser;
    return chooser;
}
