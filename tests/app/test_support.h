#pragma once

// Shared fixtures of the window tests: a chooser that answers the file dialogs
// and a window wired up as the program wires it.

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QSignalSpy>
#include <QString>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <vector>

#include "app/eval_thread.h"
#include "app/main_window.h"
#include "app/run_controller.h"
#include "dialogs/analytic.h"
#include "dialogs/edit_variables.h"
#include "dialogs/file_chooser.h"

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
    // Answers from `confirms` in turn; no when none is left.
    bool Confirm(QWidget*, const QString& text) override
    {
        questions.append(text);
        if (confirms.empty())
            return false;
        const bool yes = confirms.front();
        confirms.pop_front();
        return yes;
    }

    std::deque<std::optional<QString>> answers;
    std::deque<bool> confirms;
    QStringList questions;
    std::vector<TFileDialog> asked;
    QStringList warnings;
};

// Holds a run at its n-th stop poll, a known point on the worker thread, until
// the test opens the gate (or, when stopOpens, until the run is stopped). A
// gate never open after a minute lets the run go and says so in timedOut, so
// that a window waiting for its worker fails a check instead of hanging.
class RunGate : public std::enable_shared_from_this<RunGate> {
public:
    RunGate(int atPoll, bool stopOpens) : atPoll_(atPoll), stopOpens_(stopOpens) {}

    TPollHook Hook()
    {
        return [self = shared_from_this()](const TRunChannel& channel) { self->Poll(channel); };
    }
    void Open()
    {
        {
            std::lock_guard lock(mutex_);
            open_ = true;
        }
        opened_.notify_all();
    }
    // Throws from the held poll instead of returning (a fault in the run).
    void ThrowWhenReached() { throws_ = true; }

    std::atomic<bool> reached{false};
    std::atomic<bool> timedOut{false};

private:
    void Poll(const TRunChannel& channel)
    {
        if (++polls_ != atPoll_)
            return;
        reached = true;
        if (throws_)
            throw std::runtime_error("the disk went away");
        std::unique_lock lock(mutex_);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
        while (!open_ && !(stopOpens_ && channel.Stopped())) {
            if (opened_.wait_for(lock, std::chrono::milliseconds(2)) == std::cv_status::timeout &&
                std::chrono::steady_clock::now() > deadline) {
                timedOut = true;
                return;
            }
        }
    }

    const int atPoll_;
    const bool stopOpens_;
    std::atomic<int> polls_{0};
    std::atomic<bool> throws_{false};
    std::mutex mutex_;
    std::condition_variable opened_;
    bool open_ = false;
};

// The window tests never read or write the user's settings: every test binary
// keeps them in a scratch folder of its own.
inline void UseScratchSettings()
{
    static QTemporaryDir folder;
    QCoreApplication::setOrganizationName(QStringLiteral("lingmine-tests"));
    QCoreApplication::setApplicationName(QStringLiteral("Lingmine"));
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, folder.path());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, folder.path());
}
Q_COREAPP_STARTUP_FUNCTION(UseScratchSettings)

// Forgets what earlier windows remembered, so that each test starts afresh.
struct FreshSettings {
    FreshSettings() { QSettings().clear(); }
};

// The three windows of the program, with the test's chooser.
struct TestWindows {
    TestWindows()
    {
        main.SetFileChooser(&chooser);
        main.SetEditor(&editor);
        editor.FormAnalytic = &analytic;
    }

    FreshSettings fresh;
    TestChooser chooser;
    TFormMain main;
    TFormEditVariables editor;
    TFormAnalytic analytic;

    // Loads the editor with the window's files, as Edit Variables does.
    void LoadEditor()
    {
        editor.SetFiles(main.EditorFiles());
        editor.LoadVariables();
    }
    // Prepares the context dialog for an editor line, as Edit Context does.
    bool PrepareContext(int line)
    {
        return analytic.PrepareContext(line, main.EditorFiles(), editor.MemoLine(line));
    }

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
    // Makes the next runs stop at their n-th stop poll.
    std::shared_ptr<RunGate> HoldRunsAt(int poll, bool stopOpens)
    {
        auto gate = std::make_shared<RunGate>(poll, stopOpens);
        main.Runs().SetPollHook(gate->Hook());
        return gate;
    }
    // Presses Start and waits until the run is back to idle.
    bool Run(int timeoutMs = 60000)
    {
        QSignalSpy finished(&main, &TFormMain::runFinished);
        main.Ui().btStart->click();
        return finished.wait(timeoutMs);
    }
    QStringList Memo() const { return main.Ui().MemoOutput->toPlainText().split('\n'); }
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
