#pragma once

#include "mining/mining_host.h"

// One whole mining run: the common opening, then the chosen method. Everything
// it has to say goes through the host.
void RunMining(MiningHost& host);
