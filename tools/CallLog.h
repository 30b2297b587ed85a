// Canvas calls as values: a log that takes them from a canvas as they are made, the line the replay
// tool's trace prints for each, and a replay of them onto another canvas.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/Graphics.h"

struct CanvasCall {
    enum Kind { Pen, FillRect, Ellipse, Arc, PolyBezier };
    Kind kind = Pen;
    TColor colour = 0;          // Pen: the pen's colour
    std::vector<int> ints;      // FillRect: left, top, right, bottom; Ellipse: 4 and Arc: 8 coordinates
    std::vector<TPoint> points; // PolyBezier: every point given
};

bool operator==(const CanvasCall& a, const CanvasCall& b);
inline bool operator!=(const CanvasCall& a, const CanvasCall& b) { return !(a == b); }

// As the replay tool's trace prints it: "pen 00RRGGBB" (the colour's hex), "fillrect L T R B",
// "ellipse X1 Y1 X2 Y2", "arc X1 Y1 ... Y4", "polybezier X Y X Y ...".
std::string TraceLine(const CanvasCall& call);

// Makes the calls on the canvas in order. Pens are assigned as recorded; a FillRect fills with the
// brush the canvas holds, so the caller chooses the clear's brush and then the drawing one.
void Replay(TCanvas& canvas, const std::vector<CanvasCall>& calls);

// Records the calls made on the canvases it observes. A frame's log starts after the frame's clear
// (the first FillRect, not itself recorded) and so holds only what the frame draws.
class TCallLog : public TCanvasObserver {
public:
    enum Start { FromFirstCall, AfterClear };
    explicit TCallLog(Start start = FromFirstCall) : start_(start), recording_(start == FromFirstCall) {}

    // When set, each call is handed here as it is made and not kept, so that a trace of any length
    // runs in fixed memory.
    std::function<void(const CanvasCall&)> OnCall;

    const std::vector<CanvasCall>& Calls() const { return calls_; }
    // Forgets the calls; a log that starts after the clear waits for the next one again.
    void Restart();

    void PenAssigned(const TPen& pen) override;
    void FillRectCalled(const TRect& rect) override;
    void EllipseCalled(int x1, int y1, int x2, int y2) override;
    void ArcCalled(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) override;
    void PolyBezierCalled(const TPoint* points, int count) override;

private:
    void add(CanvasCall call);
    Start start_;
    bool recording_;
    std::vector<CanvasCall> calls_;
};
