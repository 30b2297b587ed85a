// libFuzzer entry: any bytes are a replay script. A script that does not read must be rejected with
// one line naming its line; one that reads runs the real program on the headless backend, on a
// small screen and for a bounded number of frames so that every input stays quick, and must end
// with status 0, the zoom in its range and every axis finite and of unit length.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "Replay.h"
#include "Script.h"
#include "TestSupport.h"
#include "app/Unit1.h"
#include "geometry/Projection.h"

namespace {

constexpr int maxWidth = 64;
constexpr int maxHeight = 48;
constexpr long maxTicks = 300;
// The trace grows with every frame; only short runs are traced.
constexpr long maxTracedTicks = 20;

void fail(const char* why, const std::string& detail) {
    std::fprintf(stderr, "fuzz_replay: %s: %s\n", why, detail.c_str());
    std::abort();
}

const std::string& pngPath() {
    static const std::string path = "/tmp/fuzz_replay-" + std::to_string(getpid()) + ".png";
    return path;
}

// Checks the "axes I J X Y Z" lines of the replay's output.
void checkAxes(const std::string& out) {
    int lines = 0;
    size_t pos = 0;
    while ((pos = out.find("axes ", pos)) != std::string::npos) {
        if (pos != 0 && out[pos - 1] != '\n') {
            ++pos;
            continue;
        }
        int i, j;
        unsigned x, y, z;
        if (std::sscanf(out.c_str() + pos, "axes %d %d %x %x %x", &i, &j, &x, &y, &z) != 5)
            fail("unreadable axes line", out.substr(pos, 60));
        const double vx = floatOf(x), vy = floatOf(y), vz = floatOf(z);
        const double len = std::sqrt(vx * vx + vy * vy + vz * vz);
        if (!std::isfinite(len) || std::fabs(len - 1.0) > 1e-4) fail("axis off the unit sphere", out.substr(pos, 60));
        ++lines;
        ++pos;
    }
    if (lines != 44) fail("wrong number of axes", std::to_string(lines));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    Script script;
    std::string error;
    if (!ParseScript(text, script, error)) {
        if (error.compare(0, 5, "line ") != 0 || error.find('\n') != std::string::npos)
            fail("rejection not one line naming the line", error);
        return 0;
    }
    long ticks = 0;
    for (const ScriptCommand& c : script.commands)
        if (c.kind == ScriptCommand::Tick && (ticks += c.a) > maxTicks) return -1; // too slow to be worth it
    if (script.screenWidth > maxWidth) script.screenWidth = maxWidth;
    if (script.screenHeight > maxHeight) script.screenHeight = maxHeight;

    resetProgramStartValues();
    ReplayOptions options;
    options.trace = ticks <= maxTracedTicks;
    options.axes = true;
    options.pngPath = pngPath();
    char* buffer = nullptr;
    std::size_t length = 0;
    std::FILE* out = open_memstream(&buffer, &length);
    if (!out) fail("open_memstream", "");
    const int status = RunReplay(script, options, out);
    std::fclose(out);
    const std::string output(buffer, length);
    std::free(buffer);
    std::remove(pngPath().c_str());

    if (status != 0) fail("replay failed", std::to_string(status));
    if (scale < 10 || scale > 409) fail("zoom out of range", std::to_string(scale));
    if (!std::isfinite(spinAngle)) fail("turn not finite", std::to_string(spinAngle));
    checkAxes(output);
    return 0;
}
