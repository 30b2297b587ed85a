// Clearing and copying only what changed must give exactly the pixels of clearing and copying
// everything, frame after frame.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "TestSupport.h"
#include "app/Unit1.h"
#include "circles/Drawing.h"
#include "platform/Graphics.h"
#include "platform/HeadlessBackend.h"

namespace {

// The multiplication after each xor makes the result depend on pixel order as well as on the
// values. Overflow simply wraps, as the type is unsigned. Keeping one number per image lets a run
// of thousands of frames be compared without storing its pixels.
std::uint64_t hashPixels(const std::uint32_t* p, std::size_t n) {
    std::uint64_t h = 1469598103934665603ull;
    for (std::size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 1099511628211ull;
    return h;
}

// Every frame of a long random run, as hashes of the window and of the back buffer.
std::vector<std::uint64_t> runFrames(int w, int h, int steps, bool tracking) {
    // The flag is global, so it is set before the backend and the program exist and holds for the
    // whole run.
    damageTracking = tracking;
    resetProgramStartValues();
    THeadlessBackend backend(w, h);
    // The seed depends on the width alone, so the tracked and the plain run of one size queue
    // exactly the same input.
    std::mt19937 random(7 + w);
    // Pointers reach half a screen past every edge: for a width of 320, x runs from -160 to 480.
    std::uniform_int_distribution<int> x(-w / 2, w + w / 2), y(-h / 2, h + h / 2), what(0, 9);
    for (int i = 0; i < steps; ++i) {
        switch (what(random)) {
        case 0:
        case 1:
            backend.QueueMouseMove(x(random), y(random));
            break;
        case 2:
            backend.QueueMouseMove(x(random), y(random), TShiftState() << ssLeft);
            break;
        case 3:
            backend.QueueKey(static_cast<WORD>(49 + random() % 5));
            break;
        // Values 4 to 9 land here, so six steps in ten are ticks, each of 1 to 4 frames.
        default:
            backend.QueueTick(1 + random() % 4);
        }
    }
    std::vector<std::uint64_t> frames;
    // Each frame adds two hashes, the window's and then the back buffer's, and the caller's
    // messages rely on that order. The back buffer has to be read here, while the program runs,
    // because closing releases it.
    backend.AfterTick = [&](long) {
        const auto& window = backend.WindowPixels();
        frames.push_back(hashPixels(window.data(), window.size()));
        const TBitmap* back = backBuffer;
        frames.push_back(hashPixels(back->Pixels(), static_cast<std::size_t>(w) * h));
    };
    EXPECT_EQ(RunProgram(backend, QuorvelantisMain), 0);
    damageTracking = true;
    return frames;
}

TEST(Damage, LongRunsDrawEveryFrameAsThePlainPathDoes) {
    const int sizes[][3] = {{320, 240, 3000}, {1024, 768, 1200}, {203, 517, 1500}};
    for (const auto& s : sizes) {
        SCOPED_TRACE(std::to_string(s[0]) + "x" + std::to_string(s[1]));
        const std::vector<std::uint64_t> plain = runFrames(s[0], s[1], s[2], false);
        const std::vector<std::uint64_t> tracked = runFrames(s[0], s[1], s[2], true);
        // Guards against a run that passes because it hardly drew anything.
        ASSERT_GT(plain.size(), 1000u);
        ASSERT_EQ(tracked.size(), plain.size());
        // Even entries are the window and odd ones the back buffer: entry 5 is the back buffer of
        // frame 3.
        for (std::size_t i = 0; i < plain.size(); ++i)
            ASSERT_EQ(tracked[i], plain[i]) << (i % 2 ? "back buffer" : "window") << " differs in frame " << i / 2 + 1;
    }
}

// The canvas alone, with everything that may spoil what it knows: partial fills, another colour,
// copies at other places or onto another target, other writes onto the target, direct pixel writes.
struct Scene {
    TBitmap source;
    // The surfaces hold raw pointers into these vectors, so they must keep their size once the
    // constructor has set the targets.
    std::vector<std::uint32_t> targetPixels, otherPixels;
    TSurfaceTracker targetTracker, otherTracker;
    TCanvas target, other, intruder;
    TPen pen;
    TBrush solid, clear;

    Scene(int w, int h, int tw, int th) : targetPixels(std::size_t(tw) * th, 0), otherPixels(targetPixels) {
        source.SetWidth(w);
        source.SetHeight(h);
        targetTracker.Reset(tw, th);
        otherTracker.Reset(tw, th);
        target.SetTarget(TSurface{targetPixels.data(), tw, th, tw, &targetTracker});
        other.SetTarget(TSurface{otherPixels.data(), tw, th, tw, &otherTracker});
        // Has the same pixels and the same tracker as target but is a separate canvas, so its
        // writes change target's surface without passing through target.
        intruder.SetTarget(TSurface{targetPixels.data(), tw, th, tw, &targetTracker});
        clear.Style = bsClear;
    }

    // Both scenes must use up the same random numbers for the same op, or their generators drift
    // apart and the comparison means nothing. No choice here may therefore depend on
    // damageTracking.
    void step(int op, std::mt19937& r) {
        TCanvas* c = source.Canvas;
        const int w = source.Width(), h = source.Height();
        // Gives -n to 2n - 1, for example -64 to 127 for 64, so shapes fall inside, across and
        // wholly outside the bitmap, and corners may come in reverse order. The cast to int comes
        // before the subtraction so that the result can be negative.
        auto coord = [&](int n) { return int(r() % (3 * n)) - n; };
        switch (op) {
        case 0: // the frame's clear, usually in the same colour
            solid.Color = r() % 5 ? clBlack : clNavy;
            c->Brush = &solid;
            c->FillRect(TRect(0, 0, w, h));
            break;
        case 1:
            solid.Color = clRed;
            c->Brush = &solid;
            c->FillRect(TRect(coord(w), coord(h), coord(w), coord(h)));
            break;
        case 2:
            pen.Color = static_cast<TColor>(r() & 0xFFFFFF);
            c->Pen = &pen;
            // One ellipse in four is filled, in whatever colour an earlier step left in the shared
            // brush.
            c->Brush = r() % 4 ? &clear : &solid;
            c->Ellipse(coord(w), coord(h), coord(w), coord(h));
            break;
        case 3: {
            pen.Color = clLime;
            c->Pen = &pen;
            c->Arc(coord(w), coord(h), coord(w), coord(h), coord(w), coord(h), coord(w), coord(h));
            TPoint pts[4];
            for (TPoint& p : pts) p = TPoint(coord(w), coord(h));
            c->PolyBezier(pts, 3);
            break;
        }
        case 4:
            // Changes one pixel through the raw pointer, with no canvas call to announce it.
            source.Pixels()[r() % (std::size_t(w) * h)] = 0x123456;
            break;
        case 5: { // another writer on the target
            solid.Color = clYellow;
            intruder.Brush = &solid;
            const int tw = target.Target().width, th = target.Target().height;
            intruder.FillRect(TRect(coord(tw), coord(th), coord(tw), coord(th)));
            break;
        }
        case 6:
            other.Draw(int(r() % 3) - 1, 0, &source);
            break;
        default:
            target.Draw(r() % 6 ? 0 : 1, 0, &source);
        }
    }
};

TEST(Damage, CanvasCopiesMatchThePlainPathWhateverHappensBetween) {
    // The second target is wider but shorter than its source, so copies are cut off at the bottom
    // and leave columns uncovered. The third, 17 by 5, reaches one pixel past a damage tile of 16
    // by 4 each way.
    const int shapes[][4] = {{64, 48, 64, 48}, {61, 37, 70, 30}, {17, 5, 17, 5}};
    for (const auto& s : shapes) {
        std::mt19937 r1(99), r2(99);
        std::uniform_int_distribution<int> op(0, 9);
        damageTracking = false;
        Scene plain(s[0], s[1], s[2], s[3]);
        damageTracking = true;
        Scene tracked(s[0], s[1], s[2], s[3]);
        for (int i = 0; i < 6000; ++i) {
            const int o = op(r1);
            // The value is thrown away: the draw only keeps r2 level with r1, which has just
            // chosen the op.
            op(r2);
            damageTracking = false;
            plain.step(o, r1);
            damageTracking = true;
            tracked.step(o, r2);
            // Comparing after every step makes a failure name the first step that went wrong. The
            // sources are not compared, so a difference there shows once it is copied.
            ASSERT_EQ(tracked.targetPixels, plain.targetPixels) << "step " << i << " op " << o;
            ASSERT_EQ(tracked.otherPixels, plain.otherPixels) << "step " << i << " op " << o;
        }
    }
}

} // namespace
