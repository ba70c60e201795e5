#pragma once

#include <atomic>
#include <ostream>
#include <string>
#include <vector>

// `lingmine predict RULES.rb DATA [VARS]`: args are those after "predict".
// Predictions go as CSV to -o FILE or to out; the evaluation goes to out when
// the predictions go to a file, else to err, so that out stays pure CSV.
// Returns 0 when the predictions were made, 1 when a file could not be read
// or written, the rule base cannot be run on the data, memory ran out or stop
// was set (nothing is then written), 2 usage error.
int PredictMain(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                const std::atomic<bool>* stop = nullptr);
