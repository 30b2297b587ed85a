/*
 * Writes the program's global view and turn variables directly, giving a test known values to
 * begin from without running the form.
 */
#include "TestSupport.h"

#include "app/Unit1.h"
#include "geometry/Projection.h"
#include "geometry/ViewMetrics.h"

void resetProgramStartValues() {
    scale = 50;
    spinAngle = 0.0f;
}

void setView(int width, int height, int zoom) {
    screenWidth = width;
    screenHeight = height;
    centerX = width / 2;
    centerY = height / 2;
    scale = zoom;
    zAxis = Vector3(0.0f, 0.0f, 1.0f);
    updateReach();
    updateLimits();
}
