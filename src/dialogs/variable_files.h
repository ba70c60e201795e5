#pragma once

#include <QString>

#include <memory>

#include "mining/mining_host.h"

struct TDataSnapshot;

// What the editor and the context dialog work on: the files and the method
// chosen in the main window when the editor opened.
struct TVariableFiles {
    QString dataPath;
    QString varPath;
    MiningMethod method = MiningMethod::Linguistic;
    int coverIndex = 0; // the partition type: 0 quadratic, 1 triangular
    // The data file's table as the window read it off its thread (null
    // until it has been read); a dialog reads the file itself only without it.
    std::shared_ptr<const TDataSnapshot> data;
};
