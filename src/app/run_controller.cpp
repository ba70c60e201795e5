/*
 * Runs each mining run on its own TEvalThread and relays what that worker queues on a TRunChannel
 * as Qt signals, one Drain per call of the channel's callback. Only the channel held in channel_
 * is current: Stop marks it stopped and forgets it, so later Drain calls for it drop their
 * operations. Workers stay in workers_ until their latch is open and their thread's finished
 * signal has reached Reap, which waits for and deletes them. A new run is handed the latches of
 * every worker still kept, stopped ones included.
 */
#include "app/run_controller.h"

#include "fuzzy/rule_base.h"

TRunController::TRunController(QObject* parent) : QObject(parent) {}

TRunController::~TRunController()
{
    // Only the current channel is stopped here; channels of runs stopped earlier were already
    // stopped by Stop.
    if (channel_)
        channel_->Stop();
    for (const std::unique_ptr<TEvalThread>& worker : workers_)
        worker->wait();
}

void TRunController::Start(MiningParams params)
{
    if (channel_)
        Stop();
    std::vector<std::shared_ptr<TRunLatch>> earlier;
    for (const std::unique_ptr<TEvalThread>& worker : workers_)
        earlier.push_back(worker->Latch());
    channel_ = std::make_shared<TRunChannel>(
        this, [this](const std::shared_ptr<TRunChannel>& channel) { Drain(channel); });
    auto worker =
        std::make_unique<TEvalThread>(channel_, std::move(params), std::move(earlier), hook_);
    // Queued, so Reap runs on the controller's thread after the worker has signalled its end, not
    // on the worker's thread.
    connect(worker.get(), &QThread::finished, this, &TRunController::Reap, Qt::QueuedConnection);
    worker->start();
    workers_.push_back(std::move(worker));
}

void TRunController::Stop()
{
    if (!channel_)
        return;
    channel_->Stop();
    channel_.reset();
}

void TRunController::Reap()
{
    // A latch opens as the last act of a worker's run, so the wait below is
    // for the thread's very end only.
    bool ended = false;
    for (auto it = workers_.begin(); it != workers_.end();) {
        if ((*it)->Latch()->IsOpen()) {
            (*it)->wait();
            it = workers_.erase(it);
            ended = true;
        } else {
            ++it;
        }
    }
    if (ended)
        emit workerEnded();
}

void TRunController::Drain(const std::shared_ptr<TRunChannel>& channel)
{
    // Taken before the check below, so the queue of a stopped or replaced run is still emptied.
    std::vector<TRunOp> ops = channel->Take();
    if (channel != channel_ || channel->Stopped())
        return; // a stopped run: its changes are dropped (and its result freed)
    std::vector<std::string> lines;
    // Consecutive Line operations go out as one outputLines batch, and any other operation first
    // flushes the batch, which keeps the run's order. Example: Line a, Line b, Status s, Line c
    // gives outputLines({a, b}), statusText(s), outputLines({c}).
    auto flushLines = [&] {
        if (!lines.empty()) {
            emit outputLines(lines);
            lines.clear();
        }
    };
    for (TRunOp& op : ops) {
        if (op.kind != TRunOp::Line)
            flushLines();
        switch (op.kind) {
        case TRunOp::Clear:
            emit outputCleared();
            break;
        case TRunOp::Line:
            lines.push_back(std::move(op.text));
            break;
        case TRunOp::Status:
            emit statusText(QString::fromUtf8(op.text.data(), qsizetype(op.text.size())));
            break;
        case TRunOp::Progress:
            emit progress(op.percent);
            break;
        case TRunOp::Free:
            emit associationsFreed();
            break;
        case TRunOp::Place:
            emit associationsPlaced(std::shared_ptr<CRuleBase>(std::move(op.associations)));
            break;
        case TRunOp::Counts:
            emit associationCounts(op.counts);
            break;
        case TRunOp::Cells:
            emit cellMeasures(op.cells);
            break;
        case TRunOp::Comment:
            emit associationsComment(op.text);
            break;
        case TRunOp::Problem:
            emit runProblem(QString::fromUtf8(op.text.data(), qsizetype(op.text.size())));
            break;
        case TRunOp::Warning:
            emit runWarning(QString::fromUtf8(op.text.data(), qsizetype(op.text.size())));
            break;
        case TRunOp::Finished:
            // Cleared before the signal, so a receiver of finished already sees Active() false and
            // may Start a new run at once.
            channel_.reset();
            emit finished(op.outcome, op.checks);
            return; // nothing follows a run's end
        }
    }
    flushLines();
}
