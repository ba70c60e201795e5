#pragma once

#include <QObject>
#include <QString>

#include <atomic>
#include <functional>
#include <thread>

// Work of a dialog on a thread of its own, so that the dialog's thread stays
// free to draw progress and take a Stop. One job at a time; what the work
// reports and its end reach the dialog's thread through queued calls, which
// Qt drops once the job is gone.
class TBackgroundJob : public QObject {
    Q_OBJECT

public:
    explicit TBackgroundJob(QObject* parent = nullptr) : QObject(parent) {}
    // Asks the work to stop and waits for it: the work must not outlive what
    // it reports to.
    ~TBackgroundJob() override;

    // Runs work on a new thread, then done on the job's thread (with the
    // message of an exception that escaped the work, or an empty text).
    // False when a job is still running.
    bool Start(std::function<void()> work, std::function<void(const QString& failure)> done);
    void RequestStop() { stop_.store(true, std::memory_order_relaxed); }
    // For the work to poll.
    bool StopRequested() const { return stop_.load(std::memory_order_relaxed); }
    bool Running() const { return running_; }

    // From the work: percent done (0 to 100) and what is under way. Reports
    // that would not move the bar by a percent or change the text are
    // dropped, so that a fast loop does not flood the event queue.
    void Progress(int percent, const QString& what = {});

signals:
    void progressed(int percent, const QString& what);
    // After done has run.
    void finished();

private:
    void Ended(const QString& failure);

    std::thread thread_;
    std::atomic<bool> stop_{false};
    bool running_ = false;
    std::function<void(const QString&)> done_;
    // The last report sent, on the work's thread.
    int lastPercent_ = -1;
    QString lastWhat_;
};
