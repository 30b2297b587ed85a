// The main form on the headless backend: start-up, frames, closing, and steering through the
// form's own handlers, driven as the replay tool drives them.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <algorithm>
#include <new>
#include <stdexcept>

#include "ReplayInMemory.h"
#include "ScriptRunner.h"
#include "Script.h"
#include "TestSupport.h"
#include "app/Unit1.h"
#include "circles/Drawing.h"
#include "circles/Families.h"
#include "geometry/Projection.h"
#include "geometry/ViewMetrics.h"
#include "platform/HeadlessBackend.h"

namespace {

// Runs a script through the replay runner, which must take it to its end; what it printed.
std::string replay(const std::string& text, const ReplayOptions& options = ReplayOptions()) {
    const ReplayOutput run = RunReplayInMemory(text, options);
    EXPECT_EQ(run.status, 0) << run.error;
    return run.printed;
}

TEST(Shell, StartUpBuildsEverythingInOrderAndTheFirstTickComposesAFrame) {
    resetProgramStartValues();
    THeadlessBackend backend(800, 600);
    backend.QueueTick();
    bool checkedBeforeTick = false;
    backend.BeforeTick = [&](long frame) {
        if (frame != 1) return;
        checkedBeforeTick = true;
        EXPECT_EQ(screenWidth, 800);
        EXPECT_EQ(screenHeight, 600);
        EXPECT_EQ(centerX, 400);
        EXPECT_EQ(centerY, 300);
        EXPECT_EQ(halfDiagonal, 500);
        EXPECT_EQ(bitsOf(circleMinZ), bitsOf(0.31622776f));
        EXPECT_TRUE(isIdentity(spin));
        EXPECT_EQ(families[2].count, 15);
        ASSERT_NE(backBuffer, nullptr);
        EXPECT_EQ(backBuffer->Width(), 800);
        EXPECT_EQ(backBuffer->Height(), 600);
        EXPECT_TRUE(f->tAni->Enabled());
        // The real window's pacing takes no more frames a second than the interval allows, and the
        // headless backend ignores it: a longer interval would slow the picture on fast monitors
        // with nothing else here to notice.
        EXPECT_EQ(f->tAni->Interval(), 1u);
        // Before the first frame the window shows the form's colour.
        EXPECT_EQ(backend.WindowPixels()[0], ColorToPixel(clBtnFace));
    };
    const int status = RunProgram(backend, QuorvelantisMain);
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(checkedBeforeTick);
    // The resource's settings reach the window whole.
    const TWindowSettings& shown = backend.ShownSettings();
    EXPECT_EQ(shown.caption, "Quorvelantis");
    EXPECT_EQ(shown.borderStyle, bsNone);
    EXPECT_EQ(shown.windowState, wsMaximized);
    EXPECT_EQ(shown.color, clBtnFace);
    EXPECT_EQ(shown.left, 57);
    EXPECT_EQ(shown.top, 287);
    EXPECT_EQ(shown.clientWidth, 688);
    EXPECT_EQ(shown.clientHeight, 445);
    EXPECT_EQ(shown.icon, QuorvelantisIcon());
    // The frame was copied to the window: black corners (the frame's clear), the equator in orange
    // (drawn over white).
    const auto& px = backend.WindowPixels();
    ASSERT_EQ(px.size(), 800u * 600u);
    EXPECT_EQ(px[0], 0u);
    // The equator's image at 45 degrees up and left of its centre, where no other circle crosses it.
    EXPECT_EQ(px[229 * 800 + 329], ColorToPixel(30719));
    // Closing released the drawing resources.
    EXPECT_EQ(backBuffer, nullptr);
    EXPECT_EQ(blackBrush, nullptr);
    EXPECT_EQ(clearBrush, nullptr);
}

TEST(Shell, NoTickRunsAfterEscapeClosesTheWindow) {
    resetProgramStartValues();
    THeadlessBackend backend(640, 480);
    backend.QueueTick(3);
    backend.QueueKey(27);
    backend.QueueTick(5);
    long frames = 0;
    backend.AfterTick = [&](long) { ++frames; };
    EXPECT_EQ(RunProgram(backend, QuorvelantisMain), 0);
    EXPECT_EQ(frames, 3);
}

// A backend that fails where it is told to: on connecting, or on reading the screen's size (which
// the form does while it is being created).
class FailingBackend : public THeadlessBackend {
public:
    FailingBackend() : THeadlessBackend(640, 480) {}
    std::function<void()> failStart, failScreenWidth;
    void Start() override {
        if (failStart) failStart();
    }
    int ScreenWidth() override {
        if (failScreenWidth) failScreenWidth();
        return THeadlessBackend::ScreenWidth();
    }
};

TEST(Shell, AnyExceptionReachingTheEntryPointIsShownOnOneLineAndFails) {
    struct Case {
        const char* name;
        std::function<void(FailingBackend&)> arrange;
        std::string message;
    };
    const Case cases[] = {
        {"no display", [](FailingBackend& b) { b.failStart = [] { throw Exception("no display: test"); }; },
         "no display: test"},
        {"out of memory", [](FailingBackend& b) { b.failStart = [] { throw std::bad_alloc(); }; }, std::bad_alloc().what()},
        {"screen size unreadable while the form is created",
         [](FailingBackend& b) { b.failScreenWidth = [] { throw std::runtime_error("screen size unreadable: test"); }; },
         "screen size unreadable: test"},
        {"the framework's exception while the form is created",
         [](FailingBackend& b) { b.failScreenWidth = [] { throw Exception("no monitor to read the size of: test"); }; },
         "no monitor to read the size of: test"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        resetProgramStartValues();
        f = nullptr;
        FailingBackend backend;
        c.arrange(backend);
        backend.QueueTick(3);
        testing::internal::CaptureStderr();
        const int status = RunProgram(backend, QuorvelantisMain);
        const std::string printed = testing::internal::GetCapturedStderr();
        EXPECT_NE(status, 0);
        EXPECT_EQ(printed, "Quorvelantis: " + c.message + "\n");
        ASSERT_EQ(backend.Messages().size(), 1u);
        EXPECT_EQ(backend.Messages()[0], c.message);
        EXPECT_FALSE(backend.WindowShown());
        EXPECT_EQ(backend.TicksDelivered(), 0);
        EXPECT_EQ(f, nullptr);
    }
}

TEST(Shell, DisplayLostEndsWithAFailureAndReleasesTheResources) {
    resetProgramStartValues();
    THeadlessBackend backend(640, 480);
    backend.QueueTick(2);
    backend.QueueFatal("the display went away");
    backend.QueueTick(2);
    long frames = 0;
    backend.AfterTick = [&](long) { ++frames; };
    testing::internal::CaptureStderr();
    EXPECT_NE(RunProgram(backend, QuorvelantisMain), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Quorvelantis: the display went away\n");
    EXPECT_EQ(frames, 2);
    EXPECT_EQ(backBuffer, nullptr);
}

// The axes the replay runner printed, as floats.
std::vector<float> axesOf(const std::string& printed) {
    std::vector<AxisLine> axes;
    std::string error;
    EXPECT_TRUE(ParseAxes(printed, axes, error)) << error;
    std::vector<float> values;
    for (const AxisLine& line : axes)
        for (std::uint32_t bits : line.bits) values.push_back(floatOf(bits));
    return values;
}

TEST(Shell, StandingStillUntilTheFirstMoveAndHiddenFamiliesKeepTurning) {
    ReplayOptions axes;
    axes.axes = true;
    // Hidden families are neither drawn nor turned over, so without a move they stay bit for bit.
    const std::string built = replay("", axes);
    EXPECT_EQ(std::count(built.begin(), built.end(), '\n'), 44);
    EXPECT_EQ(replay("key 49\nkey 50\nkey 51\nkey 52\nkey 53\ntick 1000\n", axes), built);
    // Drawn, they keep the values they had after the first frame (a zero may lose its sign).
    EXPECT_EQ(axesOf(replay("tick 1\n", axes)), axesOf(replay("tick 1000\n", axes)));
    // A hidden family turns with the others: hiding and showing it again changes nothing.
    const std::string plain = replay("move 700 500\ntick 200\n", axes);
    const std::string hidden = replay("move 700 500\nkey 53\ntick 150\nkey 53\ntick 50\n", axes);
    EXPECT_EQ(axesOf(plain), axesOf(hidden));
    EXPECT_NE(axesOf(plain), axesOf(built));
}

// Whether m is the right-handed turn by `angle` about the unit `axis`, judged by what makes a
// rotation one rather than by the formula that builds it: rows orthonormal within float rounding,
// the homogeneous row and column those of the identity, the axis left in place, and the angle and
// its sense read back from the entries (the trace is 1 + 2 cos t; the skew-symmetric part holds
// sin t times the axis).
void expectTurn(const Matrix4& m, const Vector3& axis, float angle) {
    auto at = [&](int r, int c) { return static_cast<double>(m.m[4 * r + c]); };
    const double a[3] = {axis.x, axis.y, axis.z};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(m.m[4 * i + 3], 0.0f) << "row " << i;
        EXPECT_EQ(m.m[12 + i], 0.0f) << "column " << i;
    }
    EXPECT_EQ(m.m[15], 1.0f);
    for (int r = 0; r < 3; ++r) {
        for (int q = 0; q < 3; ++q)
            EXPECT_NEAR(at(r, 0) * at(q, 0) + at(r, 1) * at(q, 1) + at(r, 2) * at(q, 2), r == q ? 1.0 : 0.0, 1e-6)
                << "rows " << r << " and " << q;
        EXPECT_NEAR(at(r, 0) * a[0] + at(r, 1) * a[1] + at(r, 2) * a[2], a[r], 1e-6) << "the axis moved, row " << r;
    }
    const double cosine = (at(0, 0) + at(1, 1) + at(2, 2) - 1) / 2;
    const double sine =
        ((at(2, 1) - at(1, 2)) * a[0] + (at(0, 2) - at(2, 0)) * a[1] + (at(1, 0) - at(0, 1)) * a[2]) / 2;
    EXPECT_NEAR(std::atan2(sine, cosine), angle, 1e-5 * angle);
}

// The pointer's offset (dx, dy) from the centre turns the sphere by 0.0005 radians a pixel of
// distance about the axis (dy, -dx, 0).
TEST(Steering, PointerOffsetsSetTheTurn) {
    // Turns about a coordinate axis hold the cosine and sine of the angle, rounded to floats, and
    // exact zeros and ones; these are their bits.
    const float c1 = floatOf(0x3F7FFFFE), s1 = floatOf(0x3A03126F);   // 0.0005 radians
    const float c100 = floatOf(0x3F7FAE19), s100 = floatOf(0x3D4CB6F5); // 0.05 radians
    struct Case {
        const char* script;
        float angle;
        Vector3 axis;                 // the unit axis the turn is made about
        std::vector<float> entries;   // stated, where the turn is about a coordinate axis
    };
    const Case cases[] = {
        {"move 512 384\n", 0.0f, {0, 0, 0}, {}},
        {"move 600 400\nmove 512 384\n", 0.0f, {0, 0, 0}, {}},
        {"move 513 384\n", floatOf(0x3A03126F), {0, -1, 0},
         {c1, 0, -s1, 0, 0, 1, 0, 0, s1, 0, c1, 0, 0, 0, 0, 1}},
        {"move 612 384\n", floatOf(0x3D4CCCCD), {0, -1, 0},
         {c100, 0, -s100, 0, 0, 1, 0, 0, s100, 0, c100, 0, 0, 0, 0, 1}},
        {"move 512 484\n", floatOf(0x3D4CCCCD), {1, 0, 0},
         {1, 0, 0, 0, 0, c100, -s100, 0, 0, s100, c100, 0, 0, 0, 0, 1}},
        // (30, -40): 50 pixels off, about (-0.8, -0.6, 0).
        {"move 542 344\n", floatOf(0x3CCCCCCD), {-0.8f, -0.6f, 0}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        replay(c.script);
        EXPECT_EQ(bitsOf(spinAngle), bitsOf(c.angle));
        EXPECT_EQ(scale, 50);
        if (c.angle == 0.0f) {
            EXPECT_TRUE(isIdentity(spin));
            continue;
        }
        expectTurn(spin, c.axis, c.angle);
        // A zero of either sign will do here: which one each entry gets is the rotation's own
        // arithmetic, checked with the vectors.
        for (size_t i = 0; i < c.entries.size(); ++i) EXPECT_EQ(spin.m[i], c.entries[i]) << "entry " << i;
    }
    // The point at the centre of the picture moves straight away from the pointer.
    replay("move 612 384\n");
    Vector3 centre(0, 0, 1);
    transform(centre, spin);
    EXPECT_LT(centre.x, 0.0f);
    EXPECT_EQ(centre.y, 0.0f);
    replay("move 512 484\n");
    centre = Vector3(0, 0, 1);
    transform(centre, spin);
    EXPECT_LT(centre.y, 0.0f);
}

TEST(Steering, RightAndMiddleButtonsSteerAndModifiersAreIgnored) {
    resetProgramStartValues();
    THeadlessBackend backend(1024, 768);
    backend.QueueMouseMove(612, 384, TShiftState() << ssRight << ssMiddle << ssShift);
    backend.QueueKey(51, TShiftState() << ssCtrl << ssAlt);
    bool third = true;
    backend.QueueTick();
    backend.BeforeTick = [&](long) { third = families[2].visible; };
    RunProgram(backend, QuorvelantisMain);
    EXPECT_EQ(bitsOf(spinAngle), bitsOf(static_cast<float>(0.05)));
    EXPECT_FALSE(third);
}

TEST(Steering, DragRowsSetTheZoomWithinItsRange) {
    struct Case {
        int height;
        long row;
        int zoom;
    };
    const Case cases[] = {
        {768, 0, 10}, {768, 384, 210}, {768, 767, 409}, {600, 599, 409}, {480, 479, 409}, {401, 400, 409},
        // Rows beyond the window are held to the window's range.
        {768, -1, 10}, {768, -20, 10}, {768, -100000, 10}, {768, INT_MIN, 10},
        {768, 768, 409}, {768, 5000, 409}, {768, INT_MAX, 409},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.height) + " row " + std::to_string(c.row));
        replay("screen 1024 " + std::to_string(c.height) + "\nmove 600 500\ndrag 0 " + std::to_string(c.row) + "\n");
        EXPECT_EQ(scale, c.zoom);
        // The drag leaves the turn set by the move as it was.
        const double dx = 600 - 512, dy = 500 - c.height / 2;
        EXPECT_EQ(bitsOf(spinAngle), bitsOf(static_cast<float>(std::sqrt(dx * dx + dy * dy) * 0.0005)));
    }
    // No row of the window gives more than 409.
    for (int height : {300, 400, 768, 1080, 2160}) {
        replay("screen 1024 " + std::to_string(height) + "\ndrag 0 " + std::to_string(height - 1) + "\n");
        EXPECT_LE(scale, 409);
        EXPECT_GE(scale, 10);
    }
    // The limits follow the zoom at once.
    replay("drag 0 0\n");
    EXPECT_EQ(bitsOf(circleMinZ), bitsOf(0.05201283f));
}

TEST(Steering, DigitKeysToggleTheirFamiliesOnly) {
    struct Case {
        std::vector<WORD> keys;
        bool visible[5];
    };
    const Case cases[] = {
        {{49}, {false, true, true, true, true}},
        {{53}, {true, true, true, true, false}},
        {{51, 51}, {true, true, true, true, true}},
        {{50, 50, 50}, {true, false, true, true, true}},
        // Keypad digits, letters, the digits 0 and 6 and codes beyond a byte do nothing.
        {{97, 98, 101, 48, 54, 65, 305, 49 + 256}, {true, true, true, true, true}},
    };
    for (const Case& c : cases) {
        resetProgramStartValues();
        THeadlessBackend backend(1024, 768);
        for (WORD key : c.keys) backend.QueueKey(key);
        backend.QueueTick();
        bool seen[5] = {};
        backend.BeforeTick = [&](long) {
            for (int i = 0; i < 5; ++i) seen[i] = families[i].visible;
        };
        RunProgram(backend, QuorvelantisMain);
        for (int i = 0; i < 5; ++i) EXPECT_EQ(seen[i], c.visible[i]) << "family " << i << " after " << c.keys.size() << " keys";
    }
}

// Everything start-up derives from the screen's size, as the program holds it before a frame.
struct ScreenDerived {
    int screenWidth, screenHeight, centerX, centerY;
    int circleReach, halfDiagonal, arcReach;
    float bezierInset, bezierHandle, circleMinZ, arcMinZ;
    int bufferWidth, bufferHeight;

    static ScreenDerived Now() {
        return ScreenDerived{::screenWidth, ::screenHeight, ::centerX, ::centerY, ::circleReach, ::halfDiagonal,
                             ::arcReach, ::bezierInset, ::bezierHandle, ::circleMinZ, ::arcMinZ,
                             backBuffer ? backBuffer->Width() : -1, backBuffer ? backBuffer->Height() : -1};
    }
};

void expectSameDerived(const ScreenDerived& a, const ScreenDerived& b) {
    EXPECT_EQ(a.screenWidth, b.screenWidth);
    EXPECT_EQ(a.screenHeight, b.screenHeight);
    EXPECT_EQ(a.centerX, b.centerX);
    EXPECT_EQ(a.centerY, b.centerY);
    EXPECT_EQ(a.circleReach, b.circleReach);
    EXPECT_EQ(a.halfDiagonal, b.halfDiagonal);
    EXPECT_EQ(a.arcReach, b.arcReach);
    EXPECT_EQ(bitsOf(a.bezierInset), bitsOf(b.bezierInset));
    EXPECT_EQ(bitsOf(a.bezierHandle), bitsOf(b.bezierHandle));
    EXPECT_EQ(bitsOf(a.circleMinZ), bitsOf(b.circleMinZ));
    EXPECT_EQ(bitsOf(a.arcMinZ), bitsOf(b.arcMinZ));
    EXPECT_EQ(a.bufferWidth, b.bufferWidth);
    EXPECT_EQ(a.bufferHeight, b.bufferHeight);
}

// What a change of screen must leave as it was: the axes, the zoom, the turn and the shown families.
struct Carried {
    std::vector<Vector3> axes;
    bool visible[familyCount];
    int scale;
    Matrix4 spin;

    static Carried Now() {
        Carried c;
        for (int i = 0; i < familyCount; ++i) {
            c.visible[i] = families[i].visible;
            c.axes.insert(c.axes.end(), families[i].axes, families[i].axes + families[i].count);
        }
        c.scale = ::scale;
        c.spin = ::spin;
        return c;
    }
    // Puts this state into a freshly started program, before its first frame.
    void Restore() const {
        auto axis = axes.begin();
        for (int i = 0; i < familyCount; ++i) {
            families[i].visible = visible[i];
            for (int j = 0; j < families[i].count; ++j) families[i].axes[j] = *axis++;
        }
        ::spin = spin;
    }
};

void expectSameCarried(const Carried& a, const Carried& b) {
    ASSERT_EQ(a.axes.size(), b.axes.size());
    for (size_t i = 0; i < a.axes.size(); ++i) EXPECT_PRED2(sameBits, a.axes[i], b.axes[i]) << "axis " << i;
    for (int i = 0; i < familyCount; ++i) EXPECT_EQ(a.visible[i], b.visible[i]) << "family " << i;
    EXPECT_EQ(a.scale, b.scale);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(bitsOf(a.spin.m[i]), bitsOf(b.spin.m[i])) << "spin " << i;
}

// The first pixel at which two frames differ, or -1 when they are the same.
long firstDifference(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b) {
    if (a.size() != b.size()) return 0;
    const auto where = std::mismatch(a.begin(), a.end(), b.begin());
    return where.first == a.end() ? -1 : static_cast<long>(where.first - a.begin());
}

long litPixels(const std::vector<std::uint32_t>& frame) {
    return static_cast<long>(std::count_if(frame.begin(), frame.end(), [](std::uint32_t p) { return p != 0; }));
}

TEST(DisplayChange, WhileTurningTheProgramRedrawsAsIfStartedAtTheNewSize) {
    struct Case {
        int fromW, fromH, toW, toH;
        // Worked out by hand from their definitions: the centre, half the height, the centre's
        // distance to a corner (truncated) and that times the square root of 2 (truncated).
        int centerX, centerY, circleReach, halfDiagonal, arcReach;
    };
    const Case cases[] = {
        {800, 600, 1280, 720, 640, 360, 360, 734, 1038},
        {800, 600, 1024, 768, 512, 384, 384, 640, 905},
        {1280, 720, 640, 480, 320, 240, 240, 400, 565}, // smaller: the old frame's pixels must not show
        {1024, 768, 600, 1024, 300, 512, 512, 593, 838}, // to portrait
        {1024, 768, 1024, 768, 512, 384, 384, 640, 905}, // same size, fresh window pixels
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.fromW) + "x" + std::to_string(c.fromH) + " to " + std::to_string(c.toW) + "x" +
                     std::to_string(c.toH));
        // Steer, zoom, hide the lime family, turn, then change the screen and draw one frame.
        resetProgramStartValues();
        THeadlessBackend changed(c.fromW, c.fromH);
        changed.QueueMouseMove(c.fromW / 2 + 150, c.fromH / 2 - 90);
        changed.QueueMouseMove(0, c.fromH * 3 / 4, TShiftState() << ssLeft);
        changed.QueueKey(52);
        changed.QueueTick(5);
        changed.QueueScreenSize(c.toW, c.toH);
        changed.QueueTick();
        // Afterwards the pointer's offset and row are measured on the new screen: at its centre the
        // sphere stands still, and its middle row gives the middle zoom.
        changed.QueueMouseMove(c.toW / 2, c.toH / 2);
        changed.QueueMouseMove(0, c.toH / 2, TShiftState() << ssLeft);
        changed.QueueTick();
        Carried before, atChange;
        ScreenDerived derived{};
        std::vector<std::uint32_t> frame;
        int windowWidth = 0, windowHeight = 0;
        float spinAngleAfter = -1.0f;
        int scaleAfter = 0;
        changed.AfterTick = [&](long n) {
            if (n == 5) before = Carried::Now();
            if (n == 6) {
                frame = changed.WindowPixels();
                const TSurface s = changed.WindowSurface();
                windowWidth = s.Width();
                windowHeight = s.Height();
            }
        };
        changed.BeforeTick = [&](long n) {
            if (n == 6) {
                atChange = Carried::Now();
                derived = ScreenDerived::Now();
            }
            if (n == 7) {
                spinAngleAfter = spinAngle;
                scaleAfter = scale;
            }
        };
        ASSERT_EQ(RunProgram(changed, QuorvelantisMain), 0);

        EXPECT_EQ(derived.screenWidth, c.toW);
        EXPECT_EQ(derived.screenHeight, c.toH);
        EXPECT_EQ(derived.centerX, c.centerX);
        EXPECT_EQ(derived.centerY, c.centerY);
        EXPECT_EQ(derived.circleReach, c.circleReach);
        EXPECT_EQ(derived.halfDiagonal, c.halfDiagonal);
        EXPECT_EQ(derived.arcReach, c.arcReach);
        EXPECT_EQ(derived.bufferWidth, c.toW);
        EXPECT_EQ(derived.bufferHeight, c.toH);
        EXPECT_EQ(windowWidth, c.toW);
        EXPECT_EQ(windowHeight, c.toH);
        expectSameCarried(atChange, before);
        EXPECT_FALSE(before.visible[3]);
        EXPECT_NE(before.scale, 50);
        EXPECT_EQ(spinAngleAfter, 0.0f);
        EXPECT_EQ(scaleAfter, 210);

        // A program started at the new size with the same zoom, given the same axes, turn and
        // families before its first frame.
        resetProgramStartValues();
        scale = before.scale;
        THeadlessBackend fresh(c.toW, c.toH);
        fresh.QueueTick();
        ScreenDerived started{};
        fresh.BeforeTick = [&](long) {
            started = ScreenDerived::Now();
            before.Restore();
        };
        ASSERT_EQ(RunProgram(fresh, QuorvelantisMain), 0);
        expectSameDerived(derived, started);
        EXPECT_GT(litPixels(fresh.WindowPixels()), 1000);
        EXPECT_EQ(firstDifference(frame, fresh.WindowPixels()), -1);
    }
}

TEST(Shell, AnExceptionInAHandlerIsShownAndTheLoopGoesOn) {
    // Each handler in turn throws once (the timer's on the first frame); the wrapped handler does
    // nothing else that time.
    enum Where { Timer, Key, Mouse, Display };
    struct Case {
        Where where;
        std::function<void()> fail;
        std::string message;
        long framesDrawn; // of the four ticks
    };
    const Case cases[] = {
        {Timer, [] { throw std::runtime_error("frame failed: test"); }, "frame failed: test", 3},
        {Key, [] { throw std::out_of_range("key failed: test"); }, "key failed: test", 4},
        {Mouse, [] { throw std::bad_alloc(); }, std::bad_alloc().what(), 4},
        {Display, [] { throw std::length_error("display change failed: test"); }, "display change failed: test", 4},
        {Key, [] { throw Exception("framework failure: test"); }, "framework failure: test", 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        resetProgramStartValues();
        THeadlessBackend backend(800, 600);
        backend.QueueMouseMove(650, 420);
        backend.QueueTick();
        if (c.where == Key) backend.QueueKey(49);
        if (c.where == Mouse) backend.QueueMouseMove(100, 100);
        if (c.where == Display) backend.QueueScreenSize(800, 600);
        backend.QueueTick(3);
        long drawn = 0;
        backend.AfterTick = [&](long) { ++drawn; };
        backend.BeforeTick = [&](long n) {
            if (n != 1) return;
            // Throws on its first call, then behaves.
            auto once = [fail = c.fail, thrown = false]() mutable {
                if (thrown) return false;
                thrown = true;
                fail();
                return true;
            };
            switch (c.where) {
            case Timer:
                f->tAni->OnTimer = [once, original = f->tAni->OnTimer](TObject* s) mutable {
                    if (!once()) original(s);
                };
                break;
            case Key:
                f->OnKeyDown = [once, original = f->OnKeyDown](TObject* s, WORD& k, TShiftState sh) mutable {
                    if (!once()) original(s, k, sh);
                };
                break;
            case Mouse:
                f->OnMouseMove = [once, original = f->OnMouseMove](TObject* s, TShiftState sh, int x, int y) mutable {
                    if (!once()) original(s, sh, x, y);
                };
                break;
            case Display:
                f->OnDisplayChange = [once, original = f->OnDisplayChange](TObject* s) mutable {
                    if (!once()) original(s);
                };
                break;
            }
        };
        testing::internal::CaptureStderr();
        const int status = RunProgram(backend, QuorvelantisMain);
        const std::string printed = testing::internal::GetCapturedStderr();
        EXPECT_EQ(status, 0);
        EXPECT_EQ(printed, "Quorvelantis: " + c.message + "\n");
        EXPECT_EQ(backend.Messages(), std::vector<std::string>{c.message});
        EXPECT_EQ(drawn, c.framesDrawn);

        // The frames after the failure drew as a run without it draws them.
        resetProgramStartValues();
        THeadlessBackend clean(800, 600);
        clean.QueueMouseMove(650, 420);
        clean.QueueTick(c.framesDrawn);
        ASSERT_EQ(RunProgram(clean, QuorvelantisMain), 0);
        EXPECT_GT(litPixels(clean.WindowPixels()), 1000);
        EXPECT_EQ(firstDifference(backend.WindowPixels(), clean.WindowPixels()), -1);
    }
}

} // namespace

namespace {

// Every axis's float bits, family by family.
std::vector<std::uint32_t> axisBits() {
    std::vector<std::uint32_t> bits;
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < families[i].count; ++j)
            for (float v : {families[i].axes[j].x, families[i].axes[j].y, families[i].axes[j].z}) bits.push_back(bitsOf(v));
    return bits;
}

TEST(Shell, FramesNobodyCanSeeTurnOnButDrawAndSendNothing) {
    struct Run {
        std::vector<std::uint32_t> window, axes;
        long presented = 0;
    };
    // The window is hidden after frame 5 and seen again for frame 26, or never hidden.
    auto run = [](bool hide, std::vector<std::uint32_t>* windowWhileHidden, std::vector<std::uint32_t>* backWhileHidden) {
        resetProgramStartValues();
        THeadlessBackend backend(800, 600);
        backend.QueueMouseMove(530, 260);
        backend.QueueTick(5);
        if (hide) backend.QueueSeen(false);
        backend.QueueTick(20);
        if (hide) backend.QueueSeen(true);
        backend.QueueTick(1);
        Run r;
        backend.BeforeTick = [&](long frame) {
            if (!hide || frame < 6 || frame > 25) return;
            // Frame 6 sees what frame 5 left; every later hidden frame must see the same.
            const std::vector<std::uint32_t> back(backBuffer->Pixels(), backBuffer->Pixels() + 800 * 600);
            if (frame == 6) {
                *windowWhileHidden = backend.WindowPixels();
                *backWhileHidden = back;
            } else {
                EXPECT_EQ(backend.WindowPixels(), *windowWhileHidden) << "frame " << frame << " changed the window";
                EXPECT_EQ(back, *backWhileHidden) << "frame " << frame << " drew on the back buffer";
            }
        };
        backend.AfterTick = [&](long) {
            ++r.presented;
            r.window = backend.WindowPixels();
            r.axes = axisBits();
        };
        EXPECT_EQ(RunProgram(backend, QuorvelantisMain), 0);
        return r;
    };
    std::vector<std::uint32_t> window, back;
    const Run hidden = run(true, &window, &back);
    const Run seen = run(false, nullptr, nullptr);
    EXPECT_EQ(hidden.presented, 6) << "frames 6 to 25 are nobody's to present";
    EXPECT_EQ(seen.presented, 26);
    // The frame shown on return is exactly the one an ever-seen window shows.
    EXPECT_EQ(hidden.axes, seen.axes);
    EXPECT_EQ(hidden.window, seen.window);
    EXPECT_NE(hidden.window, window) << "the picture did not turn while hidden";
}

} // namespace
