/*
 * Turns canvas calls into plain values that can be compared, printed or made again on another
 * canvas. The observer methods pack their arguments into a call and pass it to add, which drops
 * it, hands it to OnCall or keeps it. A log that starts after the clear begins recording at a
 * FillRect, and Restart sets it waiting for the next one.
 */
#include "CallLog.h"

#include <cstdio>

bool operator==(const CanvasCall& a, const CanvasCall& b) {
    if (a.kind != b.kind || a.colour != b.colour || a.ints != b.ints || a.points.size() != b.points.size())
        return false;
    for (size_t i = 0; i < a.points.size(); ++i)
        if (a.points[i].X != b.points[i].X || a.points[i].Y != b.points[i].Y) return false;
    return true;
}

std::string TraceLine(const CanvasCall& call) {
    // The call's kind indexes this table, so its order must follow the enum's.
    static const char* const names[] = {"pen", "fillrect", "ellipse", "arc", "polybezier"};
    std::string line = names[call.kind];
    if (call.kind == CanvasCall::Pen) {
        char hex[16];
        std::snprintf(hex, sizeof hex, " %08X", static_cast<unsigned>(call.colour));
        line += hex;
    }
    for (int v : call.ints) line += " " + std::to_string(v);
    for (const TPoint& p : call.points) line += " " + std::to_string(p.X) + " " + std::to_string(p.Y);
    return line;
}

void Replay(TCanvas& canvas, const std::vector<CanvasCall>& calls) {
    TPen pen;
    for (const CanvasCall& c : calls) {
        // Coordinates are read by position: a call built by hand must hold four for a rectangle or
        // an ellipse and eight for an arc.
        const std::vector<int>& v = c.ints;
        switch (c.kind) {
        case CanvasCall::Pen:
            pen.Color = c.colour;
            canvas.Pen = &pen;
            break;
        case CanvasCall::FillRect:
            canvas.FillRect(TRect(v[0], v[1], v[2], v[3]));
            break;
        case CanvasCall::Ellipse:
            canvas.Ellipse(v[0], v[1], v[2], v[3]);
            break;
        case CanvasCall::Arc:
            canvas.Arc(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]);
            break;
        case CanvasCall::PolyBezier:
            // The canvas takes the index of the last point, where the observer was given a count:
            // four recorded points are passed as 3.
            canvas.PolyBezier(c.points.data(), static_cast<int>(c.points.size()) - 1);
            break;
        }
    }
}

void TCallLog::Restart() {
    calls_.clear();
    recording_ = start_ == FromFirstCall;
}

void TCallLog::PenAssigned(const TPen& pen) {
    CanvasCall c;
    c.kind = CanvasCall::Pen;
    c.colour = pen.Color;
    add(std::move(c));
}

void TCallLog::FillRectCalled(const TRect& r) {
    if (!recording_) {
        recording_ = true; // the clear itself is not part of what the frame draws
        return;
    }
    CanvasCall c;
    c.kind = CanvasCall::FillRect;
    c.ints = {r.Left, r.Top, r.Right, r.Bottom};
    add(std::move(c));
}

void TCallLog::EllipseCalled(int x1, int y1, int x2, int y2) {
    CanvasCall c;
    c.kind = CanvasCall::Ellipse;
    c.ints = {x1, y1, x2, y2};
    add(std::move(c));
}

void TCallLog::ArcCalled(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) {
    CanvasCall c;
    c.kind = CanvasCall::Arc;
    c.ints = {x1, y1, x2, y2, x3, y3, x4, y4};
    add(std::move(c));
}

void TCallLog::PolyBezierCalled(const TPoint* points, int count) {
    CanvasCall c;
    c.kind = CanvasCall::PolyBezier;
    if (count > 0) c.points.assign(points, points + count);
    add(std::move(c));
}

void TCallLog::add(CanvasCall call) {
    // Pens and shapes that come before the awaited clear are dropped here.
    if (!recording_) return;
    // With OnCall set, calls_ does not grow, so Calls() shows nothing of what was handed on.
    if (OnCall)
        OnCall(call);
    else
        calls_.push_back(std::move(call));
}
