// The main form on the headless backend: start-up, frames, closing, and steering through the
// form's own handlers, driven as the replay tool drives them.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <algorithm>

#include "Replay.h"
#include "Script.h"
#include "TestSupport.h"
#include "app/Unit1.h"
#include "circles/Drawing.h"
#include "circles/Families.h"
#include "geometry/ViewMetrics.h"
#include "platform/HeadlessBackend.h"

namespace {

// Runs a script through the replay runner and returns what it printed.
std::string replay(const std::string& text, ReplayOptions options = ReplayOptions(), int* status = nullptr) {
    resetProgramStartValues();
    Script script;
    std::string error;
    EXPECT_TRUE(ParseScript(text, script, error)) << error;
    char* buffer = nullptr;
    size_t size = 0;
    std::FILE* out = open_memstream(&buffer, &size);
    const int rc = RunReplay(script, options, out);
    std::fclose(out);
    std::string result(buffer, size);
    std::free(buffer);
    if (status) *status = rc;
    return result;
}

bool isIdentity(const Matrix4& m) {
    for (int i = 0; i < 16; ++i)
        if (m.m[i] != ((i % 5 == 0) ? 1.0f : 0.0f)) return false;
    return true;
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
        EXPECT_EQ(blackBrush->Color, clBlack);
        EXPECT_EQ(blackBrush->Style, bsSolid);
        EXPECT_EQ(clearBrush->Style, bsClear);
        EXPECT_TRUE(f->tAni->Enabled());
        EXPECT_EQ(f->tAni->Interval(), 1u);
        // Before the first frame the window shows the form's colour.
        EXPECT_EQ(backend.WindowPixels()[0], ColorToPixel(clBtnFace));
    };
    const int status = RunProgram(backend, QuorvelantisMain);
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(checkedBeforeTick);
    EXPECT_EQ(backend.ShownSettings().caption, "Quorvelantis");
    EXPECT_EQ(backend.ShownSettings().borderStyle, bsNone);
    EXPECT_EQ(backend.ShownSettings().windowState, wsMaximized);
    EXPECT_NE(backend.ShownSettings().icon, nullptr);
    // The frame was copied to the window: black corners, the equator in orange (drawn over white).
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

class FailingBackend : public THeadlessBackend {
public:
    FailingBackend() : THeadlessBackend(640, 480) {}
    void Start() override { throw Exception("no display: test"); }
};

TEST(Shell, AnExceptionReachingTheEntryPointIsShownAndFails) {
    FailingBackend backend;
    EXPECT_NE(RunProgram(backend, QuorvelantisMain), 0);
    ASSERT_EQ(backend.Messages().size(), 1u);
    EXPECT_EQ(backend.Messages()[0], "no display: test");
    EXPECT_FALSE(backend.WindowShown());
}

TEST(Shell, DisplayLostEndsWithAFailureAndReleasesTheResources) {
    resetProgramStartValues();
    THeadlessBackend backend(640, 480);
    backend.QueueTick(2);
    backend.QueueFatal("the display went away");
    backend.QueueTick(2);
    long frames = 0;
    backend.AfterTick = [&](long) { ++frames; };
    EXPECT_NE(RunProgram(backend, QuorvelantisMain), 0);
    EXPECT_EQ(frames, 2);
    EXPECT_EQ(backBuffer, nullptr);
}

// The axes the replay runner printed, as floats.
std::vector<float> axesOf(const std::string& printed) {
    std::vector<float> values;
    std::istringstream in(printed);
    std::string word;
    int family, index;
    std::string x, y, z;
    while (in >> word >> family >> index >> x >> y >> z)
        for (const std::string& h : {x, y, z}) values.push_back(floatOf(static_cast<std::uint32_t>(std::stoul(h, nullptr, 16))));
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

TEST(Steering, PointerOffsetsSetTheTurn) {
    struct Case {
        const char* script;
        float angle;
        Vector3 axis; // the unit axis the turn is made about
    };
    const Case cases[] = {
        {"move 512 384\n", 0.0f, {0, 0, 0}},
        {"move 600 400\nmove 512 384\n", 0.0f, {0, 0, 0}},
        {"move 513 384\n", static_cast<float>(0.0005), {0, -1, 0}},
        {"move 612 384\n", static_cast<float>(0.05), {0, -1, 0}},
        {"move 512 484\n", static_cast<float>(0.05), {1, 0, 0}},
        // Buttons other than the left steer too.
        {"move 612 384\n", static_cast<float>(0.05), {0, -1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        replay(c.script);
        EXPECT_EQ(bitsOf(spinAngle), bitsOf(c.angle));
        EXPECT_EQ(scale, 50);
        if (c.angle == 0.0f) {
            EXPECT_TRUE(isIdentity(spin));
        } else {
            Vector3 axis = c.axis;
            const Matrix4 expected = rotationAbout(axis, c.angle);
            for (int i = 0; i < 16; ++i) EXPECT_EQ(bitsOf(spin.m[i]), bitsOf(expected.m[i])) << i;
        }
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

} // namespace
