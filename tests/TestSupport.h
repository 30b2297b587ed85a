// Helpers shared by the tests.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "geometry/Projection.h"
#include "geometry/Vector.h"
#include "platform/Graphics.h"

inline std::uint32_t bitsOf(float f) {
    std::uint32_t u;
    std::memcpy(&u, &f, sizeof u);
    return u;
}

inline float floatOf(std::uint32_t u) {
    float f;
    std::memcpy(&f, &u, sizeof f);
    return f;
}

// The program keeps its state in program-wide variables with static start values; tests that run
// the program more than once in a process put those back first.
void resetProgramStartValues();

// Records canvas calls as the replay tool's trace lines.
class CallRecorder : public TCanvasObserver {
public:
    std::vector<std::string> calls;
    void PenAssigned(const TPen& pen) override;
    void FillRectCalled(const TRect& r) override;
    void EllipseCalled(int x1, int y1, int x2, int y2) override;
    void ArcCalled(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) override;
    void PolyBezierCalled(const TPoint* p, int count) override;
};

// Sets up the view for a screen of the given size at the given zoom, as the form's constructor does.
void setView(int width, int height, int zoom);
