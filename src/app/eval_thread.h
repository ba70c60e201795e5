#pragma once

#include <QThread>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "mining/mining_host.h"

class CRuleBase;
class TFormMain;

// One change a run makes to the window, carried out on the window's thread.
struct TRunOp {
    enum Kind { Clear, Line, Status, Free, Place, Comment, Busy, Idle, Buttons, Caption };

    TRunOp(Kind kind, std::string text = {});
    TRunOp(std::unique_ptr<CRuleBase> associations);
    TRunOp(TRunOp&&) noexcept;
    TRunOp& operator=(TRunOp&&) noexcept;
    ~TRunOp();

    Kind kind;
    std::string text;
    std::unique_ptr<CRuleBase> associations;
};

// The queue between one run and the window. The worker appends, the window
// takes everything queued in one go and carries it out in order. A stopped
// channel takes nothing more and is never drained again, so a stopped run
// cannot reach the window.
class TRunChannel : public std::enable_shared_from_this<TRunChannel> {
public:
    explicit TRunChannel(TFormMain* window) : window_(window) {}

    void Post(TRunOp op);
    std::vector<TRunOp> Take();

    void Stop() { stopped_.store(true, std::memory_order_relaxed); }
    bool Stopped() const { return stopped_.load(std::memory_order_relaxed); }

private:
    TFormMain* window_;
    std::atomic<bool> stopped_{false};
    std::mutex mutex_;
    std::vector<TRunOp> ops_;
    bool drainPosted_ = false;
};

// The run's host in the window: parameters fixed when Start was pressed, every
// change queued to the window.
class TWindowHost : public MiningHost {
public:
    TWindowHost(std::shared_ptr<TRunChannel> channel, MiningParams params)
        : channel_(std::move(channel)), params_(std::move(params))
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
    void SetAssociationsComment(const std::string& comment) override
    {
        channel_->Post(TRunOp(TRunOp::Comment, comment));
    }
    bool StopRequested() override { return channel_->Stopped(); }

    void Post(TRunOp op) { channel_->Post(std::move(op)); }

private:
    std::shared_ptr<TRunChannel> channel_;
    MiningParams params_;
};

// The worker of one run. The window owns it; its only work is the window's
// RunComputation with its own host.
class TEvalThread : public QThread {
    Q_OBJECT

public:
    TEvalThread(TFormMain* form, std::shared_ptr<TRunChannel> channel, MiningParams params);

protected:
    void run() override;

private:
    TFormMain* form_;
    TWindowHost host_;
};
