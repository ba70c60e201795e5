#pragma once

#include <ostream>
#include <string>
#include <vector>

// `lingmine predict RULES.rb DATA [VARS]`: args are those after "predict".
// Predictions go as CSV to -o FILE or to out; the evaluation goes to out when
// the predictions go to a file, else to err, so that out stays pure CSV.
// Returns 0 when the predictions were made, 1 when a file could not be read
// or written or the rule base cannot be run on the data, 2 usage error.
int PredictMain(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
