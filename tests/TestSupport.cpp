#include "TestSupport.h"

#include <cstdio>

#include "app/Unit1.h"
#include "geometry/ViewMetrics.h"

void resetProgramStartValues() {
    scale = 50;
    spinAngle = 0.0f;
}

void CallRecorder::PenAssigned(const TPen& pen) {
    char b[32];
    std::snprintf(b, sizeof b, "pen %08X", static_cast<unsigned>(pen.Color));
    calls.push_back(b);
}

void CallRecorder::FillRectCalled(const TRect& r) {
    calls.push_back("fillrect " + std::to_string(r.Left) + " " + std::to_string(r.Top) + " " +
                    std::to_string(r.Right) + " " + std::to_string(r.Bottom));
}

void CallRecorder::EllipseCalled(int x1, int y1, int x2, int y2) {
    calls.push_back("ellipse " + std::to_string(x1) + " " + std::to_string(y1) + " " + std::to_string(x2) +
                    " " + std::to_string(y2));
}

void CallRecorder::ArcCalled(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) {
    std::string s = "arc";
    for (int v : {x1, y1, x2, y2, x3, y3, x4, y4}) s += " " + std::to_string(v);
    calls.push_back(s);
}

void CallRecorder::PolyBezierCalled(const TPoint* p, int count) {
    std::string s = "polybezier";
    for (int i = 0; i < count; ++i) s += " " + std::to_string(p[i].X) + " " + std::to_string(p[i].Y);
    calls.push_back(s);
}

void setView(int width, int height, int zoom) {
    centerX = width / 2;
    centerY = height / 2;
    scale = zoom;
    zAxis = Vector3(0.0f, 0.0f, 1.0f);
    updateReach();
    updateLimits();
}
