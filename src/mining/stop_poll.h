#pragma once

#include "mining/mining_host.h"

// How often the long loops look at the stop request.
constexpr long long kPollEvery = 4096;

// When a loop whose steps may jump looks at the stop request: at the first
// step at or past each further kPollEvery steps.
class PollMark {
public:
    bool Due(long long step)
    {
        if (step < next_)
            return false;
        next_ = step + kPollEvery;
        return true;
    }

private:
    long long next_ = kPollEvery;
};

// Polls the host for a stop every kPollEvery steps of a long loop and reports
// how far it has come. A loop without a host never stops.
class StopPoll {
public:
    StopPoll(MiningHost* host, long long total, long long base = 0, long long whole = 0)
        : host_(host), total_(whole > 0 ? whole : (total > 0 ? total : 1)), base_(base)
    {
    }

    // True when the host asks to stop; looks only at every kPollEvery-th step.
    bool At(long long done)
    {
        if (host_ == nullptr || done % kPollEvery != 0)
            return false;
        if (host_->StopRequested())
            return true;
        const int percent = static_cast<int>(100 * (base_ + done) / total_);
        if (percent != last_) {
            last_ = percent;
            host_->ReportProgress(percent);
        }
        return false;
    }

    // True when the host asks to stop now.
    bool Now() { return host_ != nullptr && host_->StopRequested(); }

private:
    MiningHost* host_;
    long long total_;
    long long base_;
    int last_ = -1;
};
