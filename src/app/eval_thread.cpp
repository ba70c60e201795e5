#include "app/eval_thread.h"

#include <QMetaObject>

#include "app/main_window.h"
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
    if (Stopped())
        return; // dropped here; what was queued before is dropped by the window
    std::lock_guard lock(mutex_);
    ops_.push_back(std::move(op));
    if (drainPosted_)
        return;
    // One queued call per batch: a run that writes many lines quickly does not
    // flood the window's event queue, and the order stays the run's order.
    drainPosted_ = true;
    QMetaObject::invokeMethod(
        window_, [window = window_, self = shared_from_this()] { window->DrainRun(self); },
        Qt::QueuedConnection);
}

std::vector<TRunOp> TRunChannel::Take()
{
    std::lock_guard lock(mutex_);
    drainPosted_ = false;
    return std::exchange(ops_, {});
}

void TWindowHost::PlaceAssociations(std::unique_ptr<CRuleBase> associations)
{
    channel_->Post(TRunOp(std::move(associations)));
}

TEvalThread::TEvalThread(TFormMain* form, std::shared_ptr<TRunChannel> channel, MiningParams params)
    : form_(form), host_(std::move(channel), std::move(params))
{
}

void TEvalThread::run()
{
    form_->RunComputation(host_);
}
