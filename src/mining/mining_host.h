#pragma once

#include <memory>
#include <string>
#include <vector>

class CRuleBase;

enum class MiningMethod { Linguistic = 0, FTransform = 1 };

// Points of every variable's universe in the rule bases a run makes.
inline constexpr int kDiscretisation = 301;

// What the parameter fields hold until the user changes them.
inline constexpr const char* kDefaultRText = "0.005";
inline constexpr const char* kDefaultGammaText = "0.2";
inline constexpr const char* kDefaultAlphaText = "0.2";
inline constexpr const char* kDefaultGammaFTText = "0.2";

// What the window (or the command line) hands a run, taken once at its start.
struct MiningParams {
    std::string dataPath;
    std::string varPath;
    MiningMethod method = MiningMethod::Linguistic;

    int rangeIndex = 0; // item of the range list: 0 "All", 1 "Atomic with ML & VE", 2 "Atomic only"
    int quantifierIndex = 0; // 0 "Implicational", 1 "Implicational with reduction", 2 "Symmetrical"
    int coverIndex = 0;      // 0 "Quadratic", 1 "Triangular"

    // The parameter fields as texts, and whether each is shown.
    std::string rText = kDefaultRText;
    std::string gammaText = kDefaultGammaText;
    std::string alphaText = kDefaultAlphaText;
    std::string gammaFTText = kDefaultGammaFTText;
    bool rVisible = true;
    bool gammaVisible = true;
    bool alphaVisible = false;
    bool gammaFTVisible = false;

    // Linguistic method: the longest condition, as a whole number; empty for
    // conditions over every antecedent.
    std::string maxLengthText;

    // CSV and TSV tables: ',', ';' or '\t'; 0 detects it.
    char delimiter = 0;

    // Linguistic method: the evidence of the rules. Each field left as it is
    // leaves the run as it was.
    int correctionIndex = 0; // 0 no test, 1 none, 2 Holm, 3 Benjamini-Hochberg (fdr)
    std::string levelText;   // the significance level; empty: 0.05
    bool pruneUnproductive = false;
    std::string holdoutText; // share of the records held out; empty: none
    std::string seedText;    // of the holdout split; empty: 0
};

// The four-fold table of one found association: the true counts, also where
// the report prints c and d as 0.
struct AssociationCounts {
    int a = 0;      // records with the condition and the succedents' labels
    int b = 0;      // with the condition, other succedent labels
    int c = 0;      // without the condition, with the succedents' labels
    int d = 0;      // neither
    int number = 0; // the report's number: the 1-based first record with the combination
    // When the run was asked for evidence: the one-sided Fisher p-value of the
    // table that decided the report (the held-out records' table with a
    // holdout) and its adjusted value.
    bool tested = false;
    double pValue = 1.0;
    double pAdjusted = 1.0;
};

// The measures of one accepted cell of an F-transform run.
struct CellMeasures {
    double support = 0.0;        // r'
    double gamma1 = 0.0;         // gamma'
    double gamma2 = 0.0;         // aux gamma2'
    double gamma3 = 0.0;         // gamma3'
    bool marked = false;         // a ratio had a zero denominator, or gamma' was capped
    std::vector<double> centres; // the node centre of each antecedent
};

// The input a failed check of a run is about.
enum class RunField {
    None,
    DataFile,
    VariableFile,
    R,
    Gamma,
    MaxLength,
    Level,   // the significance level
    Holdout, // the share of records held out
    Seed     // of the holdout split
};

// The first check that failed in a run: its input and its report line.
struct FailedCheck {
    RunField field = RunField::None;
    std::string message;
};

// The run's only way to talk to its caller. The window forwards every call to
// its own thread in order; the command line prints; tests record.
class MiningHost {
public:
    virtual ~MiningHost() = default;

    virtual MiningParams GetParams() = 0;

    virtual void ClearOutput() = 0;
    virtual void AddOutputLine(const std::string& text) = 0;
    virtual void SetStatusText(const std::string& text) = 0;

    // Releases the held associations, if any.
    virtual void FreeAssociations() = 0;
    // Ownership passes to the host.
    virtual void PlaceAssociations(std::unique_ptr<CRuleBase> associations) = 0;
    // The counts of the associations just placed, one per rule in their order
    // (Linguistic runs), and the measures of the cells (F-transform runs).
    // Hosts that export nothing ignore them.
    virtual void PlaceAssociationCounts(std::vector<AssociationCounts> counts) { (void)counts; }
    virtual void PlaceCellMeasures(std::vector<CellMeasures> cells) { (void)cells; }
    // Sets the comment of the held associations (the run describes them after
    // placing them).
    virtual void SetAssociationsComment(const std::string& comment) = 0;

    // Polled between steps and inside every long loop.
    virtual bool StopRequested() = 0;

    // A warning about the run's inputs that is no report line (the report
    // stays as it is). Hosts that show none ignore it.
    virtual void Warn(const std::string& text) { (void)text; }

    // A fault the report has no words for: the precise reason behind a line
    // that ends the run ("Error reading data": the line and column), or a
    // file the run could not write though it went on. The report stays as it
    // is; the command line prints the text and ends with status 1, the window
    // shows it. Hosts that show none ignore it.
    virtual void ReportProblem(const std::string& text) { (void)text; }

    // A check that ends the run: its line goes to the report as any other,
    // and the first one is kept for the run's outcome. Every failed check is
    // kept too: the parameter checks all run before the run ends, and the
    // window marks each field they refused.
    void ReportCheck(RunField field, const std::string& line)
    {
        if (failedCheck_.field == RunField::None)
            failedCheck_ = {field, line};
        failedChecks_.push_back({field, line});
        AddOutputLine(line);
    }
    const FailedCheck& FirstFailedCheck() const { return failedCheck_; }
    const std::vector<FailedCheck>& FailedChecks() const { return failedChecks_; }
    void ForgetFailedCheck()
    {
        failedCheck_ = {};
        failedChecks_.clear();
    }

    // How far a long loop has come (0 to 100), reported now and then while the
    // last status text stands. Hosts that show no progress ignore it.
    virtual void ReportProgress(int percent) { (void)percent; }

private:
    FailedCheck failedCheck_;
    std::vector<FailedCheck> failedChecks_;
};
