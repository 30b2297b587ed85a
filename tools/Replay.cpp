/*
 * Queues a whole script on the headless backend, runs the program once over it, and writes what
 * was asked for. Trace lines go out while the program runs, the axes when its main function
 * returns, and the picture after the run has ended. The trace observer is attached to the back
 * buffer before each tick and stays silent until that frame's clear.
 */
#include "Replay.h"

#include <cstring>

#include "app/Unit1.h"
#include "circles/Drawing.h"
#include "circles/Families.h"
#include "platform/HeadlessBackend.h"
#include "platform/Png.h"

namespace {

// Prints the calls made on the back buffer's canvas once the frame's clear has been made.
class TraceObserver : public TCanvasObserver {
public:
    explicit TraceObserver(std::FILE* out) : out_(out) {}
    void StartFrame(long frame) {
        // Without this reset, whatever the new frame does before its own clear would be printed
        // too.
        cleared_ = false;
        std::fprintf(out_, "frame %ld\n", frame);
    }
    void PenAssigned(const TPen& pen) override {
        if (cleared_) std::fprintf(out_, "pen %08X\n", static_cast<unsigned>(pen.Color));
    }
    // A fill opens the trace and prints no line, and neither do later fills in the same frame.
    void FillRectCalled(const TRect&) override { cleared_ = true; }
    void EllipseCalled(int x1, int y1, int x2, int y2) override {
        if (cleared_) std::fprintf(out_, "ellipse %d %d %d %d\n", x1, y1, x2, y2);
    }
    void ArcCalled(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) override {
        if (cleared_)
            std::fprintf(out_, "arc %d %d %d %d %d %d %d %d\n", x1, y1, x2, y2, x3, y3, x4, y4);
    }
    void PolyBezierCalled(const TPoint* p, int count) override {
        if (!cleared_) return;
        std::fputs("polybezier", out_);
        for (int i = 0; i < count; ++i) std::fprintf(out_, " %d %d", p[i].X, p[i].Y);
        std::fputc('\n', out_);
    }

private:
    std::FILE* out_;
    bool cleared_ = false;
};

unsigned bits(float f) {
    unsigned u;
    // Copies the float's bytes unchanged, so axes can be compared exactly: 1.0f prints as
    // 3F800000, and -0.0f as 80000000 where 0.0f gives 00000000.
    std::memcpy(&u, &f, sizeof u);
    return u;
}

// The entry point with the axes printed after the loop, while the families still exist.
std::FILE* axesOut = nullptr;

int entryThenAxes() {
    const int status = QuorvelantisMain();
    // This function takes no arguments, so the stream reaches it through axesOut; null means no
    // axes were asked for.
    if (axesOut)
        for (int i = 0; i < familyCount; ++i)
            for (int j = 0; j < families[i].count; ++j) {
                const Vector3& a = families[i].axes[j];
                std::fprintf(axesOut, "axes %d %d %08X %08X %08X\n", i, j, bits(a.x), bits(a.y), bits(a.z));
            }
    return status;
}

} // namespace

int RunReplay(const Script& script, const ReplayOptions& options, std::FILE* out) {
    THeadlessBackend backend(script.screenWidth, script.screenHeight);
    for (const ScriptCommand& c : script.commands) {
        switch (c.kind) {
        case ScriptCommand::Move:
            backend.QueueMouseMove(static_cast<int>(c.a), static_cast<int>(c.b));
            break;
        case ScriptCommand::Drag:
            // A drag is a mouse move with the left button held.
            backend.QueueMouseMove(static_cast<int>(c.a), static_cast<int>(c.b), TShiftState() << ssLeft);
            break;
        case ScriptCommand::Key:
            backend.QueueKey(static_cast<WORD>(c.a));
            break;
        case ScriptCommand::Tick:
            backend.QueueTick(c.a);
            break;
        }
    }

    TraceObserver tracer(out);
    if (options.trace) {
        backend.BeforeTick = [&tracer](long frame) {
            tracer.StartFrame(frame);
            // The back buffer is looked up again at each tick, so one created or replaced since
            // the last tick is observed too. While there is none, the frame still gets its heading
            // line.
            if (backBuffer) backBuffer->Canvas->SetObserver(&tracer);
        };
    }
    // Set before the run, because the axes are printed inside it, and cleared after it so that the
    // stream is not kept.
    axesOut = options.axes ? out : nullptr;
    int status = RunProgram(backend, entryThenAxes);
    axesOut = nullptr;
    std::fflush(out);

    if (!options.pngPath.empty()) {
        const TSurface s = const_cast<THeadlessBackend&>(backend).WindowSurface();
        std::string error;
        // Rows are stepped by the surface's stride, which need not equal its width.
        if (!WritePng(options.pngPath, s.pixels, s.width, s.height, s.stride, &error)) {
            std::fprintf(stderr, "quorvelantis-replay: %s\n", error.c_str());
            // A failed write changes the status only when the program itself ended with 0; its own
            // failure code is kept.
            if (status == 0) status = 3;
        }
    }
    return status;
}
