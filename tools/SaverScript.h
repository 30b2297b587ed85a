// The screen saver's input as a replay script: what the saver hands the program over a number of
// frames on a screen of a given size (platform/SaverMotion.h), as the tool's own commands, so that
// any frame of a saver's run can be replayed, traced and drawn. The screen first; then a move
// wherever the saver's point changes, and the frames' ticks between two moves in one command (a
// move to where the pointer already is changes nothing).
#pragma once

#include "Script.h"
#include "platform/Types.h"

class TSaverScript : public TCommandSource {
public:
    // A screen of width x height pixels (each 1 to 16384), frames from 0 on.
    TSaverScript(long long frames, int width, int height) : frames_(frames), width_(width), height_(height) {}
    bool Next(ScriptCommand& command, std::string& error) override;

private:
    long long frames_;
    int width_, height_;
    bool screenGiven_ = false, moved_ = false;
    long long frame_ = 0; // the next frame to tick
    TPoint last_{0, 0};   // the offset of the last move
};
