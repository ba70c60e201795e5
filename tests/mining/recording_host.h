/*
 * A MiningHost test double that keeps in public fields every output line, status text, placed rule
 * base and count list a run hands over, and can make StopRequested turn true at a chosen poll.
 * Each reporting override runs Touch first, so once a stop has been answered, any call the run
 * still makes afterwards is counted in callsAfterStop.
 */
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "fuzzy/rule_base.h"
#include "mining/mining_host.h"

// Records everything a run tells its host. stopAfterPolls >= 0 makes the host
// ask for a stop at that poll (0: the first one).
class RecordingHost : public MiningHost {
public:
    MiningParams params;
    std::vector<std::string> lines;
    std::vector<std::string> statuses;
    std::unique_ptr<CRuleBase> associations;
    std::vector<AssociationCounts> counts;
    int placeCount = 0;
    int freeCount = 0;
    int polls = 0;
    int stopAfterPolls = -1;
    bool stopped = false;
    // Calls that arrived after the stop was requested.
    int callsAfterStop = 0;

    MiningParams GetParams() override { return params; }
    void ClearOutput() override
    {
        Touch();
        lines.clear();
    }
    void AddOutputLine(const std::string& text) override
    {
        Touch();
        lines.push_back(text);
    }
    void SetStatusText(const std::string& text) override
    {
        Touch();
        statuses.push_back(text);
    }
    void FreeAssociations() override
    {
        Touch();
        ++freeCount;
        associations.reset();
    }
    void PlaceAssociations(std::unique_ptr<CRuleBase> a) override
    {
        Touch();
        ++placeCount;
        associations = std::move(a);
    }
    void PlaceAssociationCounts(std::vector<AssociationCounts> c) override
    {
        Touch();
        counts = std::move(c);
    }
    void SetAssociationsComment(const std::string& comment) override
    {
        Touch();
        if (associations)
            associations->comment = comment;
    }
    bool StopRequested() override
    {
        // With stopAfterPolls 2, the first two polls return false and the third returns true;
        // stopped then stays true, and polls only advances while a stop poll is set.
        if (stopAfterPolls >= 0 && polls++ >= stopAfterPolls)
            stopped = true;
        return stopped;
    }

private:
    void Touch()
    {
        if (stopped)
            ++callsAfterStop;
    }
};
