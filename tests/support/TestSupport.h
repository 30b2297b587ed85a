// Helpers shared by the tests.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "CallLog.h"
#include "ScriptRunner.h"
#include "Script.h"
#include "geometry/Projection.h"
#include "geometry/Vector.h"
#include "platform/Graphics.h"

inline std::uint32_t bitsOf(float f) {
    std::uint32_t u;
    std::memcpy(&u, &f, sizeof u);
    return u;
}

inline float floatOf(std::uint32_t u) {
    float f;
    std::memcpy(&f, &u, sizeof f);
    return f;
}

// The program keeps its state in program-wide variables with static start values; tests that run
// the program more than once in a process put those back first.
void resetProgramStartValues();

// The call log from the first call, each call kept as its trace line, for tests that compare text.
class CallRecorder : public TCallLog {
public:
    std::vector<std::string> calls;
    CallRecorder() {
        OnCall = [this](const CanvasCall& call) { calls.push_back(TraceLine(call)); };
    }
};

// What a replay printed, its status and its error line (empty when there was none).
struct ReplayOutput {
    int status = 0;
    std::string printed;
    std::string error;
};

// Runs the replay tool's runner with the output in memory, the program's start values put back
// first: on a source, on a script read whole, or on a script's text read as the tool reads its
// standard input.
ReplayOutput RunReplayInMemory(TCommandSource& source, const ReplayOptions& options = ReplayOptions());
ReplayOutput RunReplayInMemory(const Script& script, const ReplayOptions& options = ReplayOptions());
ReplayOutput RunReplayInMemory(const std::string& text, const ReplayOptions& options = ReplayOptions());

// Sets up the view for a screen of the given size at the given zoom, as the form's constructor does.
void setView(int width, int height, int zoom);
