#include "geometry/Projection.h"

#include <cmath>

#include "geometry/Extended.h"

int scale = 50;
int screenWidth, screenHeight;
int centerX, centerY;
Vector3 zAxis;

void projectToPlane(Vector3& v) {
    const float t = fl(Extended(2.0f) / v.z);
    v.x = fl(Extended(t) * v.x);
    v.y = fl(Extended(t) * v.y);
}

TPoint projectCenter(Vector3 a) {
    projectToPlane(a);
    return TPoint(trunc32(Extended(scale) * a.x), trunc32(Extended(scale) * a.y));
}

TPoint projectStereo(Vector3 p) {
    p.z = fl(Extended(p.z) + 1.0f);
    projectToPlane(p);
    return TPoint(trunc32(Extended(scale) * p.x), trunc32(Extended(scale) * p.y));
}

int pixelDistance(const TPoint& p, const TPoint& q) {
    const int dx = p.X - q.X;
    const int dy = p.Y - q.Y;
    const int n = dx * dx + dy * dy;
    return static_cast<int>(std::sqrt(static_cast<double>(n)));
}

void toScreen(TPoint& p) {
    p.X = p.X + centerX;
    p.Y = p.Y + centerY;
}

Vector3 pointOnCircle(const Vector3& a) {
    // An axis with x and y both exactly zero is the pole (up to its length), whose circle is the
    // equator; treating it as the pole avoids normalising the zero vector.
    if (sameVector(a, zAxis) || (a.x == 0.0f && a.y == 0.0f)) return Vector3(0.0f, 1.0f, 0.0f);
    Vector3 u = cross(zAxis, a);
    normalize(u);
    return u;
}
