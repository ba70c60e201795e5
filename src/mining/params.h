#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "mining/mining_host.h"
#include "mining/multiple_testing.h"

// The number in a parameter field. Every "," counts as ".", so that "0,25"
// reads as 0.25; blanks around the number are allowed. False when the text is
// no number (value is then left alone).
bool ParseParam(const std::string& text, double& value);

// True when the field holds a number x with 0 < x <= 1.
bool CheckParam(const std::string& text);

// A run's settings as the form holds them: the method's own fields filled
// and shown, the other method's hidden (r and gamma are the F-transform's
// alpha and gamma).
MiningParams SettingParams(MiningMethod method, const std::string& r, const std::string& gamma,
                           const std::string& maxLength, int quantifier, int range, int partition);

// Quantifier kinds of the Linguistic method.
enum class QuantifierKind { Implicational = 0, Symmetrical = 1 };

// Which expressions describe a value; the numbers are the describing codes.
enum class DescriptionRange { AtomicOnly = 0, AtomicWithMlVe = 1, All = 2 };

// Basis functions of the F-transform partitions.
enum class PartitionShape { Quadratic, Triangular };

// The evidence a Linguistic run asks of its rules.
struct SignificanceChoice {
    bool active = false;          // any of the options below was given
    bool correctionGiven = false; // report only rules with an adjusted p-value <= level
    Correction correction = Correction::None;
    double level = 0.05;
    bool pruneUnproductive = false;
    std::optional<double> holdout; // share of the records held out
    std::uint64_t seed = 0;
};

// A run's choices, checked once and typed.
struct CheckedParams {
    MiningMethod method = MiningMethod::Linguistic;

    // Linguistic method: parameters in single precision (0 for a hidden field).
    DescriptionRange range = DescriptionRange::All;
    QuantifierKind quantifier = QuantifierKind::Implicational;
    bool reduction = false;
    float r = 0.0f;
    float gamma = 0.0f;
    // Longest condition; 0 for conditions over every antecedent.
    int maxLength = 0;
    SignificanceChoice significance;

    // F-transform method: r and gamma as the learner holds them, absent for a
    // hidden field (the learner keeps its own value).
    PartitionShape partition = PartitionShape::Quadratic;
    std::optional<double> alpha;
    std::optional<double> gammaFT;
};

// Checks the visible fields of the chosen method, r before gamma, and reports
// "Wrong r parameter" / "Wrong gamma parameter" through the host; for the
// Linguistic method then a maximum length that is no whole number from 1 up
// ("Wrong max. length parameter"). The typed choices when no checked field
// failed.
std::optional<CheckedParams> CheckParams(MiningHost& host, const MiningParams& params);

// The significance options of a Linguistic run, or the problem with the
// first wrong one in words ("the significance level must lie above 0 and at
// most 1"); `field` then names it ("alpha", "holdout", "seed").
struct SignificanceCheck {
    std::optional<SignificanceChoice> choice;
    std::string field;
    RunField runField = RunField::None;
    std::string problem;
};
SignificanceCheck CheckSignificance(const MiningParams& params);

// The same check without a report, for those that describe a run afterwards
// (the exports): nothing when a field the run would check fails.
std::optional<CheckedParams> CheckParams(const MiningParams& params);
