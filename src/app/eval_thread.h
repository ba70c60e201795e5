#pragma once

#include <QThread>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "mining/mining_host.h"
#include "mining/mining_run.h"

class CRuleBase;
class TRunChannel;

// One change a run makes to the window, carried out on the window's thread.
struct TRunOp {
    enum Kind {
        Clear,
        Line,
        Status,
        Progress,
        Free,
        Place,
        Counts,
        Cells,
        Comment,
        Problem,
        Warning,
        Finished
    };

    TRunOp(Kind kind, std::string text = {});
    TRunOp(std::unique_ptr<CRuleBase> associations);
    TRunOp(TRunOp&&) noexcept;
    TRunOp& operator=(TRunOp&&) noexcept;
    ~TRunOp();

    Kind kind;
    std::string text;
    int percent = 0;
    std::unique_ptr<CRuleBase> associations;
    std::vector<AssociationCounts> counts;
    std::vector<CellMeasures> cells;
    // Finished: how the run ended, and every check it failed.
    RunOutcome outcome;
    std::vector<FailedCheck> checks;
};

// What the window does with a channel that has something queued.
using TRunDrain = std::function<void(const std::shared_ptr<TRunChannel>&)>;

// The queue between one run and the window. The worker appends, the window
// takes everything queued in one go and carries it out in order. A stopped
// channel takes nothing more and is never drained again, so a stopped run
// cannot reach the window. `window` is the object whose thread drains it.
class TRunChannel : public std::enable_shared_from_this<TRunChannel> {
public:
    TRunChannel(QObject* window, TRunDrain drain) : window_(window), drain_(std::move(drain)) {}

    void Post(TRunOp op);
    std::vector<TRunOp> Take();

    void Stop() { stopped_.store(true, std::memory_order_relaxed); }
    bool Stopped() const { return stopped_.load(std::memory_order_relaxed); }

private:
    QObject* window_;
    TRunDrain drain_;
    std::atomic<bool> stopped_{false};
    std::mutex mutex_;
    std::vector<TRunOp> ops_;
    bool drainPosted_ = false;
};

// Called by a run at every stop poll, on the worker thread, with the stop
// request as it stands. Tests hold a run at a known point with it.
using TPollHook = std::function<void(const TRunChannel&)>;

// The run's host in the window: parameters fixed when Start was pressed, every
// change queued to the window.
class TWindowHost : public MiningHost {
public:
    TWindowHost(std::shared_ptr<TRunChannel> channel, MiningParams params, TPollHook hook = {})
        : channel_(std::move(channel)), params_(std::move(params)), hook_(std::move(hook))
    {
    }

    MiningParams GetParams() override { return params_; }
    void ClearOutput() override { channel_->Post(TRunOp(TRunOp::Clear)); }
    void AddOutputLine(const std::string& text) override
    {
        channel_->Post(TRunOp(TRunOp::Line, text));
    }
    void SetStatusText(const std::string& text) override
    {
        channel_->Post(TRunOp(TRunOp::Status, text));
    }
    void FreeAssociations() override { channel_->Post(TRunOp(TRunOp::Free)); }
    void PlaceAssociations(std::unique_ptr<CRuleBase> associations) override;
    void PlaceAssociationCounts(std::vector<AssociationCounts> counts) override;
    void PlaceCellMeasures(std::vector<CellMeasures> cells) override;
    void SetAssociationsComment(const std::string& comment) override
    {
        channel_->Post(TRunOp(TRunOp::Comment, comment));
    }
    bool StopRequested() override;
    void Warn(const std::string& text) override { channel_->Post(TRunOp(TRunOp::Warning, text)); }
    void ReportProblem(const std::string& text) override
    {
        channel_->Post(TRunOp(TRunOp::Problem, text));
    }
    void ReportProgress(int percent) override;

    void Post(TRunOp op) { channel_->Post(std::move(op)); }
    // The stop request as it stands (no poll).
    bool Stopped() const { return channel_->Stopped(); }

private:
    std::shared_ptr<TRunChannel> channel_;
    MiningParams params_;
    TPollHook hook_;
    int lastPercent_ = -1;
};

// Opens once, when a worker has finished its run; a later worker waits on it.
class TRunLatch {
public:
    void Open();
    void Wait();
    bool IsOpen();

private:
    std::mutex mutex_;
    std::condition_variable opened_;
    bool open_ = false;
};

// One whole run on the worker thread: the mining run, and for an exception
// that escapes it a closing line in the report. The window returns to idle
// either way, told how the run ended.
void RunComputation(TWindowHost& host);

// The worker of one run. The controller owns it. A run started right after a
// Stop begins its work only when the stopped runs have ended (they poll the
// stop request often), so two runs never write the same files at once and the
// window never waits for a worker.
class TEvalThread : public QThread {
    Q_OBJECT

public:
    TEvalThread(std::shared_ptr<TRunChannel> channel, MiningParams params,
                std::vector<std::shared_ptr<TRunLatch>> predecessors, TPollHook hook = {});

    const std::shared_ptr<TRunLatch>& Latch() const { return latch_; }

protected:
    void run() override;

private:
    TWindowHost host_;
    std::vector<std::shared_ptr<TRunLatch>> predecessors_;
    std::shared_ptr<TRunLatch> latch_ = std::make_shared<TRunLatch>();
};
