#pragma once

#include <atomic>
#include <ostream>
#include <string>
#include <vector>

// The whole `lingmine` command: args without the program name. The report
// goes to out, messages to err; progress goes to err only when
// showProgress is set (the caller decides: err is a terminal). Returns the
// exit status: 0 the run completed, 1 it ended at a check or a requested save
// failed (or was stopped through `stop`), 2 usage error.
int LingmineMain(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                 bool showProgress, const std::atomic<bool>* stop = nullptr);
