#include "geometry/ViewMetrics.h"

#include <cmath>

#include "geometry/Projection.h"
#include "geometry/Vector.h"

const float kappa = 0.55228477f;
int circleReach;
int halfDiagonal;
int arcReach;
float bezierInset;
float bezierHandle;
float circleMinZ;
float arcMinZ;

namespace {

// z of the unit vector along (reach / scale, 0, 2): the axis z at which the centre of a circle's
// image lies `reach` pixels from the screen centre.
float limitFor(int reach) {
    const float q = fl(Extended(reach) / Extended(scale));
    Vector3 v(q, 0.0f, 2.0f);
    normalize(v);
    return v.z;
}

} // namespace

void updateReach() {
    circleReach = centerY;
    halfDiagonal = static_cast<int>(std::sqrt(static_cast<double>(centerX * centerX + centerY * centerY)));
    arcReach = trunc32(Extended(halfDiagonal) * 1.4142135623730951);
    bezierInset = fl(Extended(1.0f - kappa) * halfDiagonal);
    bezierHandle = fl(Extended(halfDiagonal) * kappa);
}

void updateLimits() {
    circleMinZ = limitFor(circleReach);
    arcMinZ = limitFor(arcReach);
}
