#pragma once

// Shared fixtures of the window tests: a chooser that answers the file dialogs
// and a window wired up as the program wires it.

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QString>
#include <QTemporaryDir>
#include <QtTest>

#include <deque>
#include <memory>
#include <optional>
#include <vector>

#include "app/file_chooser.h"
#include "app/main_window.h"
#include "dialogs/analytic.h"
#include "dialogs/edit_variables.h"

// Answers the dialogs in turn: a path confirms, nullopt cancels; an empty
// queue cancels. Remembers what each dialog was asked with.
class TestChooser : public TFileChooser {
public:
    bool Execute(TFileDialog& dialog, QWidget*) override
    {
        asked.push_back(dialog);
        if (answers.empty())
            return false;
        std::optional<QString> answer = answers.front();
        answers.pop_front();
        if (!answer)
            return false;
        dialog.fileName = *answer;
        return true;
    }
    void Warn(QWidget*, const QString& text) override { warnings.append(text); }

    std::deque<std::optional<QString>> answers;
    std::vector<TFileDialog> asked;
    QStringList warnings;
};

// The three windows of the program, with the test's chooser.
struct TestWindows {
    TestWindows()
    {
        main.SetFileChooser(&chooser);
        main.FormEditVariables = &editor;
        editor.FormAnalytic = &analytic;
    }

    TestChooser chooser;
    TFormMain main;
    TFormEditVariables editor{&main};
    TFormAnalytic analytic{&main, &editor};

    void OpenData(const QString& path)
    {
        chooser.answers.push_back(path);
        main.btOpenClick();
    }
    void OpenVariables(const QString& path)
    {
        chooser.answers.push_back(path);
        main.btOpenVariablesClick();
    }
    // Presses Start and waits until the run is back to idle.
    bool Run(int timeoutMs = 60000)
    {
        QSignalSpy finished(&main, &TFormMain::runFinished);
        main.btStart->click();
        return finished.wait(timeoutMs);
    }
    QStringList Memo() const { return main.MemoOutput->toPlainText().split('\n'); }
};

inline QString WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qFatal("cannot write %s", qPrintable(path));
    file.write(bytes);
    return path;
}

inline QByteArray ReadFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

inline QString ExampleFile(const char* name)
{
    return QStringLiteral(LINGMINE_SOURCE_DIR "/examples/") + QString::fromLatin1(name);
}

// Copies an example into dir (runs write their rule bases beside the data).
inline QString CopyExample(const QTemporaryDir& dir, const char* name)
{
    const QString target = dir.filePath(QString::fromLatin1(name));
    QFile::remove(target);
    QFile::copy(ExampleFile(name), target);
    QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return target;
}
