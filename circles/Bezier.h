// Circles whose image is nearly a straight line across the screen, drawn as one cubic Bezier curve
// through the image point nearest the screen centre, reaching halfDiagonal pixels to either side.
#pragma once

#include "geometry/Vector.h"
#include "platform/Types.h"

// Start, first control point, second control point, end of the last curve drawn.
extern TPoint bezierPts[4];

// In place: turns p by the angle whose cosine and sine are d.x and d.y.
void rotatePoint(TPoint& p, Vector3 d);
// For an axis with 0 <= z <= arcMinZ; the back buffer's canvas already holds the family's pen.
void drawBezierCircle(const Vector3& a);
