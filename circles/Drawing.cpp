#include "circles/Drawing.h"

#include <cmath>

#include "circles/Bezier.h"
#include "geometry/Projection.h"
#include "geometry/ViewMetrics.h"

TBitmap* backBuffer = nullptr;

namespace {

// The ends of a half circle lie within a few screen diagonals of the screen, as its box does.
bool onScreen(int x, int y) { return x >= 0 && x < screenWidth && y >= 0 && y < screenHeight; }

} // namespace

void drawAll() {
    for (int i = 0; i < familyCount; ++i)
        if (families[i].visible) drawFamily(families[i]);
}

void drawFamily(Semej& family) {
    backBuffer->Canvas->Pen = family.pen;
    for (int i = 0; i < family.count; ++i) {
        Vector3& axis = family.axes[i];
        // The circle of -a is that of a; keep every drawn axis in the upper hemisphere for good.
        if (!(axis.z >= 0.0f)) multiplyBy(axis, -1.0f);
        const float z = axis.z;
        if (z > circleMinZ)
            drawFullCircle(axis);
        else if (z > arcMinZ)
            drawArcCircle(axis);
        else
            drawBezierCircle(axis);
    }
}

void drawFullCircle(const Vector3& a) {
    TPoint C = projectCenter(a);
    const Vector3 u = pointOnCircle(a);
    const TPoint P = projectStereo(u);
    const int r = pixelDistance(P, C);
    toScreen(C);
    const int cx = C.X, cy = C.Y;
    backBuffer->Canvas->Ellipse(cx - r, cy - r, cx + r, cy + r);
}

void drawArcCircle(const Vector3& a) {
    TPoint C = projectCenter(a);
    const Vector3 u = pointOnCircle(a);
    // The point of the circle nearest the pole: its image is the image point nearest the centre.
    const Vector3 v = cross(a, u);
    const TPoint P = projectStereo(v);
    const int dx = C.X - P.X;
    const int dy = C.Y - P.Y;
    const int r = static_cast<int>(std::sqrt(static_cast<double>(dx * dx + dy * dy)));
    toScreen(C);
    const int cx = C.X, cy = C.Y;
    // The half left out lies off the screen only where the half drawn ends off it; on a screen
    // wider than about 4:3 the ends may show, and the circle would stop in mid-air: draw it whole.
    if (onScreen(cx + dy, cy - dx) || onScreen(cx - dy, cy + dx)) {
        backBuffer->Canvas->Ellipse(cx - r, cy - r, cx + r, cy + r);
        return;
    }
    // Counter-clockwise on screen from one end of the diameter across (dx, dy) to the other: the
    // half of the circle centred on P.
    backBuffer->Canvas->Arc(cx - r, cy - r, cx + r, cy + r, cx + dy, cy - dx, cx - dy, cy + dx);
}
