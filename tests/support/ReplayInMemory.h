// The replay tool's runner with its output in memory, and the axes that output lists.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ScriptRunner.h"
#include "Script.h"
#include "geometry/Vector.h"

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

// One "axes FAMILY INDEX XBITS YBITS ZBITS" line of the output.
struct AxisLine {
    int family = 0, index = 0;
    std::uint32_t bits[3] = {};
    Vector3 Axis() const;
};

// Every axes line of the output, other lines skipped. False, with error naming the line, when a
// line that starts with "axes " is not one.
bool ParseAxes(const std::string& printed, std::vector<AxisLine>& axes, std::string& error);
