#include "circles/Bezier.h"

#include "circles/Drawing.h"
#include "geometry/Extended.h"
#include "geometry/Projection.h"
#include "geometry/ViewMetrics.h"

TPoint bezierPts[4];

// Extended precision throughout, like the rest of the geometry.
void rotatePoint(TPoint& p, Vector3 d) {
    const Extended X = p.X, Y = p.Y;
    p.X = trunc32(X * d.x - Y * d.y);
    p.Y = trunc32(X * d.y + Y * d.x);
}

void drawBezierCircle(const Vector3& a) {
    const int H = halfDiagonal;

    // Direction from the screen centre toward the centre of the circle's image. The pole has none
    // and only comes here on a screen too small to have a half-diagonal (1 x 1), where any direction
    // does; normalising the zero vector would give NaN coordinates.
    Vector3 u(a.x, a.y, 0.0f);
    if (a.x == 0.0f && a.y == 0.0f)
        u = Vector3(1.0f, 0.0f, 0.0f);
    else
        normalize(u);

    // Curvature of the image: 1 / radius in pixels.
    const Extended L = length(u);
    const float k = fl(Extended(a.z) / (Extended(2.0f) * L * scale));

    // Bend: the angle the half-chord H subtends at the image's centre, scaled to handle length.
    const double sine = toDouble(Extended(H) * k);
    const float m = fl(xasin(sine) * bezierHandle * 1.2732395447351627);
    const float n = fl(Extended(m) * 3.0f * 0.25f);
    const float o = fl(Extended(m) - n);

    bezierPts[0] = TPoint(trunc32(n), -H);
    bezierPts[1] = TPoint(trunc32(-Extended(o)), trunc32(-Extended(bezierInset)));
    bezierPts[2] = TPoint(trunc32(-Extended(o)), trunc32(Extended(bezierInset)));
    bezierPts[3] = TPoint(trunc32(n), H);

    // Anchor at the image point nearest the screen centre.
    const Vector3 h = pointOnCircle(a);
    const Vector3 w = cross(a, h);
    const TPoint P = projectStereo(w);

    for (TPoint& p : bezierPts) {
        rotatePoint(p, u);
        toScreen(p);
        p.X = p.X + P.X;
        p.Y = p.Y + P.Y;
    }
    backBuffer->Canvas->PolyBezier(bezierPts, 3);
}
