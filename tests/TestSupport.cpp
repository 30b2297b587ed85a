/*
 * Runs replays with their output collected in a string, and sets up a view for tests. The script
 * and text overloads wrap their input as a command source and pass it to the platform's overload,
 * which first resets scale and spinAngle, then gives RunReplay a stream to print to. If that
 * stream cannot be opened, status is 3 and nothing is replayed.
 */
#include "TestSupport.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/Unit1.h"
#include "geometry/ViewMetrics.h"

void resetProgramStartValues() {
    scale = 50;
    spinAngle = 0.0f;
}

#ifdef _WIN32
// Windows' C runtime has no memory streams: a file of the user's own temporary folder stands in.
ReplayOutput RunReplayInMemory(TCommandSource& source, const ReplayOptions& options) {
    resetProgramStartValues();
    ReplayOutput result;
    static int runs = 0;
    const char* folder = std::getenv("TEMP");
    const std::string path = std::string(folder ? folder : ".") + "\\qv-replay-" + std::to_string(runs++) + ".out";
    // Opened for update, as the output is read back through this same stream.
    std::FILE* out = std::fopen(path.c_str(), "wb+");
    if (!out) {
        result.status = 3;
        result.error = "cannot create " + path + ": " + std::strerror(errno);
        return result;
    }
    result.status = RunReplay(source, options, out, result.error);
    std::fflush(out);
    std::rewind(out);
    char chunk[1 << 16];
    std::size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, out)) > 0) result.printed.append(chunk, n);
    std::fclose(out);
    std::remove(path.c_str());
    return result;
}
#else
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
    // Closing comes first: buffer and size are only sure to be current after a flush or close, and
    // the buffer stays ours to free.
    std::fclose(out);
    result.printed.assign(buffer, size);
    std::free(buffer);
    return result;
}
#endif

ReplayOutput RunReplayInMemory(const Script& script, const ReplayOptions& options) {
    TScriptCommands commands(script);
    return RunReplayInMemory(commands, options);
}

ReplayOutput RunReplayInMemory(const std::string& text, const ReplayOptions& options) {
    // Bytes handed over so far. Ten bytes of text read with room for 4 give 4, 4, 2, then 0 at the
    // end.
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
    // Whole-number halves: a width of 1025 gives 512.
    centerX = width / 2;
    centerY = height / 2;
    scale = zoom;
    zAxis = Vector3(0.0f, 0.0f, 1.0f);
    updateReach();
    updateLimits();
}
