/*
 * Runs the replay runner against a stream the caller can read back as a string, and turns the axes
 * lines of that string into numbers. The script and text overloads wrap their input in a command
 * source and end in the source overload, which resets the program's start values before each run.
 * A stream that cannot be opened gives status 3 and an error, with nothing run.
 */
#include "ReplayInMemory.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "ScriptText.h"
#include "TestSupport.h"

#ifdef _WIN32
// Windows' C runtime has no memory streams: a file of the user's own temporary folder stands in.
ReplayOutput RunReplayInMemory(TCommandSource& source, const ReplayOptions& options) {
    resetProgramStartValues();
    ReplayOutput result;
    static int runs = 0;
    const char* folder = std::getenv("TEMP");
    const std::string path = std::string(folder ? folder : ".") + "\\qv-replay-" + std::to_string(runs++) + ".out";
    std::FILE* out = std::fopen(path.c_str(), "wb+");
    if (!out) {
        result.status = 3;
        result.error = "cannot create " + path + ": " + std::strerror(errno);
        return result;
    }
    result.status = RunReplay(source, options, out, result.error);
    std::fflush(out);
    // A stream opened for update needs a flush or a reposition between writing and reading, and
    // reading has to begin at the first byte.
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
    // The stream brings buffer and size up to date only on a flush or close, so closing must come
    // before the copy. The buffer then belongs to this function, which frees it.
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
    TScriptReader reader(TextReads(text));
    return RunReplayInMemory(reader, options);
}

Vector3 AxisLine::Axis() const { return Vector3(floatOf(bits[0]), floatOf(bits[1]), floatOf(bits[2])); }

bool ParseAxes(const std::string& printed, std::vector<AxisLine>& axes, std::string& error) {
    axes.clear();
    std::size_t begin = 0;
    while (begin < printed.size()) {
        std::size_t end = printed.find('\n', begin);
        if (end == std::string::npos) end = printed.size();
        const std::string line = printed.substr(begin, end - begin);
        begin = end + 1;
        if (line.compare(0, 5, "axes ") != 0) continue;
        AxisLine a;
        char hex[3][9];
        int used = 0;
        // The %n count is compared with the line's length because sscanf would accept a good line
        // with extra text after it.
        if (std::sscanf(line.c_str(), "axes %d %d %8[0-9A-F] %8[0-9A-F] %8[0-9A-F]%n", &a.family, &a.index, hex[0],
                        hex[1], hex[2], &used) != 5 ||
            static_cast<std::size_t>(used) != line.size()) {
            error = "not an axes line: " + line.substr(0, 80);
            return false;
        }
        for (int k = 0; k < 3; ++k) {
            // The scan sets accept one to eight digits, so a short field such as 3F80 gets through
            // sscanf and is turned down here.
            if (std::strlen(hex[k]) != 8) {
                error = "not 8 hex digits: " + line.substr(0, 80);
                return false;
            }
            a.bits[k] = static_cast<std::uint32_t>(std::strtoul(hex[k], nullptr, 16));
        }
        axes.push_back(a);
    }
    return true;
}
