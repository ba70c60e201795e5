/*
 * Carries a mining run's effects from its worker thread to the window. Each host call becomes a
 * TRunOp posted to a shared TRunChannel. Post batches ops under a mutex and queues at most one
 * drain call per batch on the window object's thread; Take, called from there, hands over the
 * batch and re-arms the next queued call. TRunLatch orders runs: each TEvalThread waits on the
 * latches of earlier runs, runs RunComputation, and then opens its own latch.
 */
#include "app/eval_thread.h"

#include <QMetaObject>

#include <exception>
#include <new>

#include "fuzzy/rule_base.h"

TRunOp::TRunOp(Kind kind, std::string text) : kind(kind), text(std::move(text)) {}
TRunOp::TRunOp(std::unique_ptr<CRuleBase> associations)
    : kind(Place), associations(std::move(associations))
{
}
TRunOp::TRunOp(TRunOp&&) noexcept = default;
TRunOp& TRunOp::operator=(TRunOp&&) noexcept = default;
TRunOp::~TRunOp() = default;

void TRunChannel::Post(TRunOp op)
{
    // The stop flag is checked before locking.
    if (Stopped())
        return; // dropped here; what was queued before is dropped by the controller
    std::lock_guard lock(mutex_);
    ops_.push_back(std::move(op));
    if (drainPosted_)
        return;
    // One queued call per batch: a run that writes many lines quickly does not
    // flood the window's event queue, and the order stays the run's order.
    drainPosted_ = true;
    // Capturing shared_from_this keeps the channel alive until the queued drain runs, so the
    // channel must be owned by a shared_ptr.
    QMetaObject::invokeMethod(
        window_, [self = shared_from_this()] { self->drain_(self); }, Qt::QueuedConnection);
}

std::vector<TRunOp> TRunChannel::Take()
{
    std::lock_guard lock(mutex_);
    // Clearing the flag under the same lock as the swap means a Post arriving after Take queues a
    // fresh drain call.
    drainPosted_ = false;
    return std::exchange(ops_, {});
}

void TWindowHost::PlaceAssociations(std::unique_ptr<CRuleBase> associations)
{
    channel_->Post(TRunOp(std::move(associations)));
}

void TWindowHost::PlaceAssociationCounts(std::vector<AssociationCounts> counts)
{
    TRunOp op(TRunOp::Counts);
    op.counts = std::move(counts);
    channel_->Post(std::move(op));
}

void TWindowHost::PlaceCellMeasures(std::vector<CellMeasures> cells)
{
    TRunOp op(TRunOp::Cells);
    op.cells = std::move(cells);
    channel_->Post(std::move(op));
}

bool TWindowHost::StopRequested()
{
    // The hook runs before the flag is read, at the exact poll point of the run.
    if (hook_)
        hook_(*channel_);
    return channel_->Stopped();
}

void TWindowHost::ReportProgress(int percent)
{
    // Only changes are queued: loops report far more often than a bar moves.
    if (percent == lastPercent_)
        return;
    // lastPercent_ starts at -1, so the first report, even 0, is always posted.
    lastPercent_ = percent;
    TRunOp op(TRunOp::Progress);
    op.percent = percent;
    channel_->Post(std::move(op));
}

void TRunLatch::Open()
{
    {
        std::lock_guard lock(mutex_);
        open_ = true;
    }
    // Waiters are woken after the lock is released; the flag, not the notification, decides.
    opened_.notify_all();
}

void TRunLatch::Wait()
{
    std::unique_lock lock(mutex_);
    // The predicate lets Wait return at once on a latch already open and ignores spurious wakeups.
    opened_.wait(lock, [this] { return open_; });
}

bool TRunLatch::IsOpen()
{
    std::lock_guard lock(mutex_);
    return open_;
}

void RunComputation(TWindowHost& host)
{
    TRunOp finished(TRunOp::Finished);
    try {
        finished.outcome = RunMiningOutcome(host);
        if (finished.outcome.end == RunEnd::OutOfMemory)
            host.AddOutputLine("The run ended with an error: not enough memory.");
    } catch (const std::bad_alloc&) {
        finished.outcome.end = RunEnd::OutOfMemory;
        host.AddOutputLine("The run ended with an error: not enough memory.");
    } catch (const std::exception& e) {
        // No outcome of its own: the line in the report says what happened.
        finished.outcome.end = RunEnd::CheckFailed;
        host.AddOutputLine(std::string("The run ended with an error: ") + e.what());
    } catch (...) {
        finished.outcome.end = RunEnd::CheckFailed;
        host.AddOutputLine("The run ended with an unknown error.");
    }
    // Checks are collected after any exception, so the finished op lists what failed before the
    // run broke off.
    finished.checks = host.FailedChecks();
    // Posted last, the finished op reaches the window after every line the run wrote; on a stopped
    // channel it is dropped like the rest.
    host.Post(std::move(finished));
}

TEvalThread::TEvalThread(std::shared_ptr<TRunChannel> channel, MiningParams params,
                         std::vector<std::shared_ptr<TRunLatch>> predecessors, TPollHook hook)
    : host_(std::move(channel), std::move(params), std::move(hook)),
      predecessors_(std::move(predecessors))
{
}

void TEvalThread::run()
{
    for (const std::shared_ptr<TRunLatch>& earlier : predecessors_)
        earlier->Wait();
    // Drops the shared references to earlier latches once they are open.
    predecessors_.clear();
    RunComputation(host_);
    // Opened whatever the run's outcome, so a later run waiting here is never held forever.
    latch_->Open();
}
