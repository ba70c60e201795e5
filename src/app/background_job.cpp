/*
 * Runs one job's work on a thread of its own and carries its progress and its end back to the
 * job's thread through queued calls. Start resets the stop flag and the last report, then starts a
 * thread that turns any escaping exception into a failure text. Ended joins that thread, clears
 * running_, runs done and then emits finished. The destructor asks the work to stop and joins, so
 * the work cannot outlive the job.
 */
#include "app/background_job.h"

#include <exception>
#include <new>

TBackgroundJob::~TBackgroundJob()
{
    RequestStop();
    if (thread_.joinable())
        thread_.join();
}

bool TBackgroundJob::Start(std::function<void()> work,
                           std::function<void(const QString& failure)> done)
{
    if (running_)
        return false;
    // A thread whose work has ended can still be joinable here, and assigning a new thread over a
    // joinable one would terminate the program.
    if (thread_.joinable())
        thread_.join();
    stop_.store(false, std::memory_order_relaxed);
    running_ = true;
    done_ = std::move(done);
    lastPercent_ = -1;
    lastWhat_.clear();
    thread_ = std::thread([this, work = std::move(work)] {
        QString failure;
        try {
            work();
        } catch (const std::bad_alloc&) {
            failure = QStringLiteral("not enough memory");
        } catch (const std::exception& e) {
            failure = QString::fromStdString(e.what());
        } catch (...) {
            failure = QStringLiteral("an unknown fault");
        }
        // Ended is posted to the job's thread, so done runs there; by the time it joins, this
        // thread only has to return.
        QMetaObject::invokeMethod(
            this, [this, failure] { Ended(failure); }, Qt::QueuedConnection);
    });
    return true;
}

void TBackgroundJob::Progress(int percent, const QString& what)
{
    // A report identical to the last one sent, such as 42 again with the same text, is dropped
    // before it reaches the queue.
    if (percent == lastPercent_ && what == lastWhat_)
        return;
    lastPercent_ = percent;
    lastWhat_ = what;
    QMetaObject::invokeMethod(
        this, [this, percent, what] { emit progressed(percent, what); }, Qt::QueuedConnection);
}

void TBackgroundJob::Ended(const QString& failure)
{
    if (thread_.joinable())
        thread_.join();
    running_ = false;
    // Moved out first: done may start the next job.
    auto done = std::move(done_);
    done_ = nullptr;
    if (done)
        done(failure);
    emit finished();
}
