#pragma once

#include <string>

#include "mining/mining_host.h"

// The number in a parameter field. Every "," counts as ".", so that "0,25"
// reads as 0.25; blanks around the number are allowed. False when the text is
// no number (value is then left alone).
bool ParseParam(const std::string& text, double& value);

// True when the field holds a number x with 0 < x <= 1.
bool CheckParam(const std::string& text);

// Checks the visible fields of the chosen method, r before gamma, and reports
// "Wrong r parameter" / "Wrong gamma parameter" through the host. True when
// no checked field failed.
bool CheckParams(MiningHost& host, const MiningParams& params);

// The values a linguistic run works with, taken from the host's choices.
struct LinguisticChoice {
    int rangeCode = 2;      // "All" 2, "Atomic with ML & VE" 1, "Atomic only" 0
    int kind = 0;           // 0 implicational, 1 symmetrical
    float reduction = 0.0f; // 1 with reduction
    float r = 0.0f;
    float gamma = 0.0f;
};

// Reads the choices of a linguistic run. The fields must have passed
// CheckParams; a hidden field gives 0.
LinguisticChoice GetLinguisticChoice(const MiningParams& params);
