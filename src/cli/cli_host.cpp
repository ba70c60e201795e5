/*
 * Implements MiningHost for the command line: report lines are kept and printed as they come, one
 * progress line is redrawn in place on the progress stream, and the last rule base with its counts
 * and cell measures is held for saving and export.
 */
#include "cli/cli_host.h"

#include <utility>

#include "fuzzy/rule_base.h"

CliHost::CliHost(MiningParams params, std::ostream& out, std::ostream* progress,
                 const std::atomic<bool>* stop)
    : params_(std::move(params)), out_(out), progress_(progress), stop_(stop)
{
}

CliHost::~CliHost() = default;

MiningParams CliHost::GetParams()
{
    return params_;
}

void CliHost::ClearOutput()
{
    lines_.clear();
}

void CliHost::AddOutputLine(const std::string& text)
{
    // Kept for the --info report and printed at once.
    lines_.push_back(text);
    out_ << text << '\n';
}

void CliHost::SetStatusText(const std::string& text)
{
    status_ = text;
    // A new status forgets the last percentage, so the next ReportProgress redraws with this
    // status even at an unchanged percent.
    lastPercent_ = -1;
    DrawProgress(text);
}

void CliHost::ReportProgress(int percent)
{
    if (percent == lastPercent_)
        return;
    lastPercent_ = percent;
    DrawProgress(status_ + " " + std::to_string(percent) + "%");
}

void CliHost::DrawProgress(const std::string& text)
{
    if (progress_ == nullptr)
        return;
    std::string line = "\r" + text;
    // Pads with spaces over what a longer earlier line left. Example: 12 characters drawn, then 8:
    // four spaces follow the carriage return and the text.
    if (text.size() < drawnWidth_)
        line.append(drawnWidth_ - text.size(), ' ');
    drawnWidth_ = text.size();
    *progress_ << line << std::flush;
}

void CliHost::EndProgress()
{
    if (progress_ == nullptr || drawnWidth_ == 0)
        return;
    *progress_ << '\r' << std::string(drawnWidth_, ' ') << '\r' << std::flush;
    drawnWidth_ = 0;
}

void CliHost::FreeAssociations()
{
    associations_.reset();
    counts_.clear();
    cells_.clear();
}

void CliHost::PlaceAssociations(std::unique_ptr<CRuleBase> associations)
{
    associations_ = std::move(associations);
    // Counts and cell measures belong to the rule base they came with, so placing a new one clears
    // them.
    counts_.clear();
    cells_.clear();
}

void CliHost::PlaceAssociationCounts(std::vector<AssociationCounts> counts)
{
    counts_ = std::move(counts);
}

void CliHost::PlaceCellMeasures(std::vector<CellMeasures> cells)
{
    cells_ = std::move(cells);
}

void CliHost::SetAssociationsComment(const std::string& comment)
{
    // A comment arriving before any rule base is placed is dropped.
    if (associations_)
        associations_->comment = comment;
}

bool CliHost::StopRequested()
{
    return stop_ != nullptr && stop_->load();
}

void CliHost::Warn(const std::string& text)
{
    if (warnings_ == nullptr)
        return;
    // The progress line is cleared first so the warning starts on a clean line.
    EndProgress();
    *warnings_ << "lingmine: warning: " << text << "\n";
}

void CliHost::ReportProblem(const std::string& text)
{
    // Set even when no warnings stream is given, so the exit status still shows the problem.
    problemReported_ = true;
    if (warnings_ == nullptr)
        return;
    EndProgress();
    *warnings_ << "lingmine: " << text << "\n";
}
