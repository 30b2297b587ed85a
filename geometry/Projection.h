// Stereographic projection of the unit sphere from (0, 0, -1) onto the plane z = 1, drawn at
// `scale` pixels per unit with the image of (0, 0, 1) at the screen centre; x grows to the right and
// y downward, as window coordinates do.
#pragma once

#include "geometry/Vector.h"
#include "platform/Types.h"

// Pixels per projection unit: the zoom.
extern int scale;
// The screen's width and height in pixels; they follow a change of resolution.
extern int screenWidth, screenHeight;
// Half the screen width and height, truncated.
extern int centerX, centerY;
// The pole that maps to the screen centre; set at start-up, never changed.
extern Vector3 zAxis;

// In place: the central projection from the origin onto the plane z = 2.
void projectToPlane(Vector3& v);
// Centre, in pixels relative to the screen centre, of the image of the great circle of axis a.
TPoint projectCenter(Vector3 a);
// Stereographic image of the sphere point p, in pixels relative to the screen centre.
TPoint projectStereo(Vector3 p);
int pixelDistance(const TPoint& p, const TPoint& q);
// In place: relative to the screen centre -> window coordinates.
void toScreen(TPoint& p);
// A unit point of the great circle of a in the plane z = 0.
Vector3 pointOnCircle(const Vector3& a);
