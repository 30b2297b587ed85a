// Drawing the visible families onto the off-screen frame: each great circle whole, as the half of
// its image that faces the screen centre, or as a Bezier curve, by its axis's z; a half that would
// end on the screen is drawn whole.
#pragma once

#include "circles/Families.h"
#include "platform/Graphics.h"

// The off-screen frame the families are drawn on; owned by the main form.
extern TBitmap* backBuffer;

void drawAll();
void drawFamily(Semej& family);
void drawFullCircle(const Vector3& a);
void drawArcCircle(const Vector3& a);
