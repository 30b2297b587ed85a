// The input a program was handed, as a replay script: the start screen, pointer moves and drags,
// keys, changes of the screen's size and ticks, a line each (a run of ticks as one "tick N", up to
// a bound, so that a record an hour long stays short and a reader is never far behind). Fed to the
// replay tool, it draws what the program drew and ends on the same axes.
#pragma once

#include <functional>
#include <string>

#include "platform/Backend.h"

class TEventRecord {
public:
    // Each line goes to `write` without its '\n' once it is complete.
    explicit TEventRecord(std::function<void(const std::string& line)> write, long mostTicksALine = 60)
        : write_(std::move(write)), mostTicks_(mostTicksALine) {}

    // The screen the program composes for before any event: the first line.
    void Start(int width, int height);
    bool Started() const { return started_; }
    // An event as the program is handed it; width and height are the screen's size after it (only
    // a DisplayChange reads them). A close or a lost display ends the input: nothing is written.
    void Handed(const TBackendEvent& event, int width, int height);
    // The ticks not yet written, then `text` as a comment.
    void Comment(const std::string& text);
    // The ticks not yet written.
    void Flush();

private:
    void line(const std::string& text);
    std::function<void(const std::string&)> write_;
    long mostTicks_;
    long ticks_ = 0;
    bool started_ = false;
};
