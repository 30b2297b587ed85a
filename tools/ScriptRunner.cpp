#include "ScriptRunner.h"

#include <cerrno>
#include <cstdarg>
#include <cstring>
#include <vector>

#include "CallLog.h"
#include "app/Unit1.h"
#include "circles/Drawing.h"
#include "circles/Families.h"
#include "platform/HeadlessBackend.h"
#include "platform/Png.h"

namespace {

// The replay's output, which remembers why its first write failed: with a full disk or a closed
// descriptor every later write fails too, and errno will have moved on by the end of the run.
class TOutput {
public:
    explicit TOutput(std::FILE* file) : file_(file) {}

    __attribute__((format(printf, 2, 3))) void Print(const char* format, ...) {
        if (cause_ != 0) return;
        va_list args;
        va_start(args, format);
        errno = 0;
        const int rc = std::vfprintf(file_, format, args);
        va_end(args);
        if (rc < 0) failed();
    }
    void Flush() {
        if (cause_ == 0 && std::fflush(file_) != 0) failed();
    }
    bool Failed() const { return cause_ != 0; }
    std::string Error() const { return std::string("cannot write the output: ") + std::strerror(cause_); }

private:
    void failed() { cause_ = errno != 0 ? errno : EIO; }
    std::FILE* file_;
    int cause_ = 0;
};

// The headless backend fed from the script as the program asks for events: a command is read only
// once the program has taken everything before it. When the script ends, stops with an error, or the
// output fails, the queue runs dry and the window is asked to close.
class TScriptedBackend : public THeadlessBackend {
public:
    TScriptedBackend(int width, int height, TCommandSource& source, const TOutput& output)
        : THeadlessBackend(width, height), source_(source), output_(output) {}

    // Whether every frame must be drawn (a trace, or a look at each frame): otherwise only the last
    // of a run of ticks is, the others running as a hidden window's do, turning the picture and
    // drawing nothing. A long record then replays in a fraction of the time, to the same end.
    void DrawEveryFrame(bool every) { every_ = every; }

    void Queue(const ScriptCommand& c) {
        // Only the first command may size the screen, and that one was taken before the run.
        if (c.kind == ScriptCommand::Screen) return stop("a screen size came after the first command");
        if (c.kind == ScriptCommand::Tick && c.a > 1 && !every_) {
            QueueSeen(false);
            QueueTick(c.a - 1);
            QueueSeen(true);
            QueueTick(1);
            return;
        }
        QueueScriptCommand(*this, c);
    }

protected:
    void Pump(int waitMs) override {
        ScriptCommand c;
        while (more_ && QueueEmpty() && ScriptEmpty()) {
            if (source_.Next(c, error_)) Queue(c);
            else more_ = false;
        }
        THeadlessBackend::Pump(waitMs);
    }
    // No more frames for an output that takes none: the rest of a long tick would only be lost.
    bool TakeCloseSignal() override { return output_.Failed(); }

public:
    // Reads what the program left unread (it may have quit on Esc), so that a bad line anywhere
    // still fails the run.
    void ReadTheRest() {
        ScriptCommand c;
        while (more_ && source_.Next(c, error_))
            if (c.kind == ScriptCommand::Screen) stop("a screen size came after the first command");
        more_ = false;
    }

    const std::string& Error() const { return error_; }

private:
    void stop(const std::string& why) {
        error_ = why;
        more_ = false;
    }
    TCommandSource& source_;
    const TOutput& output_;
    bool more_ = true;
    bool every_ = true;
    std::string error_;
};

} // namespace

void QueueScriptCommand(THeadlessBackend& backend, const ScriptCommand& c) {
    switch (c.kind) {
    case ScriptCommand::Screen:
        break;
    case ScriptCommand::Move:
        backend.QueueMouseMove(static_cast<int>(c.a), static_cast<int>(c.b));
        break;
    case ScriptCommand::Drag:
        backend.QueueMouseMove(static_cast<int>(c.a), static_cast<int>(c.b), TShiftState() << ssLeft);
        break;
    case ScriptCommand::Key:
        backend.QueueKey(static_cast<WORD>(c.a));
        break;
    case ScriptCommand::Tick:
        backend.QueueTick(c.a);
        break;
    case ScriptCommand::Display:
        backend.QueueScreenSize(static_cast<int>(c.a), static_cast<int>(c.b));
        break;
    }
}

namespace {

unsigned bits(float f) {
    unsigned u;
    std::memcpy(&u, &f, sizeof u);
    return u;
}

// The axes are copied when the program's entry point returns, while the families still exist, and
// printed only once the whole script is known to be good.
struct AxisLine {
    int family, index;
    Vector3 axis;
};

} // namespace

int RunReplay(TCommandSource& source, const ReplayOptions& options, std::FILE* out, std::string& error) {
    error.clear();
    // The screen's size is needed before the program starts, so the first command is read now.
    ScriptCommand first;
    const bool any = source.Next(first, error);
    if (!error.empty()) return 2;
    const bool sized = any && first.kind == ScriptCommand::Screen;
    TOutput output(out);
    TScriptedBackend backend(sized ? static_cast<int>(first.a) : 1024, sized ? static_cast<int>(first.b) : 768,
                             source, output);
    backend.DrawEveryFrame(options.trace || options.afterFrame);
    if (any && !sized) backend.Queue(first);

    // The trace: each frame's calls on the back buffer after its clear, printed as they are made.
    TCallLog tracer(TCallLog::AfterClear);
    tracer.OnCall = [&output](const CanvasCall& call) { output.Print("%s\n", TraceLine(call).c_str()); };
    if (options.trace) {
        backend.BeforeTick = [&tracer, &output](long frame) {
            output.Print("frame %ld\n", frame);
            tracer.Restart();
            if (backBuffer) backBuffer->Canvas->SetObserver(&tracer);
        };
    }
    if (options.afterFrame) backend.AfterTick = options.afterFrame;
    std::vector<AxisLine> axes;
    int status = RunProgram(backend, [&axes, &options] {
        const int entryStatus = QuorvelantisMain();
        if (options.axes)
            for (int i = 0; i < familyCount; ++i)
                for (int j = 0; j < families[i].count; ++j) axes.push_back(AxisLine{i, j, families[i].axes[j]});
        return entryStatus;
    });

    if (!output.Failed()) backend.ReadTheRest();
    if (!backend.Error().empty()) {
        output.Flush(); // the frames before the bad line; the bad line is the failure to report
        error = backend.Error();
        return 2;
    }
    for (const AxisLine& a : axes)
        output.Print("axes %d %d %08X %08X %08X\n", a.family, a.index, bits(a.axis.x), bits(a.axis.y), bits(a.axis.z));
    output.Flush();
    if (output.Failed()) {
        error = output.Error();
        return 3;
    }

    if (!options.pngPath.empty()) {
        const TSurface s = backend.WindowSurface();
        if (!WritePng(options.pngPath, s.Pixels(), s.Width(), s.Height(), s.Stride(), &error)) return 3;
    }
    return status;
}
