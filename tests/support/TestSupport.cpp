#include "TestSupport.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/Unit1.h"
#include "geometry/ViewMetrics.h"

void resetProgramStartValues() {
    scale = 50;
    spinAngle = 0.0f;
}

ReplayOutput RunReplayInMemory(TCommandSource& source, const ReplayOptions& options) {
    resetProgramStartValues();
    ReplayOutput result;
    char* buffer = nullptr;
    std::size_t size = 0;
    std::FILE* out = open_memstream(&buffer, &size);
    if (!out) {
        result.status = 3;
        result.error = std::string("cannot open a memory stream: ") + std::strerror(errno);
        return result;
    }
    result.status = RunReplay(source, options, out, result.error);
    std::fclose(out);
    result.printed.assign(buffer, size);
    std::free(buffer);
    return result;
}

ReplayOutput RunReplayInMemory(const Script& script, const ReplayOptions& options) {
    TScriptCommands commands(script);
    return RunReplayInMemory(commands, options);
}

ReplayOutput RunReplayInMemory(const std::string& text, const ReplayOptions& options) {
    std::size_t given = 0;
    TScriptReader reader([&text, &given](char* buffer, std::size_t room) -> long {
        const std::size_t n = std::min(room, text.size() - given);
        std::memcpy(buffer, text.data() + given, n);
        given += n;
        return static_cast<long>(n);
    });
    return RunReplayInMemory(reader, options);
}

void setView(int width, int height, int zoom) {
    centerX = width / 2;
    centerY = height / 2;
    scale = zoom;
    zAxis = Vector3(0.0f, 0.0f, 1.0f);
    updateReach();
    updateLimits();
}
