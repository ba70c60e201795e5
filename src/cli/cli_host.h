#pragma once

#include <atomic>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "mining/mining_host.h"

// The command line's side of a run: report lines go to `out` as they come,
// status texts and percentages to `progress` (when given) on one rewritten
// line, the found associations are kept for saving. The run stops once
// `stop` (when given) turns true.
class CliHost : public MiningHost {
public:
    CliHost(MiningParams params, std::ostream& out, std::ostream* progress,
            const std::atomic<bool>* stop = nullptr);
    ~CliHost() override;

    MiningParams GetParams() override;
    void ClearOutput() override;
    void AddOutputLine(const std::string& text) override;
    void SetStatusText(const std::string& text) override;
    void FreeAssociations() override;
    void PlaceAssociations(std::unique_ptr<CRuleBase> associations) override;
    void PlaceAssociationCounts(std::vector<AssociationCounts> counts) override;
    void PlaceCellMeasures(std::vector<CellMeasures> cells) override;
    void SetAssociationsComment(const std::string& comment) override;
    bool StopRequested() override;
    void ReportProgress(int percent) override;
    void Warn(const std::string& text) override;
    // Printed as "lingmine: TEXT" where the warnings go; the run then ends
    // with status 1.
    void ReportProblem(const std::string& text) override;
    bool ProblemReported() const { return problemReported_; }

    // Where warnings go ("lingmine: warning: ..."); none when not set.
    void SetWarnings(std::ostream* warnings) { warnings_ = warnings; }

    // Clears the progress line, if one was drawn.
    void EndProgress();

    const std::vector<std::string>& Lines() const { return lines_; }
    CRuleBase* Associations() const { return associations_.get(); }
    const std::vector<AssociationCounts>& Counts() const { return counts_; }
    const std::vector<CellMeasures>& Cells() const { return cells_; }

private:
    void DrawProgress(const std::string& text);

    MiningParams params_;
    std::ostream& out_;
    std::ostream* progress_;
    std::ostream* warnings_ = nullptr;
    const std::atomic<bool>* stop_;
    std::vector<std::string> lines_;
    std::unique_ptr<CRuleBase> associations_;
    std::vector<AssociationCounts> counts_;
    std::vector<CellMeasures> cells_;
    std::string status_;
    std::size_t drawnWidth_ = 0;
    int lastPercent_ = -1;
    bool problemReported_ = false;
};
