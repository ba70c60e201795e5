#pragma once

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "fuzzy/rule_base.h"
#include "mining/mining_host.h"

// A host for a stage whose results must wait: it passes every call on to the
// run's host except the placing of results, which it keeps until HandOver.
// A run that still has files to finish so holds its results back, and a stop
// while it waits for them hands nothing over. ReportCheck is not passed on:
// the stages that place results report no checks.
class HeldResults : public MiningHost {
public:
    explicit HeldResults(MiningHost& host) : host_(host) {}

    MiningParams GetParams() override { return host_.GetParams(); }
    void ClearOutput() override { host_.ClearOutput(); }
    void AddOutputLine(const std::string& text) override { host_.AddOutputLine(text); }
    void SetStatusText(const std::string& text) override { host_.SetStatusText(text); }
    void FreeAssociations() override { host_.FreeAssociations(); }
    void PlaceAssociations(std::unique_ptr<CRuleBase> associations) override
    {
        associations_ = std::move(associations);
        placed_ = true;
    }
    void PlaceAssociationCounts(std::vector<AssociationCounts> counts) override
    {
        counts_ = std::move(counts);
    }
    void PlaceCellMeasures(std::vector<CellMeasures> cells) override
    {
        host_.PlaceCellMeasures(std::move(cells));
    }
    void SetAssociationsComment(const std::string& comment) override
    {
        host_.SetAssociationsComment(comment);
    }
    bool StopRequested() override { return host_.StopRequested(); }
    void Warn(const std::string& text) override { host_.Warn(text); }
    void ReportProblem(const std::string& text) override { host_.ReportProblem(text); }
    void ReportProgress(int percent) override { host_.ReportProgress(percent); }

    // Places what was held with the run's host, in the order it came.
    void HandOver()
    {
        if (placed_)
            host_.PlaceAssociations(std::move(associations_));
        if (counts_)
            host_.PlaceAssociationCounts(std::move(*counts_));
        placed_ = false;
        counts_.reset();
    }

private:
    MiningHost& host_;
    bool placed_ = false;
    std::unique_ptr<CRuleBase> associations_;
    std::optional<std::vector<AssociationCounts>> counts_;
};
