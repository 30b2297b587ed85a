// The three ways of drawing a great circle, checked call for call against worked examples.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "CanvasTarget.h"
#include "ReplayInMemory.h"
#include "TestSupport.h"
#include "circles/Bezier.h"
#include "circles/Drawing.h"
#include "circles/Families.h"
#include "geometry/Projection.h"
#include "geometry/ViewMetrics.h"

namespace {

class Drawing : public ::testing::Test {
protected:
    void SetUp() override {
        constructFamilies();
        setView(1024, 768, 50);
        bitmap.SetWidth(1024);
        bitmap.SetHeight(768);
        bitmap.Canvas->SetObserver(&log);
        backBuffer = &bitmap;
    }
    void TearDown() override {
        backBuffer = nullptr;
        destroyFamilies();
        resetProgramStartValues();
    }
    // Draws one axis as the only member of family 0 and returns the calls after the pen.
    std::vector<std::string> drawOne(Vector3 axis, Vector3* stored = nullptr) {
        log.Restart();
        families[0].count = 1;
        families[0].axes[0] = axis;
        drawFamily(families[0]);
        if (stored) *stored = families[0].axes[0];
        const std::vector<std::string> calls = TraceLines(log.Calls());
        return std::vector<std::string>(calls.begin() + 1, calls.end());
    }
    TBitmap bitmap;
    TCallLog log;
};

TEST_F(Drawing, WorkedExamplesOfEachRegime) {
    struct Case {
        int zoom;
        Vector3 axis;
        const char* call;
    };
    const Case cases[] = {
        {50, {0, 0, 1}, "ellipse 412 284 612 484"},
        {50, {0, 0, -1}, "ellipse 412 284 612 484"},
        {50, {0, -0.96f, 0.28f}, "ellipse 156 -314 868 398"},
        {50, {0, -0.99f, 0.14f}, "arc -202 -1037 1226 391 -202 -323 1226 -323"},
        {10, {0.99869186f, 0, 0.05113302f}, "arc 512 -6 1292 774 902 -6 902 774"},
        {50, {1, 0, 0}, "polybezier 512 -256 512 98 512 670 512 1024"},
        {409, {1, 0, 0}, "polybezier 512 -256 512 98 512 670 512 1024"},
        {50, {0, 1, 0}, "polybezier 1152 384 798 384 226 384 -128 384"},
        {50, {0.8f, 0.59f, 0.1f}, "polybezier 1076 6 614 106 276 565 317 1035"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        scale = c.zoom;
        updateLimits();
        EXPECT_EQ(drawOne(c.axis), std::vector<std::string>{c.call});
    }
}

TEST_F(Drawing, BezierIntermediatesAndScratchPoints) {
    Vector3 axis(0.8f, 0.59f, 0.1f);
    drawBezierCircle(axis);
    const int expected[4][2] = {{1076, 6}, {614, 106}, {276, 565}, {317, 1035}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(bezierPts[i].X, expected[i][0]);
        EXPECT_EQ(bezierPts[i].Y, expected[i][1]);
    }
    // Same globals, same axis: the same four points, and the axis is left alone.
    drawBezierCircle(axis);
    ASSERT_EQ(log.Calls().size(), 2u);
    EXPECT_EQ(log.Calls()[0], log.Calls()[1]);
    EXPECT_EQ(bitsOf(axis.x), bitsOf(0.8f));

    TPoint p(100, 0);
    rotatePoint(p, Vector3(0, 1, 0));
    EXPECT_EQ(p.X, 0);
    EXPECT_EQ(p.Y, 100);
}

TEST_F(Drawing, ThresholdBoundariesCompareStrictly) {
    Vector3 stored;
    // z exactly circleMinZ: a half circle (its image to the right of the centre, so that its ends
    // lie above and below the screen); exactly arcMinZ: a Bezier curve.
    EXPECT_EQ(drawOne(Vector3(std::sqrt(1 - circleMinZ * circleMinZ), 0, circleMinZ))[0].substr(0, 3), "arc");
    EXPECT_EQ(drawOne(Vector3(0, -std::sqrt(1 - arcMinZ * arcMinZ), arcMinZ))[0].substr(0, 10), "polybezier");
    // z of 0 or -0 is not negated and is drawn as a straight line through the centre.
    EXPECT_EQ(drawOne(Vector3(1, 0, 0.0f), &stored)[0], "polybezier 512 -256 512 98 512 670 512 1024");
    EXPECT_EQ(bitsOf(stored.x), bitsOf(1.0f));
    EXPECT_EQ(drawOne(Vector3(1, 0, -0.0f), &stored)[0], "polybezier 512 -256 512 98 512 670 512 1024");
    EXPECT_EQ(bitsOf(stored.z), 0x80000000u);
    // A negative z is turned over in the family itself, for good.
    drawOne(Vector3(0.6f, 0, -0.8f), &stored);
    EXPECT_EQ(bitsOf(stored.x), bitsOf(-0.6f));
    EXPECT_EQ(bitsOf(stored.z), bitsOf(0.8f));
}

// A half circle is drawn only where both its ends lie off the screen; an end on it, even on the
// first or last column or row, makes the circle whole in the same box. The centre is moved by hand
// (the limits stay those of 1024 x 768 at zoom 10) to put an end exactly on each edge, and the screen
// is made narrower than the circle so that the other end lies off it.
TEST_F(Drawing, HalfCircleEndingOnTheScreenIsDrawnWhole) {
    scale = 10;
    updateLimits();
    // Image centre 390 px right of the screen centre, radius 390: the ends lie 390 px above and below.
    const Vector3 right(0.99869186f, 0, 0.05113302f);
    // Image centre 390 px below the screen centre: the ends lie 390 px left and right of it.
    const Vector3 below(0, 0.99869186f, 0.05113302f);
    struct Case {
        const char* edge;
        Vector3 axis;
        int centreX, centreY;
        const char* call;
    };
    const Case cases[] = {
        {"first row", right, 200, 390, "ellipse 200 0 980 780"},
        {"above the first row", right, 200, 389, "arc 200 -1 980 779 590 -1 590 779"},
        {"last row", right, 200, 377, "ellipse 200 -13 980 767"},
        {"below the last row", right, 200, 378, "arc 200 -12 980 768 590 -12 590 768"},
        {"first column", below, 390, -6, "ellipse 0 -6 780 774"},
        {"left of the first column", below, 389, -6, "arc -1 -6 779 774 779 384 -1 384"},
        {"last column", below, 309, -6, "ellipse -81 -6 699 774"},
        {"right of the last column", below, 310, -6, "arc -80 -6 700 774 700 384 -80 384"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.edge);
        screenWidth = 700;
        screenHeight = 768;
        centerX = c.centreX;
        centerY = c.centreY;
        EXPECT_EQ(drawOne(c.axis), std::vector<std::string>{c.call});
    }
}

// Over many turning frames, on screens of every shape and at several zooms, no half circle ends on
// the screen, and half circles are still drawn where they end off it.
TEST(HalfCircles, NoneEndsOnTheScreenWhileTurning) {
    const int sizes[][2] = {{1024, 768}, {1920, 1080}, {3440, 1440}, {768, 1024}, {160, 120}};
    // Rows of a drag: the zoom from near its smallest to near its largest.
    const double rows[] = {0.05, 0.1, 0.5, 0.95};
    long arcs = 0;
    for (const auto& size : sizes) {
        const int w = size[0], h = size[1];
        for (double row : rows) {
            SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h) + " row " + std::to_string(row));
            std::ostringstream script;
            script << "screen " << w << " " << h << "\n" << "drag 0 " << int(row * h) << "\n";
            // The pointer off the centre in turn to each side, so the sphere turns about many axes.
            const int offsets[][2] = {{40, 25}, {-30, 35}, {-45, -10}, {15, -40}};
            for (const auto& o : offsets) script << "move " << w / 2 + o[0] << " " << h / 2 + o[1] << "\ntick 100\n";
            ReplayOptions options;
            options.trace = true;
            const ReplayOutput run = RunReplayInMemory(script.str(), options);
            ASSERT_EQ(run.status, 0) << run.error;
            std::istringstream lines(run.printed);
            std::string word;
            long frame = 0, endsOnScreen = 0;
            for (std::string line; std::getline(lines, line);) {
                std::istringstream in(line);
                in >> word;
                if (word == "frame") in >> frame;
                if (word != "arc") continue;
                ++arcs;
                int v[8];
                for (int& x : v) in >> x;
                for (int end = 4; end < 8; end += 2)
                    if (v[end] >= 0 && v[end] < w && v[end + 1] >= 0 && v[end + 1] < h) {
                        if (++endsOnScreen == 1) ADD_FAILURE() << "frame " << frame << ": " << line;
                    }
            }
            EXPECT_EQ(endsOnScreen, 0);
        }
    }
    EXPECT_GT(arcs, 1000);
}

TEST_F(Drawing, PenPerFamilyEmptyAndHiddenFamilies) {
    buildFamilies();
    families[1].count = 0;
    families[3].visible = false;
    log.Restart();
    drawAll();
    const std::vector<std::string> calls = TraceLines(log.Calls());
    std::vector<std::string> pens;
    size_t lime = 0;
    for (const std::string& c : calls) {
        if (c.rfind("pen", 0) == 0) {
            pens.push_back(c);
        } else if (!pens.empty() && pens.back() == "pen 0000FF00") {
            ++lime;
        }
    }
    // The empty family still sets its pen; the hidden one is skipped entirely.
    EXPECT_EQ(pens, (std::vector<std::string>{"pen 00FFFFFF", "pen 00FF0000", "pen 000077FF", "pen 00FFFF00"}));
    EXPECT_EQ(lime, 0u);
    EXPECT_EQ(calls.size(), 4u + 9 + 0 + 15 + 10);
}

TEST_F(Drawing, EveryDrawnAxisEndsInTheUpperHemisphere) {
    buildFamilies();
    drawAll();
    for (int i = 0; i < familyCount; ++i)
        for (int j = 0; j < families[i].count; ++j) EXPECT_GE(families[i].axes[j].z, 0.0f) << i << " " << j;
}

} // namespace
