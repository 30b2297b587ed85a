// What a frame costs, and what it is measured against:
//   frame/WxH/scale:Z        one tick of the real program on the headless backend: the timer's
//                            handler (clear, spinAll, drawAll, copy to the window) and Present
//   floor/WxH                clearing a screen-sized buffer and copying it into another: the least
//                            any frame that clears and copies the whole screen can cost
//   canvas/ours/WxH/scale:Z  one recorded frame's canvas calls replayed through our TCanvas
//   canvas/cairo-noaa/...    the same calls through Cairo, 1-pixel lines without antialiasing
//   canvas/cairo-aa/...      the same, antialiased (for reference: it does more work per pixel)
// The canvas replays include the clear, as the frame does. tools/bench runs them all and prints the
// ratios.
#include <benchmark/benchmark.h>
#include <cairo.h>

#include <cmath>
#include <cstdlib>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "app/Unit1.h"
#include "circles/Drawing.h"
#include "geometry/Projection.h"
#include "platform/Forms.h"
#include "platform/HeadlessBackend.h"
#include "platform/Png.h"

namespace {

// Frames run before measuring: the turn has moved the picture away from its start-up position and
// caches and page tables are warm.
constexpr long kWarmUpFrames = 120;

struct ScreenSize {
    int width, height;
};
const ScreenSize kSizes[] = {{1024, 768}, {1920, 1080}, {3840, 2160}};
const int kZooms[] = {50, 409};

std::string sizeName(const ScreenSize& s) { return std::to_string(s.width) + "x" + std::to_string(s.height); }

// The row whose left-button drag sets the zoom to `zoom` (the form maps rows 0..H-1 onto 10..409).
int rowForZoom(int height, int zoom) {
    for (int y = 0; y < height; ++y)
        if (static_cast<int>((y * 400.0) / height + 10.0) >= zoom) return y;
    return height - 1;
}

// Queues the input every measured frame starts from: zoom by a drag, then the pointer off the
// centre so that the sphere turns.
void queueSteering(THeadlessBackend& backend, int zoom) {
    const int w = backend.ScreenWidth(), h = backend.ScreenHeight();
    backend.QueueMouseMove(w / 2, rowForZoom(h, zoom), TShiftState() << ssLeft);
    backend.QueueMouseMove(w / 2 + 100, h / 2 + 60);
}

// The program keeps its state in program-wide variables with static start values; each run here
// starts the program afresh, so those go back first.
void resetProgramStartValues() {
    scale = 50;
    spinAngle = 0.0f;
}

void benchFrame(benchmark::State& state, ScreenSize size, int zoom) {
    resetProgramStartValues();
    THeadlessBackend backend(size.width, size.height);
    queueSteering(backend, zoom);
    backend.QueueTick(kWarmUpFrames);
    bool measuring = false, measured = false;
    backend.AfterTick = [&](long frame) {
        if (measuring || frame != kWarmUpFrames) return;
        measured = true;
        if (scale != zoom) {
            state.SkipWithError("the drag did not set the zoom");
            return;
        }
        measuring = true;
        // Exactly what the application's loop does for one tick.
        TTimer* timer = f->tAni;
        for (auto _ : state) {
            timer->OnTimer(timer);
            backend.Present();
        }
        measuring = false;
    };
    const int status = RunProgram(backend, QuorvelantisMain);
    if (!measured) state.SkipWithError(("the program ended early with status " + std::to_string(status)).c_str());
    state.SetItemsProcessed(state.iterations());
}

void benchFloor(benchmark::State& state, ScreenSize size) {
    const std::size_t n = static_cast<std::size_t>(size.width) * static_cast<std::size_t>(size.height);
    std::vector<std::uint32_t> back(n, 1u), window(n, 1u);
    for (auto _ : state) {
        std::uint32_t* b = back.data();
        std::uint32_t* w = window.data();
        benchmark::DoNotOptimize(b);
        benchmark::DoNotOptimize(w);
        // Black is all zero bits: the clear is a memset.
        std::memset(b, 0, n * sizeof *b);
        std::memcpy(w, b, n * sizeof *b);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(n) * 8);
}

// ---- One frame's canvas calls, recorded --------------------------------------------------------

struct Call {
    enum Kind { Pen, Ellipse, Arc, PolyBezier } kind = Pen;
    TColor colour = 0;
    int v[8] = {};
    std::vector<TPoint> points;
};

// Keeps the calls made on the back buffer after the frame's clear, with their exact arguments.
class Recorder : public TCanvasObserver {
public:
    std::vector<Call> calls;
    bool cleared = false;
    void PenAssigned(const TPen& pen) override {
        if (!cleared) return;
        Call c;
        c.kind = Call::Pen;
        c.colour = pen.Color;
        calls.push_back(c);
    }
    void FillRectCalled(const TRect&) override { cleared = true; }
    void EllipseCalled(int x1, int y1, int x2, int y2) override {
        if (!cleared) return;
        Call c;
        c.kind = Call::Ellipse;
        const int v[] = {x1, y1, x2, y2};
        std::copy(std::begin(v), std::end(v), c.v);
        calls.push_back(c);
    }
    void ArcCalled(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) override {
        if (!cleared) return;
        Call c;
        c.kind = Call::Arc;
        const int v[] = {x1, y1, x2, y2, x3, y3, x4, y4};
        std::copy(std::begin(v), std::end(v), c.v);
        calls.push_back(c);
    }
    void PolyBezierCalled(const TPoint* p, int count) override {
        if (!cleared) return;
        Call c;
        c.kind = Call::PolyBezier;
        c.points.assign(p, p + count);
        calls.push_back(c);
    }
};

// The calls of the first frame after the warm-up, as the frame benchmark measures it; kept per size
// and zoom.
const std::vector<Call>& recordedFrame(ScreenSize size, int zoom) {
    static std::map<std::tuple<int, int, int>, std::vector<Call>> cache;
    const auto key = std::make_tuple(size.width, size.height, zoom);
    auto found = cache.find(key);
    if (found != cache.end()) return found->second;
    resetProgramStartValues();
    THeadlessBackend backend(size.width, size.height);
    queueSteering(backend, zoom);
    backend.QueueTick(kWarmUpFrames + 1);
    Recorder recorder;
    backend.BeforeTick = [&](long frame) {
        if (frame == kWarmUpFrames + 1) backBuffer->Canvas->SetObserver(&recorder);
    };
    backend.AfterTick = [&](long frame) {
        if (frame == kWarmUpFrames + 1) backBuffer->Canvas->SetObserver(nullptr);
    };
    RunProgram(backend, QuorvelantisMain);
    return cache[key] = recorder.calls;
}

// ---- Replay through our canvas ---------------------------------------------------------------

// A screen-sized bitmap and the frame's brushes, replaying recorded calls as a frame does:
// clear with the black brush, then draw with the clear one.
struct OurCanvas {
    TBitmap bitmap;
    TBrush black, clear;

    explicit OurCanvas(ScreenSize size) {
        bitmap.SetWidth(size.width);
        bitmap.SetHeight(size.height);
        black.Color = clBlack;
        clear.Style = bsClear;
    }

    void Replay(const std::vector<Call>& calls) {
        TCanvas* canvas = bitmap.Canvas;
        canvas->Brush = &black;
        canvas->FillRect(TRect(0, 0, bitmap.Width(), bitmap.Height()));
        canvas->Brush = &clear;
        TPen pen;
        for (const Call& c : calls) {
            switch (c.kind) {
            case Call::Pen:
                pen.Color = c.colour;
                canvas->Pen = &pen;
                break;
            case Call::Ellipse:
                canvas->Ellipse(c.v[0], c.v[1], c.v[2], c.v[3]);
                break;
            case Call::Arc:
                canvas->Arc(c.v[0], c.v[1], c.v[2], c.v[3], c.v[4], c.v[5], c.v[6], c.v[7]);
                break;
            case Call::PolyBezier:
                canvas->PolyBezier(c.points.data(), static_cast<int>(c.points.size()) - 1);
                break;
            }
        }
    }

    // Read without telling the bitmap its pixels may have been written.
    const std::uint32_t* Pixels() const { return bitmap.Pixels(); }
};

// ---- Replay through Cairo --------------------------------------------------------------------

// Our coordinates name pixel centres; Cairo's pixel (x, y) has its centre at (x + 0.5, y + 0.5).
constexpr double kCentre = 0.5;

// The ellipse inscribed in the box up to but not including (x2, y2), as our canvas reads it.
struct CairoEllipse {
    double cx, cy, rx, ry;
    CairoEllipse(int x1, int y1, int x2, int y2) {
        const double l = std::min(x1, x2), r = std::max(x1, x2), t = std::min(y1, y2), b = std::max(y1, y2);
        cx = (l + r - 1) / 2 + kCentre;
        cy = (t + b - 1) / 2 + kCentre;
        rx = (r - l - 1) / 2;
        ry = (b - t - 1) / 2;
    }
    bool Flat() const { return rx <= 0 || ry <= 0; }
    // The parameter angle of the point where the ray from the centre through pixel (x, y) meets it.
    double AngleOf(int x, int y) const {
        const double dx = x + kCentre - cx, dy = y + kCentre - cy;
        if (dx == 0 && dy == 0) return 0; // no direction: taken as pointing right
        return std::atan2(dy / ry, dx / rx);
    }
};

void cairoEllipsePath(cairo_t* cr, const CairoEllipse& e, double from, double to, bool whole) {
    cairo_save(cr);
    cairo_translate(cr, e.cx, e.cy);
    cairo_scale(cr, e.rx, e.ry);
    cairo_new_sub_path(cr);
    // Counter-clockwise on a screen whose y grows downward is the direction of falling angles.
    if (whole)
        cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    else
        cairo_arc_negative(cr, 0, 0, 1, from, to);
    cairo_restore(cr); // stroke with the device's 1-pixel width, not the scaled one
}

void replayCairo(cairo_t* cr, int width, int height, const std::vector<Call>& calls) {
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_rectangle(cr, 0, 0, width, height);
    cairo_fill(cr);
    for (const Call& c : calls) {
        switch (c.kind) {
        case Call::Pen: {
            const std::uint32_t v = static_cast<std::uint32_t>(ColorToRGB(c.colour)); // 0x00BBGGRR
            cairo_set_source_rgb(cr, (v & 0xFF) / 255.0, ((v >> 8) & 0xFF) / 255.0, ((v >> 16) & 0xFF) / 255.0);
            break;
        }
        case Call::Ellipse: {
            const CairoEllipse e(c.v[0], c.v[1], c.v[2], c.v[3]);
            if (e.Flat()) break;
            cairoEllipsePath(cr, e, 0, 0, true);
            cairo_stroke(cr);
            break;
        }
        case Call::Arc: {
            const CairoEllipse e(c.v[0], c.v[1], c.v[2], c.v[3]);
            if (e.Flat()) break;
            // Equal start and end directions draw the whole outline; decided exactly, in doubled
            // integer coordinates about the box's centre, as our canvas decides it.
            const std::int64_t sx = std::int64_t(std::min(c.v[0], c.v[2])) + std::max(c.v[0], c.v[2]) - 1;
            const std::int64_t sy = std::int64_t(std::min(c.v[1], c.v[3])) + std::max(c.v[1], c.v[3]) - 1;
            const std::int64_t ax = 2 * std::int64_t(c.v[4]) - sx, ay = 2 * std::int64_t(c.v[5]) - sy;
            const std::int64_t bx = 2 * std::int64_t(c.v[6]) - sx, by = 2 * std::int64_t(c.v[7]) - sy;
            const bool whole = (ax * by - ay * bx) == 0 && (ax * bx + ay * by) > 0;
            cairoEllipsePath(cr, e, e.AngleOf(c.v[4], c.v[5]), e.AngleOf(c.v[6], c.v[7]), whole);
            cairo_stroke(cr);
            break;
        }
        case Call::PolyBezier: {
            const std::vector<TPoint>& p = c.points;
            if (p.size() < 4) break;
            cairo_move_to(cr, p[0].X + kCentre, p[0].Y + kCentre);
            for (std::size_t i = 1; i + 2 < p.size(); i += 3)
                cairo_curve_to(cr, p[i].X + kCentre, p[i].Y + kCentre, p[i + 1].X + kCentre, p[i + 1].Y + kCentre,
                               p[i + 2].X + kCentre, p[i + 2].Y + kCentre);
            cairo_stroke(cr);
            break;
        }
        }
    }
    cairo_surface_flush(cairo_get_target(cr));
}

struct CairoTarget {
    cairo_surface_t* surface;
    cairo_t* cr;
    CairoTarget(int width, int height, bool antialias) {
        surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
        cr = cairo_create(surface);
        cairo_set_line_width(cr, 1.0);
        cairo_set_antialias(cr, antialias ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
    }
    ~CairoTarget() {
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
    }
    // Pixel (x, y) as 0x00RRGGBB, as our buffers hold it.
    std::uint32_t Pixel(int x, int y) const {
        const unsigned char* data = cairo_image_surface_get_data(surface);
        const int stride = cairo_image_surface_get_stride(surface);
        std::uint32_t v;
        std::memcpy(&v, data + static_cast<std::ptrdiff_t>(y) * stride + x * 4, sizeof v);
        return v & 0x00FFFFFFu;
    }
};

// How many pixels are lit in our replay, and how many of all pixels Cairo draws differently: the
// counters show that both replays draw the same picture, within the outlines' rounding.
void compareWithOurs(benchmark::State& state, const CairoTarget& t, ScreenSize size, int zoom, bool antialias,
                     const std::vector<Call>& calls) {
    OurCanvas ours(size);
    ours.Replay(calls);
    long lit = 0, differ = 0, cairoLit = 0;
    for (int y = 0; y < size.height; ++y)
        for (int x = 0; x < size.width; ++x) {
            const std::uint32_t a = ours.Pixels()[static_cast<std::size_t>(y) * size.width + x];
            const std::uint32_t b = t.Pixel(x, y);
            lit += a != 0;
            cairoLit += b != 0;
            differ += a != b;
        }
    // QV_BENCH_PNG_DIR=DIR keeps both pictures for looking at side by side.
    if (const char* dir = std::getenv("QV_BENCH_PNG_DIR")) {
        const std::string stem = std::string(dir) + "/" + sizeName(size) + "-" + std::to_string(zoom);
        WritePng(stem + "-ours.png", ours.Pixels(), size.width, size.height, size.width, nullptr);
        cairo_surface_write_to_png(t.surface, (stem + (antialias ? "-cairo-aa.png" : "-cairo.png")).c_str());
    }
    state.counters["lit"] = static_cast<double>(lit);
    state.counters["cairo_lit"] = static_cast<double>(cairoLit);
    state.counters["differ"] = static_cast<double>(differ);
}

void benchOurCanvas(benchmark::State& state, ScreenSize size, int zoom) {
    const std::vector<Call>& calls = recordedFrame(size, zoom);
    OurCanvas ours(size);
    for (auto _ : state) {
        ours.Replay(calls);
        benchmark::ClobberMemory();
    }
    long lit = 0;
    for (std::size_t i = 0; i < static_cast<std::size_t>(size.width) * size.height; ++i) lit += ours.Pixels()[i] != 0;
    state.counters["calls"] = static_cast<double>(calls.size());
    state.counters["lit"] = static_cast<double>(lit);
}

void benchCairo(benchmark::State& state, ScreenSize size, int zoom, bool antialias) {
    const std::vector<Call>& calls = recordedFrame(size, zoom);
    CairoTarget target(size.width, size.height, antialias);
    if (cairo_status(target.cr) != CAIRO_STATUS_SUCCESS) {
        state.SkipWithError("cairo could not make the surface");
        return;
    }
    for (auto _ : state) {
        replayCairo(target.cr, size.width, size.height, calls);
        benchmark::ClobberMemory();
    }
    if (cairo_status(target.cr) != CAIRO_STATUS_SUCCESS) {
        state.SkipWithError(cairo_status_to_string(cairo_status(target.cr)));
        return;
    }
    compareWithOurs(state, target, size, zoom, antialias, calls);
}

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    for (const ScreenSize& s : kSizes) {
        const std::string n = sizeName(s);
        for (int z : kZooms)
            benchmark::RegisterBenchmark(("frame/" + n + "/scale:" + std::to_string(z)).c_str(), benchFrame, s, z)
                ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(("floor/" + n).c_str(), benchFloor, s)->Unit(benchmark::kMicrosecond);
        for (int z : kZooms) {
            const std::string tail = "/" + n + "/scale:" + std::to_string(z);
            benchmark::RegisterBenchmark(("canvas/ours" + tail).c_str(), benchOurCanvas, s, z)
                ->Unit(benchmark::kMicrosecond);
            benchmark::RegisterBenchmark(("canvas/cairo-noaa" + tail).c_str(), benchCairo, s, z, false)
                ->Unit(benchmark::kMicrosecond);
            benchmark::RegisterBenchmark(("canvas/cairo-aa" + tail).c_str(), benchCairo, s, z, true)
                ->Unit(benchmark::kMicrosecond);
        }
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
