// Whole frames: the composed picture against the golden PNGs, pixel for pixel, and every circle's
// pixels against the true stereographic image of its great circle, computed here in plain doubles.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "CanvasTarget.h"
#include "ReplayInMemory.h"
#include "ScriptRunner.h"
#include "Script.h"
#include "TestSupport.h"
#include "app/Unit1.h"
#include "circles/Drawing.h"
#include "circles/Families.h"
#include "geometry/Projection.h"
#include "geometry/ViewMetrics.h"
#include "platform/Png.h"

#ifndef QV_GOLDEN_DIR
#error "QV_GOLDEN_DIR must name the folder of the golden frames"
#endif

namespace {

const char* const goldenNames[] = {"startup", "turning", "zoomed-in", "zoomed-out", "portrait", "wide"};

std::string readFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string scriptText(const std::string& name) { return readFile(std::string(QV_GOLDEN_DIR) + "/" + name + ".script"); }

Script loadScript(const std::string& name) {
    Script script;
    std::string error;
    EXPECT_TRUE(ParseScript(scriptText(name), script, error)) << error;
    return script;
}

class Golden : public ::testing::TestWithParam<const char*> {};

TEST_P(Golden, FrameMatchesPixelForPixel) {
    const std::string name = GetParam();
    const std::string actualPath = ::testing::TempDir() + "qv-" + name + ".png";
    ReplayOptions options;
    options.pngPath = actualPath;
    const ReplayOutput run = RunReplayInMemory(scriptText(name), options);
    ASSERT_EQ(run.status, 0) << run.error;

    TImage expected, actual;
    std::string error;
    ASSERT_TRUE(ReadPng(std::string(QV_GOLDEN_DIR) + "/" + name + ".png", expected, &error)) << error;
    ASSERT_TRUE(ReadPng(actualPath, actual, &error)) << error;
    ASSERT_EQ(actual.width, expected.width);
    ASSERT_EQ(actual.height, expected.height);
    long differing = 0, first = -1;
    for (size_t i = 0; i < actual.pixels.size(); ++i)
        if (actual.pixels[i] != expected.pixels[i]) {
            if (first < 0) first = static_cast<long>(i);
            ++differing;
        }
    EXPECT_EQ(differing, 0) << "first difference at (" << first % actual.width << ", " << first / actual.width
                            << "); the frame drawn now is " << actualPath;
}

// One circle as the program drew it, and the true image it stands for.
struct Circle {
    Vector3 axis;
    bool half = false; // drawn by an Arc call
    std::vector<std::pair<int, int>> pixels;
};

struct FinalState {
    int width = 0, height = 0;
    std::vector<Circle> circles;
};

// Runs the script as the replay tool does and, at its last frame, draws every visible circle alone
// onto its own bitmap.
FinalState drawCirclesOfLastFrame(const std::string& name) {
    const Script script = loadScript(name);
    long lastFrame = 0;
    for (const ScriptCommand& c : script.commands)
        if (c.kind == ScriptCommand::Tick) lastFrame += c.a;

    FinalState state;
    state.width = script.screenWidth;
    state.height = script.screenHeight;
    ReplayOptions options;
    options.afterFrame = [&](long frame) {
        if (frame != lastFrame) return;
        TBitmap* programFrame = backBuffer;
        TBitmap single;
        single.SetWidth(state.width);
        single.SetHeight(state.height);
        backBuffer = &single;
        // The outline alone, as the program draws it: the frame's clear brush.
        TBrush clear;
        clear.Style = bsClear;
        single.Canvas->Brush = &clear;
        TCallLog calls;
        single.Canvas->SetObserver(&calls);
        Semej one;
        for (int i = 0; i < familyCount; ++i) {
            if (!families[i].visible) continue;
            for (int j = 0; j < families[i].count; ++j) {
                std::fill(single.WritablePixels(), single.WritablePixels() + state.width * state.height, 0u);
                one.count = 1;
                one.axes[0] = families[i].axes[j];
                one.pen->Color = clWhite;
                calls.Restart();
                drawFamily(one);
                Circle circle;
                circle.axis = families[i].axes[j];
                for (const std::string& line : TraceLines(calls.Calls()))
                    if (line.rfind("arc ", 0) == 0) circle.half = true;
                // Read through the const accessor: the writable one marks the whole bitmap changed
                // on every call, which made this loop crawl.
                const std::uint32_t* drawn = static_cast<const TBitmap&>(single).Pixels();
                for (int y = 0; y < state.height; ++y)
                    for (int x = 0; x < state.width; ++x)
                        if (drawn[y * state.width + x]) circle.pixels.emplace_back(x, y);
                state.circles.push_back(std::move(circle));
            }
        }
        backBuffer = programFrame;
    };
    const ReplayOutput run = RunReplayInMemory(scriptText(name), options);
    EXPECT_EQ(run.status, 0) << run.error;
    return state;
}

// The true image, in pixels with the screen centre at (cx, cy): a circle (centre, radius), or for a
// horizontal axis the line through the screen centre at right angles to the axis.
struct TrueImage {
    bool line;
    double ox, oy, radius; // circle centre and radius, or for a line a unit normal in (ox, oy)
    double cx, cy;
    double distance(double px, double py) const {
        const double x = px - cx, y = py - cy;
        if (line) return std::fabs(x * ox + y * oy);
        return std::fabs(std::hypot(x - ox, y - oy) - radius);
    }
};

TrueImage trueImage(const Vector3& a, int zoom, int cx, int cy) {
    double x = a.x, y = a.y, z = a.z;
    const double n = std::sqrt(x * x + y * y + z * z);
    x /= n, y /= n, z /= n;
    TrueImage t;
    t.cx = cx;
    t.cy = cy;
    t.line = z == 0.0;
    if (t.line) {
        const double h = std::hypot(x, y);
        t.ox = x / h;
        t.oy = y / h;
        t.radius = 0;
    } else {
        t.ox = 2.0 * zoom * x / z;
        t.oy = 2.0 * zoom * y / z;
        t.radius = 2.0 * zoom / std::fabs(z);
    }
    return t;
}

// How far a whole or half circle's pixels may lie from the true image. The drawing arithmetic
// truncates the projected centre and the projected point on the circle toward zero and then the
// radius, so the circle it asks the canvas for may sit up to 1.4 px off centre with a radius up to
// 3.9 px short; the canvas then draws within half a pixel of that circle. 5 px still fails any
// wrong sign, scale, centre or half, whose errors run to tens of pixels.
constexpr double kWholeTolerance = 5.0;

TEST_P(Golden, CirclesLieOnTheirTrueImages) {
    const std::string name = GetParam();
    const FinalState state = drawCirclesOfLastFrame(name);
    ASSERT_FALSE(state.circles.empty());
    const int cx = state.width / 2, cy = state.height / 2;
    const double H = std::floor(std::hypot(cx, cy));
    double worstWhole = 0, worstBezier = 0;
    for (const Circle& circle : state.circles) {
        const float z = circle.axis.z;
        const bool bezier = !(z > arcMinZ);
        // A circle of the half-circle regime whose half would end on the screen is drawn whole, and
        // then judged as a whole circle is.
        const bool half = circle.half;
        EXPECT_FALSE(half && z > circleMinZ) << "half circle of axis z " << z;
        const TrueImage t = trueImage(circle.axis, scale, cx, cy);
        double worst = 0;
        for (const auto& p : circle.pixels) worst = std::max(worst, t.distance(p.first, p.second));
        if (bezier) {
            worstBezier = std::max(worstBezier, worst);
            EXPECT_LE(worst, 0.01 * H) << "Bezier curve of axis z " << z;
        } else {
            worstWhole = std::max(worstWhole, worst);
            EXPECT_LE(worst, kWholeTolerance) << (half ? "half circle" : "circle") << " of axis z " << z;
        }

        // Coverage: the whole image on screen (a circle), the half facing the screen centre (a half
        // circle), or the stretch within H of the point nearest the centre (a Bezier curve) has a
        // drawn pixel near every point; and a half circle draws nothing of its far half.
        std::vector<char> lit(static_cast<size_t>(state.width) * state.height, 0);
        for (const auto& p : circle.pixels) lit[p.second * state.width + p.first] = 1;
        auto litNear = [&](double px, double py, int reach) {
            const int x0 = int(std::lround(px)), y0 = int(std::lround(py));
            for (int y = y0 - reach; y <= y0 + reach; ++y)
                for (int x = x0 - reach; x <= x0 + reach; ++x)
                    if (x >= 0 && y >= 0 && x < state.width && y < state.height && lit[y * state.width + x])
                        return true;
            return false;
        };
        auto onScreen = [&](double px, double py) {
            return px >= 2 && py >= 2 && px <= state.width - 3 && py <= state.height - 3;
        };
        if (t.line || bezier) {
            // Walk the true image from its point nearest the centre, H pixels each way.
            double nx, ny, tx, ty, px0, py0;
            if (t.line) {
                nx = t.ox, ny = t.oy, px0 = cx, py0 = cy;
            } else {
                const double d = std::hypot(t.ox, t.oy);
                nx = t.ox / d, ny = t.oy / d;
                px0 = cx + t.ox - nx * t.radius, py0 = cy + t.oy - ny * t.radius;
            }
            tx = -ny, ty = nx;
            for (double s = -H * 0.98; s <= H * 0.98; s += 1.0) {
                double px, py;
                if (t.line) {
                    px = px0 + s * tx, py = py0 + s * ty;
                } else {
                    const double ang = s / t.radius;
                    const double ux = -nx * std::cos(ang) + tx * std::sin(ang);
                    const double uy = -ny * std::cos(ang) + ty * std::sin(ang);
                    px = cx + t.ox + t.radius * ux, py = cy + t.oy + t.radius * uy;
                }
                if (onScreen(px, py)) {
                    EXPECT_TRUE(litNear(px, py, int(std::ceil(0.01 * H)))) << "gap near " << px << "," << py;
                }
            }
        } else {
            const double d = std::hypot(t.ox, t.oy);
            if (half) {
                // Where a half circle ends, its true image must go on off the screen: neither end
                // (the points a quarter turn either way from the one facing the centre) is on it.
                const int reach = int(std::ceil(kWholeTolerance));
                for (int side : {-1, 1}) {
                    const double ex = cx + t.ox - side * t.radius * t.oy / d;
                    const double ey = cy + t.oy + side * t.radius * t.ox / d;
                    EXPECT_FALSE(ex >= reach && ey >= reach && ex < state.width - reach && ey < state.height - reach)
                        << "half circle of axis z " << z << " ends on the screen at " << ex << "," << ey;
                }
            }
            const int steps = int(2 * M_PI * t.radius * 2) + 8;
            for (int k = 0; k < steps; ++k) {
                const double ang = 2 * M_PI * k / steps;
                const double ux = std::cos(ang), uy = std::sin(ang);
                const double px = cx + t.ox + t.radius * ux, py = cy + t.oy + t.radius * uy;
                if (!onScreen(px, py)) continue;
                // Cosine of the angle between this point's radius and the direction to the centre.
                const double facing = d == 0 ? 1.0 : -(ux * t.ox + uy * t.oy) / d;
                const int reach = int(std::ceil(kWholeTolerance));
                // Near the ends of a half circle the truncations may move its ends by a few pixels.
                const double margin = (reach + 1) / t.radius;
                if (!half || facing > margin) {
                    EXPECT_TRUE(litNear(px, py, reach)) << "gap near " << px << "," << py;
                } else if (facing < -margin) {
                    EXPECT_FALSE(litNear(px, py, 0)) << "far half drawn near " << px << "," << py;
                }
            }
        }
    }
    std::printf("%s: worst distance %.3f px for circles and half circles, %.3f px (%.3f%% of %g) for Bezier curves\n",
                name.c_str(), worstWhole, worstBezier, 100 * worstBezier / H, H);
}

INSTANTIATE_TEST_SUITE_P(Frames, Golden, ::testing::ValuesIn(goldenNames),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             std::string n = info.param;
                             for (char& c : n)
                                 if (c == '-') c = '_';
                             return n;
                         });

} // namespace
