// Runs the real program on the headless backend, driven by a replay script.
#pragma once

#include <cstdio>
#include <string>

#include "Script.h"

struct ReplayOptions {
    bool trace = false;     // every frame's canvas calls after the clear
    bool axes = false;      // every axis in use after the script
    std::string pngPath;    // the last composed frame, when not empty
};

// Writes the trace and the axes to out; returns the program's exit status, or 3 when the PNG
// cannot be written.
int RunReplay(const Script& script, const ReplayOptions& options, std::FILE* out);
