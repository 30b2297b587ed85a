// Runs the real program on the headless backend, driven by a replay script.
#pragma once

#include <cstdio>
#include <functional>
#include <string>

#include "Script.h"

struct ReplayOptions {
    bool trace = false;     // every frame's canvas calls after the clear
    bool axes = false;      // every axis in use after the script
    std::string pngPath;    // the last composed frame, when not empty
    // Called after each frame was drawn and presented, while the program runs: for tests that look
    // at the program's state at a given frame of a script.
    std::function<void(long frame)> afterFrame;
    // The screen saver's input over this many frames on a screen of this size, printed as a script
    // in place of running one (the tool's --saver-script); -1 when not asked for.
    long long saverFrames = -1;
    int saverWidth = 1024, saverHeight = 768;
};

class THeadlessBackend;

// Queues a command on the backend as the event it stands for (a Tick as its count of ticks); a
// Screen, which only sizes the backend before the run, queues nothing.
void QueueScriptCommand(THeadlessBackend& backend, const ScriptCommand& command);

// Takes each command from the source only when the program has used up the one before, so that a
// script of any length runs in fixed memory. The trace goes to out as the frames are drawn; the
// axes and the PNG, which describe the end of the script, only once all of it was read.
// Returns the program's exit status, or sets error to one line and returns
//   2 when the source stops with an error: the program is closed there, the trace holds the frames
//     of the commands before it, and there are no axes and no PNG;
//   3 when out or the PNG cannot be written: the run stops at the first failed write.
// A script read whole runs from TScriptCommands.
int RunReplay(TCommandSource& source, const ReplayOptions& options, std::FILE* out, std::string& error);
