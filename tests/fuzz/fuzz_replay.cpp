// libFuzzer entry: any bytes are a replay script, read by the tool's own reader as it runs.
// - However the bytes are split between reads, the reader gives the same commands and the same
//   error; an error is one line of printable ASCII that names its line.
// - A script that reads runs the real program on the headless backend, on a small screen and for a
//   bounded number of frames so that every input stays quick, and must end with status 0, the zoom
//   in its range, every axis finite and of unit length, and the output of the script read whole.
// - A script with a bad line must stop there with status 2 and the same error, having run exactly
//   the lines before it (the same trace as the script cut there), with no axes and no PNG.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <memory>
#include <string>
#include <unistd.h>

#include "ReplayInMemory.h"
#include "ScriptRunner.h"
#include "Script.h"
#include "ScriptText.h"
#include "app/Unit1.h"
#include "geometry/Projection.h"

namespace {

constexpr int maxWidth = 64;
constexpr int maxHeight = 48;
constexpr long maxTicks = 300;
// The trace grows with every frame; only short runs are traced.
constexpr long maxTracedTicks = 20;

void fail(const char* why, const std::string& detail) {
    std::fprintf(stderr, "fuzz_replay: %s: %s\n", why, QuoteWord(detail).c_str());
    std::abort();
}

const std::string& pngPath() {
    static const std::string path = "/tmp/fuzz_replay-" + std::to_string(getpid()) + ".png";
    return path;
}

// The text in reads of sizes drawn from the text itself: single bytes, sizes around the line limit
// and whole chunks, so that lines and words are cut at every kind of place.
TScriptReader::ReadBytes splitReads(const std::string& text) {
    std::uint64_t seed = 1469598103934665603ull;
    for (unsigned char c : text) seed = (seed ^ c) * 1099511628211ull;
    return TextReads(text, [seed]() mutable {
        static const std::size_t sizes[] = {1, 2, 3, 5, 8, 13, 64, maxScriptLineBytes - 1, maxScriptLineBytes,
                                            maxScriptLineBytes + 1, std::size_t(1) << 20};
        seed = seed * 6364136223846793005ull + 1442695040888963407ull;
        return sizes[(seed >> 33) % std::size(sizes)];
    });
}

// The script as the reader gives it, on a screen no larger than the fuzzing size: one that was not
// given is given first, at the default size clamped.
class ClampedScript : public TCommandSource {
public:
    explicit ClampedScript(const std::string& text) : reader_(splitReads(text)) {}
    bool Next(ScriptCommand& command, std::string& error) override {
        if (held_) {
            held_ = false;
            command = next_;
            return true;
        }
        if (!reader_.Next(command, error)) return false;
        if (first_) {
            first_ = false;
            if (command.kind != ScriptCommand::Screen) {
                next_ = command;
                held_ = true;
                command.kind = ScriptCommand::Screen;
                command.a = Script().screenWidth;
                command.b = Script().screenHeight;
            }
        }
        if (command.kind == ScriptCommand::Screen) {
            command.a = std::min<long>(command.a, maxWidth);
            command.b = std::min<long>(command.b, maxHeight);
        }
        return true;
    }

private:
    TScriptReader reader_;
    bool first_ = true, held_ = false;
    ScriptCommand next_{};
};

// The axes the replay printed: readable, 44 of them, each finite and of unit length.
void checkAxes(const std::string& out) {
    std::vector<AxisLine> axes;
    std::string error;
    if (!ParseAxes(out, axes, error)) fail("unreadable axes line", error);
    for (const AxisLine& line : axes) {
        const Vector3 a = line.Axis();
        const double len = std::sqrt(double(a.x) * a.x + double(a.y) * a.y + double(a.z) * a.z);
        if (!std::isfinite(len) || std::fabs(len - 1.0) > 1e-4)
            fail("axis off the unit sphere", std::to_string(line.family) + " " + std::to_string(line.index));
    }
    if (axes.size() != 44) fail("wrong number of axes", std::to_string(axes.size()));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    Script script;
    std::string error;
    const bool good = ParseScript(text, script, error);
    if (!good) {
        if (error.compare(0, 5, "line ") != 0) fail("rejection does not name its line", error);
        if (error.size() > 160 || !std::all_of(error.begin(), error.end(), [](char c) { return c >= 0x20 && c < 0x7F; }))
            fail("rejection not one short line of printable ASCII", error);
    }
    std::string wholeError, splitError;
    TScriptReader whole(TextReads(text));
    TScriptReader split(splitReads(text));
    if (ReadAll(split, &splitError) != ReadAll(whole, &wholeError) || wholeError != error)
        fail("reads split differently give another script", splitError + " / " + wholeError + " / " + error);

    // On a bad line, script holds the lines before it: that is what may run.
    long ticks = 0;
    for (const ScriptCommand& c : script.commands)
        if (c.kind == ScriptCommand::Tick && (ticks += c.a) > maxTicks) return -1; // too slow to be worth it
    script.screenWidth = std::min(script.screenWidth, maxWidth);
    script.screenHeight = std::min(script.screenHeight, maxHeight);

    ReplayOptions options;
    options.trace = ticks <= maxTracedTicks;
    options.axes = true;
    options.pngPath = pngPath();
    std::remove(pngPath().c_str());
    ClampedScript streamed(text);
    const ReplayOutput run = RunReplayInMemory(streamed, options);
    const int status = run.status;
    const std::string& runError = run.error;
    const std::string& output = run.printed;
    const bool pngWritten = access(pngPath().c_str(), F_OK) == 0;
    std::remove(pngPath().c_str());

    if (!good) {
        if (status != 2 || runError != error) fail("bad script not stopped with its error", runError + " / " + error);
        if (pngWritten) fail("PNG written for a bad script", error);
        ReplayOptions traceOnly;
        traceOnly.trace = options.trace;
        const ReplayOutput prefix = RunReplayInMemory(script, traceOnly);
        if (prefix.printed != output || prefix.status != 0)
            fail("a bad script ran other than the lines before its bad one", error);
        return 0;
    }
    if (status != 0) fail("replay failed", std::to_string(status) + " " + runError);
    if (!pngWritten) fail("no PNG written", "");
    if (scale < 10 || scale > 409) fail("zoom out of range", std::to_string(scale));
    if (!std::isfinite(spinAngle)) fail("turn not finite", std::to_string(spinAngle));
    checkAxes(output);
    if (options.trace) {
        const ReplayOutput whole = RunReplayInMemory(script, options);
        if (whole.printed != output || whole.status != 0)
            fail("the script read as it runs gives other output than read whole", "");
    }
    return 0;
}
