#pragma once

// Projection, rule comparison and grouping are operations of CRuleBase
// (Project, CompareCells, CompareRules, GroupEqualRules, RecogniseCell,
// ClassifyRules); they are declared with the class and defined in
// rule_projection.cpp.
#include "fuzzy/rule_base.h"
