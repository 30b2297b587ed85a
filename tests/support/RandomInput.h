// Random input for long runs of the program, repeatable from a seed: pointer moves on and off the
// screen, left-button drags at any row, the digit keys that show and hide the families, and ticks.
// Each step is a replay script command, so a run can be queued on a headless backend or written out
// as a script for the replay tool.
#pragma once

#include <random>
#include <string>

#include "Script.h"

class THeadlessBackend;

class TRandomInput {
public:
    struct Mix {
        // How often each kind of step comes, relative to the others. Centre: a move to the centre
        // pixel, where the turning stops. Far: a move far past the screen, now and then to the ends
        // of the pointer's 32-bit range, where the turns are largest.
        int moves = 3, drags = 2, keys = 1, ticks = 4, centre = 0, far = 0;
        // How far pointers may go past the screen's edges, in screen widths and heights.
        double beyond = 0.5;
        // A tick step holds from 1 to this many ticks.
        long mostTicks = 4;
    };

    TRandomInput(unsigned seed, int screenWidth, int screenHeight, const Mix& mix);
    TRandomInput(unsigned seed, int screenWidth, int screenHeight) : TRandomInput(seed, screenWidth, screenHeight, Mix()) {}

    // The next step: a Move, Drag, Key (49 to 53) or Tick command.
    ScriptCommand Next();
    // The next step as a line of a replay script.
    std::string NextLine() { return ScriptLine(Next()); }
    // The next step queued on the backend; returns it.
    ScriptCommand QueueNext(THeadlessBackend& backend);
    // Queues steps until one of them is a tick, so that a run can be fed a frame at a time.
    void QueueFrame(THeadlessBackend& backend);

private:
    std::mt19937 random_;
    Mix mix_;
    long centreX_, centreY_;
    std::uniform_int_distribution<long> x_, y_;
};
