#pragma once

#include "mining/mining_host.h"

// One whole mining run: the common opening, then the chosen method. Everything
// it has to say goes through the host. True when the run reached its closing
// lines; false when it ended at a check (its line is in the report) or was
// stopped.
bool RunMining(MiningHost& host);
