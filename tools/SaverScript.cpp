/*
 * Keeps its place in frame_, which only a tick advances: a move leaves the frame where it is, so
 * the next call gives the ticks of that same frame.
 */
#include "SaverScript.h"

#include <climits>

#include "platform/SaverMotion.h"

bool TSaverScript::Next(ScriptCommand& command, std::string&) {
    if (!screenGiven_) {
        screenGiven_ = true;
        command.kind = ScriptCommand::Screen;
        command.a = width_;
        command.b = height_;
        return true;
    }
    if (frame_ >= frames_) return false;
    const TPoint offset = SaverOffset(frame_);
    if (!moved_ || offset.X != last_.X || offset.Y != last_.Y) {
        moved_ = true;
        last_ = offset;
        command.kind = ScriptCommand::Move;
        command.a = width_ / 2 + offset.X;
        command.b = height_ / 2 + offset.Y;
        return true;
    }
    // Offsets A, A, B give a run of 2, and the next call finds B and moves.
    long long run = 1;
    while (frame_ + run < frames_ && run < INT_MAX) {
        const TPoint next = SaverOffset(frame_ + run);
        if (next.X != last_.X || next.Y != last_.Y) break;
        ++run;
    }
    frame_ += run;
    command.kind = ScriptCommand::Tick;
    command.a = static_cast<long>(run);
    return true;
}
