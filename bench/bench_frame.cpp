// What a frame costs, and what it is measured against:
//   frame/WxH/scale:Z             one tick of the real program on the headless backend: the timer's
//                                 handler (clear, spinAll, drawAll, copy to the window) and Present
//   floor/WxH                     clearing a screen-sized buffer and copying it into another: what a
//                                 frame that clears and copies the whole screen costs at least
//   limit/store/WxH/scale:Z       storing each pixel a recorded frame lights once, from a list of
//                                 their addresses made beforehand: the least any rasteriser does
//   limit/erase-store/...         erasing the previous frame's lit pixels and storing this one's
//   limit/frame/...               that, and copying exactly the pixels that changed into a window
//                                 buffer: the least a frame does
//   canvas/ours/...               a recorded frame's canvas calls through our TCanvas, its clear (which
//                                 erases the previous recorded frame) included
//   canvas/ours-noclear/...       the same calls alone, onto a plain surface, no clear
//   canvas/cairo-noaa/...         the same calls through Cairo, 1-pixel lines without antialiasing,
//                                 no clear
//   canvas/cairo-aa/...           the same, antialiased (for reference: it does more work per pixel)
// Recorded frames come in pairs, two frames in a row, replayed alternately. tools/bench runs them
// all and prints the ratios.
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

#include "CallLog.h"
#include "TestSupport.h"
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

// Puts the program's start values back, the zoom at `zoom`: the form's constructor derives the
// drawing limits from the zoom it finds, so a run starts as if a drag had set it.
void startAtZoom(int zoom) {
    resetProgramStartValues();
    scale = zoom;
}

// Queues the input every measured frame starts from: the pointer off the centre so that the sphere
// turns.
void queueSteering(THeadlessBackend& backend) {
    backend.QueueMouseMove(backend.ScreenWidth() / 2 + 100, backend.ScreenHeight() / 2 + 60);
}

void benchFrame(benchmark::State& state, ScreenSize size, int zoom) {
    startAtZoom(zoom);
    THeadlessBackend backend(size.width, size.height);
    queueSteering(backend);
    backend.QueueTick(kWarmUpFrames);
    bool measuring = false, measured = false;
    backend.AfterTick = [&](long frame) {
        if (measuring || frame != kWarmUpFrames) return;
        measured = true;
        if (scale != zoom) {
            state.SkipWithError("the program did not keep the zoom it started at");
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

// ---- Two frames' canvas calls, recorded --------------------------------------------------------

using Calls = std::vector<CanvasCall>;

// The calls of the two frames after the warm-up, as the frame benchmark measures them; kept per
// size and zoom.
const Calls& recordedFrame(ScreenSize size, int zoom, int which) {
    static std::map<std::tuple<int, int, int>, std::vector<Calls>> cache;
    const auto key = std::make_tuple(size.width, size.height, zoom);
    auto found = cache.find(key);
    if (found == cache.end()) {
        startAtZoom(zoom);
        THeadlessBackend backend(size.width, size.height);
        queueSteering(backend);
        backend.QueueTick(kWarmUpFrames + 2);
        std::vector<Calls> frames;
        TCallLog log(TCallLog::AfterClear);
        backend.BeforeTick = [&](long frame) {
            if (frame <= kWarmUpFrames) return;
            log.Restart();
            backBuffer->Canvas->SetObserver(&log);
        };
        backend.AfterTick = [&](long frame) {
            if (frame <= kWarmUpFrames) return;
            backBuffer->Canvas->SetObserver(nullptr);
            frames.push_back(log.Calls());
        };
        RunProgram(backend, QuorvelantisMain);
        frames.resize(2);
        found = cache.emplace(key, frames).first;
    }
    return found->second[static_cast<std::size_t>(which)];
}

// ---- Replay through our canvas ---------------------------------------------------------------

// A screen-sized bitmap and the frame's brushes, replaying recorded calls as a frame does: clear
// with the black brush, then draw with the clear one.
struct OurCanvas {
    TBitmap bitmap;
    TBrush black, clear;

    explicit OurCanvas(ScreenSize size) {
        bitmap.SetWidth(size.width);
        bitmap.SetHeight(size.height);
        black.Color = clBlack;
        clear.Style = bsClear;
    }

    void Replay(const Calls& calls) {
        TCanvas* canvas = bitmap.Canvas;
        canvas->Brush = &black;
        canvas->FillRect(TRect(0, 0, bitmap.Width(), bitmap.Height()));
        canvas->Brush = &clear;
        ::Replay(*canvas, calls);
    }

    const std::uint32_t* Pixels() const { return bitmap.Pixels(); }
};

// The pixels a recorded frame lights when drawn alone on black, as addresses and values.
struct LitPixels {
    std::vector<std::uint32_t> offset, value;
};

const LitPixels& litPixels(ScreenSize size, int zoom, int which) {
    static std::map<std::tuple<int, int, int, int>, LitPixels> cache;
    const auto key = std::make_tuple(size.width, size.height, zoom, which);
    auto found = cache.find(key);
    if (found != cache.end()) return found->second;
    OurCanvas ours(size);
    ours.Replay(recordedFrame(size, zoom, which));
    LitPixels lit;
    const std::size_t n = static_cast<std::size_t>(size.width) * static_cast<std::size_t>(size.height);
    for (std::size_t i = 0; i < n; ++i)
        if (ours.Pixels()[i] != 0) {
            lit.offset.push_back(static_cast<std::uint32_t>(i));
            lit.value.push_back(ours.Pixels()[i]);
        }
    return cache[key] = lit;
}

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

void clearCairo(cairo_t* cr, int width, int height) {
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_rectangle(cr, 0, 0, width, height);
    cairo_fill(cr);
}

// The calls alone, without the frame's clear.
void replayCairo(cairo_t* cr, const Calls& calls) {
    for (const CanvasCall& call : calls) {
        const std::vector<int>& v = call.ints;
        switch (call.kind) {
        case CanvasCall::FillRect:
            break; // the frame's clear is not recorded; a frame draws no other fill
        case CanvasCall::Pen: {
            const std::uint32_t rgb = static_cast<std::uint32_t>(ColorToRGB(call.colour)); // 0x00BBGGRR
            cairo_set_source_rgb(cr, (rgb & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, ((rgb >> 16) & 0xFF) / 255.0);
            break;
        }
        case CanvasCall::Ellipse: {
            const CairoEllipse e(v[0], v[1], v[2], v[3]);
            if (e.Flat()) break;
            cairoEllipsePath(cr, e, 0, 0, true);
            cairo_stroke(cr);
            break;
        }
        case CanvasCall::Arc: {
            const CairoEllipse e(v[0], v[1], v[2], v[3]);
            if (e.Flat()) break;
            // Equal start and end directions draw the whole outline; decided exactly, in doubled
            // integer coordinates about the box's centre, as our canvas decides it.
            const std::int64_t sx = std::int64_t(std::min(v[0], v[2])) + std::max(v[0], v[2]) - 1;
            const std::int64_t sy = std::int64_t(std::min(v[1], v[3])) + std::max(v[1], v[3]) - 1;
            const std::int64_t ax = 2 * std::int64_t(v[4]) - sx, ay = 2 * std::int64_t(v[5]) - sy;
            const std::int64_t bx = 2 * std::int64_t(v[6]) - sx, by = 2 * std::int64_t(v[7]) - sy;
            const bool whole = (ax * by - ay * bx) == 0 && (ax * bx + ay * by) > 0;
            cairoEllipsePath(cr, e, e.AngleOf(v[4], v[5]), e.AngleOf(v[6], v[7]), whole);
            cairo_stroke(cr);
            break;
        }
        case CanvasCall::PolyBezier: {
            const std::vector<TPoint>& p = call.points;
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
                     const Calls& calls) {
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

// Lit pixels per recorded frame, for nanoseconds per lit pixel.
void countLit(benchmark::State& state, ScreenSize size, int zoom) {
    state.counters["lit"] = static_cast<double>(litPixels(size, zoom, 1).offset.size());
}

void benchStoreLimit(benchmark::State& state, ScreenSize size, int zoom) {
    const LitPixels& lit = litPixels(size, zoom, 1);
    std::vector<std::uint32_t> back(static_cast<std::size_t>(size.width) * size.height, 0u);
    const std::size_t n = lit.offset.size();
    for (auto _ : state) {
        std::uint32_t* b = back.data();
        for (std::size_t i = 0; i < n; ++i) b[lit.offset[i]] = lit.value[i];
        benchmark::ClobberMemory();
    }
    countLit(state, size, zoom);
}

// Erases one recorded frame's lit pixels and stores the other's, the two frames taking turns; with
// `copy`, then copies the pixels the two frames differ in into a window buffer.
void benchEraseStoreLimit(benchmark::State& state, ScreenSize size, int zoom, bool copy) {
    const LitPixels* lit[2] = {&litPixels(size, zoom, 0), &litPixels(size, zoom, 1)};
    const std::size_t pixels = static_cast<std::size_t>(size.width) * size.height;
    std::vector<std::uint32_t> back(pixels, 0u), window(pixels, 0u);
    // The pixels the two frames differ in, worked out beforehand as a list.
    std::vector<std::uint32_t> a(pixels, 0u), b(pixels, 0u), changed;
    for (std::size_t i = 0; i < lit[0]->offset.size(); ++i) a[lit[0]->offset[i]] = lit[0]->value[i];
    for (std::size_t i = 0; i < lit[1]->offset.size(); ++i) b[lit[1]->offset[i]] = lit[1]->value[i];
    for (std::size_t i = 0; i < pixels; ++i)
        if (a[i] != b[i]) changed.push_back(static_cast<std::uint32_t>(i));
    std::copy(a.begin(), a.end(), back.begin());
    std::copy(a.begin(), a.end(), window.begin());
    int shown = 0;
    for (auto _ : state) {
        const LitPixels& was = *lit[shown];
        const LitPixels& now = *lit[1 - shown];
        std::uint32_t* bp = back.data();
        for (std::uint32_t o : was.offset) bp[o] = 0;
        for (std::size_t i = 0; i < now.offset.size(); ++i) bp[now.offset[i]] = now.value[i];
        if (copy) {
            std::uint32_t* wp = window.data();
            for (std::uint32_t o : changed) wp[o] = bp[o];
        }
        benchmark::ClobberMemory();
        shown = 1 - shown;
    }
    countLit(state, size, zoom);
    state.counters["changed"] = static_cast<double>(changed.size());
}

// Our canvas replaying the two frames in turn, each clear erasing the other.
void benchOurCanvas(benchmark::State& state, ScreenSize size, int zoom) {
    const Calls* frames[2] = {&recordedFrame(size, zoom, 0), &recordedFrame(size, zoom, 1)};
    OurCanvas ours(size);
    ours.Replay(*frames[0]);
    int next = 1;
    for (auto _ : state) {
        ours.Replay(*frames[next]);
        benchmark::ClobberMemory();
        next = 1 - next;
    }
    state.counters["calls"] = static_cast<double>(frames[1]->size());
    countLit(state, size, zoom);
}

// The calls alone onto a plain surface (no clear, no record of what was drawn), as Cairo's below.
void benchOurCanvasNoClear(benchmark::State& state, ScreenSize size, int zoom) {
    const Calls& calls = recordedFrame(size, zoom, 1);
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(size.width) * size.height, 0u);
    TCanvas canvas;
    canvas.SetTarget(TSurface{pixels.data(), size.width, size.height, size.width, nullptr});
    TBrush clear;
    clear.Style = bsClear;
    canvas.Brush = &clear;
    for (auto _ : state) {
        Replay(canvas, calls);
        benchmark::ClobberMemory();
    }
    countLit(state, size, zoom);
}

void benchCairo(benchmark::State& state, ScreenSize size, int zoom, bool antialias) {
    const Calls& calls = recordedFrame(size, zoom, 1);
    CairoTarget target(size.width, size.height, antialias);
    if (cairo_status(target.cr) != CAIRO_STATUS_SUCCESS) {
        state.SkipWithError("cairo could not make the surface");
        return;
    }
    clearCairo(target.cr, size.width, size.height);
    for (auto _ : state) {
        replayCairo(target.cr, calls);
        benchmark::ClobberMemory();
    }
    if (cairo_status(target.cr) != CAIRO_STATUS_SUCCESS) {
        state.SkipWithError(cairo_status_to_string(cairo_status(target.cr)));
        return;
    }
    // Compared on one frame drawn on black.
    clearCairo(target.cr, size.width, size.height);
    replayCairo(target.cr, calls);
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
            auto add = [&](const std::string& name, auto&&... args) {
                benchmark::RegisterBenchmark((name + tail).c_str(), args...)->Unit(benchmark::kMicrosecond);
            };
            add("limit/store", benchStoreLimit, s, z);
            add("limit/erase-store", benchEraseStoreLimit, s, z, false);
            add("limit/frame", benchEraseStoreLimit, s, z, true);
            add("canvas/ours", benchOurCanvas, s, z);
            add("canvas/ours-noclear", benchOurCanvasNoClear, s, z);
            add("canvas/cairo-noaa", benchCairo, s, z, false);
            add("canvas/cairo-aa", benchCairo, s, z, true);
        }
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
