// Clearing and copying only what changed must give exactly the pixels of clearing and copying
// everything, frame after frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "RandomInput.h"
#include "TestSupport.h"
#include "app/Unit1.h"
#include "circles/Drawing.h"
#include "platform/Graphics.h"
#include "platform/HeadlessBackend.h"

namespace {

std::uint64_t hashPixels(const std::uint32_t* p, std::size_t n) {
    std::uint64_t h = 1469598103934665603ull;
    for (std::size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 1099511628211ull;
    return h;
}

// Every frame of a long random run, as hashes of the window and of the back buffer.
std::vector<std::uint64_t> runFrames(int w, int h, int steps, bool tracking, bool exactWindow = false) {
    resetProgramStartValues();
    THeadlessBackend backend(w, h);
    backend.SetExactWindow(exactWindow);
    TRandomInput::Mix mix;
    mix.moves = 2, mix.drags = 1, mix.keys = 1, mix.ticks = 6;
    TRandomInput input(7 + static_cast<unsigned>(w), w, h, mix);
    for (int i = 0; i < steps; ++i) input.QueueNext(backend);
    std::vector<std::uint64_t> frames;
    // Both the window and the back buffer exist, and neither has been drawn on, by the first tick.
    backend.BeforeTick = [&](long frame) {
        if (frame != 1) return;
        backend.WindowSurface().Tracker()->SetTracking(tracking);
        backBuffer->Surface().Tracker()->SetTracking(tracking);
    };
    backend.AfterTick = [&](long) {
        const auto& window = backend.WindowPixels();
        frames.push_back(hashPixels(window.data(), window.size()));
        const TBitmap* back = backBuffer;
        frames.push_back(hashPixels(back->Pixels(), static_cast<std::size_t>(w) * h));
    };
    EXPECT_EQ(RunProgram(backend, QuorvelantisMain), 0);
    return frames;
}

TEST(Damage, LongRunsDrawEveryFrameAsThePlainPathDoes) {
    // The last: a window on a remote display, whose copies compare and mark single pixels.
    const int sizes[][4] = {{320, 240, 3000, 0}, {1024, 768, 1200, 0}, {203, 517, 1500, 0}, {320, 240, 3000, 1}};
    for (const auto& s : sizes) {
        SCOPED_TRACE(std::to_string(s[0]) + "x" + std::to_string(s[1]) + (s[3] ? ", exact window" : ""));
        const std::vector<std::uint64_t> plain = runFrames(s[0], s[1], s[2], false);
        const std::vector<std::uint64_t> tracked = runFrames(s[0], s[1], s[2], true, s[3] != 0);
        ASSERT_GT(plain.size(), 1000u);
        ASSERT_EQ(tracked.size(), plain.size());
        for (std::size_t i = 0; i < plain.size(); ++i)
            ASSERT_EQ(tracked[i], plain[i]) << (i % 2 ? "back buffer" : "window") << " differs in frame " << i / 2 + 1;
    }
}

// Where asked, the program's picture is sent whole once each time it has come to rest: at start-up
// and each time the pointer comes back to the centre, but not while it turns, not before it has
// rested, and not again while it rests.
TEST(Damage, ARestingPictureIsSentWholeOnceWhereAsked) {
    for (const bool resend : {false, true}) {
        SCOPED_TRACE(resend ? "resending" : "not resending");
        resetProgramStartValues();
        THeadlessBackend backend(320, 240);
        backend.SetResendAtRest(resend);
        // Still from the start, then twice turning for 20 frames and still at the centre for 100.
        backend.QueueTick(100);
        for (int round = 0; round < 2; ++round) {
            backend.QueueMouseMove(40 + 200 * round, 30);
            backend.QueueTick(20);
            backend.QueueMouseMove(160, 120);
            backend.QueueTick(100);
        }
        // Each frame: 'w' sent whole, 'p' sent in part, '.' sent nothing; 'c' the picture changed,
        // '=' it did not.
        std::string frames, changes;
        long sent = backend.Sends();
        std::uint64_t shown = 0;
        backend.AfterTick = [&](long) {
            frames += backend.Sends() == sent ? '.' : backend.LastWhole() ? 'w' : 'p';
            sent = backend.Sends();
            const auto& window = backend.WindowPixels();
            const std::uint64_t now = hashPixels(window.data(), window.size());
            changes += now == shown ? '=' : 'c';
            shown = now;
        };
        EXPECT_EQ(RunProgram(backend, QuorvelantisMain), 0);
        ASSERT_EQ(frames.size(), 340u);
        SCOPED_TRACE(frames);
        SCOPED_TRACE(changes);
        for (const std::size_t still : {0u, 120u, 240u}) {
            if (still > 0) {
                EXPECT_EQ(frames.substr(still - 20, 20).find('w'), std::string::npos) << "whole while turning";
            }
            const std::string rest = frames.substr(still, 100);
            EXPECT_EQ(std::count(rest.begin(), rest.end(), 'w'), resend ? 1 : 0) << "at rest from frame " << still;
            if (!resend) continue;
            // kRestPresents frames after the last change of the picture; one more when the first
            // frame after it still sent other rectangles.
            const std::size_t whole = frames.find('w', still), stopped = changes.find_last_of('c', whole);
            EXPECT_GE(whole - stopped, static_cast<std::size_t>(TPresenter::kRestPresents));
            EXPECT_LE(whole - stopped, static_cast<std::size_t>(TPresenter::kRestPresents) + 1);
        }
    }
}

// The canvas alone, with everything that may spoil what it knows: partial fills, another colour,
// copies at other places or onto another target, other writes onto the target, direct pixel writes.
struct Scene {
    TBitmap source;
    std::vector<std::uint32_t> targetPixels, otherPixels;
    TSurfaceTracker targetTracker, otherTracker;
    TCanvas target, other, intruder;
    TPen pen;
    TBrush solid, clear;

    // tracking: clears and copies skip what they may (false: the plain path, on every surface).
    // exact: the target is a remote window's surface, single-pixel tiles marked only where copies
    // change something.
    // lends: the target lends its pixels to a source of its size copied onto it at (0, 0).
    Scene(int w, int h, int tw, int th, bool tracking, bool exact, bool lends = false)
        : targetPixels(std::size_t(tw) * th, 0), otherPixels(targetPixels) {
        source.SetWidth(w);
        source.SetHeight(h);
        source.Surface().Tracker()->SetTracking(tracking);
        targetTracker.SetTracking(tracking);
        otherTracker.SetTracking(tracking);
        targetTracker.ResetWindow(tw, th, exact);
        targetTracker.SetLends(lends);
        otherTracker.Reset(tw, th);
        target.SetTarget(TSurface{targetPixels.data(), tw, th, tw, &targetTracker});
        other.SetTarget(TSurface{otherPixels.data(), tw, th, tw, &otherTracker});
        intruder.SetTarget(TSurface{targetPixels.data(), tw, th, tw, &targetTracker});
        clear.Style = bsClear;
    }

    void step(int op, std::mt19937& r) {
        TCanvas* c = source.Canvas;
        const int w = source.Width(), h = source.Height();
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
            source.WritablePixels()[r() % (std::size_t(w) * h)] = 0x123456;
            break;
        case 5: { // another writer on the target
            solid.Color = clYellow;
            intruder.Brush = &solid;
            const int tw = target.Target().Width(), th = target.Target().Height();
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

// The pixels a tracker marks as drawn or changed, one flag each.
std::vector<bool> markedPixels(const TSurfaceTracker& t, int w, int h) {
    std::vector<bool> m(std::size_t(w) * h, false);
    t.Drawn().ForEachRun(w, h, &t.Changed(), [&](int x0, int y0, int x1, int y1) {
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) m[std::size_t(y) * w + x] = true;
    });
    return m;
}

// A target that lends its pixels: the source draws its frames in them and copies nothing onto them,
// yet the source's pixels, every whole frame the target holds and what it marks are those of the
// plain path, whatever else draws on the target or the source meanwhile.
TEST(Damage, LentPixelsHoldWhatThePlainPathCopies) {
    // Sizes equal (lent) and a target larger than the source (never lent).
    const int shapes[][4] = {{64, 48, 64, 48}, {17, 5, 17, 5}, {61, 37, 70, 30}};
    for (const auto& s : shapes) {
        SCOPED_TRACE(std::to_string(s[0]) + "x" + std::to_string(s[1]));
        std::mt19937 r1(5), r2(5);
        std::uniform_int_distribution<int> op(0, 9);
        Scene plain(s[0], s[1], s[2], s[3], false, false);
        Scene lent(s[0], s[1], s[2], s[3], true, false, true);
        const std::size_t n = std::size_t(s[0]) * s[1];
        std::vector<std::uint32_t> shown = lent.targetPixels;
        int borrowed = 0;
        for (int i = 0; i < 6000; ++i) {
            const int o = op(r1);
            op(r2);
            plain.step(o, r1);
            lent.step(o, r2);
            borrowed += lent.targetTracker.Lent();
            ASSERT_TRUE(std::equal(lent.source.Pixels(), lent.source.Pixels() + n, plain.source.Pixels()))
                << "step " << i << " op " << o;
            ASSERT_EQ(lent.otherPixels, plain.otherPixels) << "step " << i << " op " << o;
            // A frame in the making (or one taken back half made, by another writer or a write
            // through the source's pixels) is not for sending; the next whole copy puts the target
            // right again.
            if (lent.targetTracker.Composing()) continue;
            ASSERT_EQ(lent.targetPixels, plain.targetPixels) << "step " << i << " op " << o;
            const std::vector<bool> marks = markedPixels(lent.targetTracker, s[2], s[3]);
            for (std::size_t k = 0; k < shown.size(); ++k)
                ASSERT_TRUE(shown[k] == lent.targetPixels[k] || marks[k]) << "step " << i << " op " << o << " pixel " << k;
            lent.targetTracker.Sent();
            shown = lent.targetPixels;
        }
        // The equal sizes drew in the target's pixels most of the time; the larger target never.
        if (s[0] == s[2])
            EXPECT_GT(borrowed, 3000);
        else
            EXPECT_EQ(borrowed, 0);
    }
}

TEST(Damage, CanvasCopiesMatchThePlainPathWhateverHappensBetween) {
    const int shapes[][4] = {{64, 48, 64, 48}, {61, 37, 70, 30}, {17, 5, 17, 5}};
    for (const bool exact : {false, true})
        for (const auto& s : shapes) {
            SCOPED_TRACE(exact ? "exact target" : "tiled target");
            std::mt19937 r1(99), r2(99);
            std::uniform_int_distribution<int> op(0, 9);
            Scene plain(s[0], s[1], s[2], s[3], false, exact);
            Scene tracked(s[0], s[1], s[2], s[3], true, exact);
            for (int i = 0; i < 6000; ++i) {
                const int o = op(r1);
                op(r2);
                const std::vector<std::uint32_t> before = tracked.targetPixels;
                plain.step(o, r1);
                tracked.step(o, r2);
                ASSERT_EQ(tracked.targetPixels, plain.targetPixels) << "step " << i << " op " << o;
                ASSERT_EQ(tracked.otherPixels, plain.otherPixels) << "step " << i << " op " << o;
                // Whatever changed on the target is marked to be sent; then, as a window's present
                // does, it counts as sent.
                const std::vector<bool> marks = markedPixels(tracked.targetTracker, s[2], s[3]);
                for (std::size_t k = 0; k < before.size(); ++k)
                    ASSERT_TRUE(before[k] == tracked.targetPixels[k] || marks[k]) << "step " << i << " op " << o << " pixel " << k;
                tracked.targetTracker.Sent();
            }
        }
}

TEST(Damage, ExactCopiesMarkOnlyThePixelsThatDiffer) {
    const int w = 40, h = 30;
    TBitmap source;
    source.SetWidth(w);
    source.SetHeight(h);
    std::vector<std::uint32_t> window(std::size_t(w) * h, 0);
    TSurfaceTracker tracker;
    tracker.ResetWindow(w, h, true);
    TCanvas canvas;
    canvas.SetTarget(TSurface{window.data(), w, h, w, &tracker});
    TBrush black, clear;
    black.Color = clBlack;
    clear.Style = bsClear;
    TPen pen;
    pen.Color = clWhite;
    auto frame = [&](int x1, int y1, int x2, int y2) {
        TCanvas* c = source.Canvas;
        c->Brush = &black;
        c->FillRect(TRect(0, 0, w, h));
        c->Brush = &clear;
        c->Pen = &pen;
        c->Ellipse(x1, y1, x2, y2);
        canvas.Draw(0, 0, &source);
    };
    auto countMarked = [&] {
        int n = 0;
        tracker.Drawn().ForEachRun(w, h, &tracker.Changed(), [&](int x0, int y0, int x1, int y1) { n += (x1 - x0) * (y1 - y0); });
        tracker.Sent();
        return n;
    };
    frame(5, 5, 25, 20);
    countMarked(); // the first copy brings everything
    // The same picture again, erased and redrawn: nothing differs, nothing is marked.
    frame(5, 5, 25, 20);
    EXPECT_EQ(countMarked(), 0);
    // Moved one pixel to the right: exactly the pixels that differ are marked.
    const std::vector<std::uint32_t> before = window;
    frame(6, 5, 26, 20);
    int differing = 0;
    for (std::size_t i = 0; i < window.size(); ++i) differing += window[i] != before[i];
    ASSERT_GT(differing, 0);
    EXPECT_EQ(countMarked(), differing);
}

} // namespace
