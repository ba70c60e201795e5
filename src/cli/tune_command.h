#pragma once

#include <atomic>
#include <ostream>
#include <string>
#include <vector>

// `lingmine tune DATA [VARS]`: args are those after "tune". The table of
// settings goes to out, progress (when showProgress) to err. Returns 0 when
// the table was made (and -o written), 1 when a file could not be read or
// written or the run was stopped (the best so far is still written), 2 usage
// error.
int TuneMain(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
             bool showProgress, const std::atomic<bool>* stop = nullptr);
