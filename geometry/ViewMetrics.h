// The measures derived from the screen size and the zoom that decide how each great circle is
// drawn: whole (axis z above circleMinZ), as the half facing the screen centre (above arcMinZ), or
// as a Bezier curve.
#pragma once

// The float nearest 4(sqrt 2 - 1)/3: the handle length of a Bezier quarter circle of radius 1.
extern const float kappa;
extern int circleReach;   // half the screen height
extern int halfDiagonal;  // screen centre to the top-left corner, truncated
extern int arcReach;      // halfDiagonal * sqrt 2, truncated
extern float bezierInset; // (1 - kappa) * halfDiagonal
extern float bezierHandle; // kappa * halfDiagonal
extern float circleMinZ;
extern float arcMinZ;

// From the screen centre; run once.
void updateReach();
// From the reaches and `scale`; run again after every change of `scale`.
void updateLimits();
