// The monitor a maximised window covers: the primary one on a desktop, the viewport in a browser, a
// size given by the caller with no display at all.
#pragma once

struct TMonitor {
    int x = 0, y = 0, width = 0, height = 0;
    double refreshHz = 0.0; // 0 when the mode does not say (Xvfb, Windows' default rate)
};
