// The real backend: one SDL2 window on the desktop.
#pragma once

#include <memory>

#include "platform/Backend.h"

// Where the backend draws: a full-screen window of its own, or, as a screen saver turning by itself,
// an X window another program made (xscreensaver's), at that window's size.
struct TSdlHost {
    bool saver = false;
    unsigned long window = 0; // for a saver: the X window's id; 0 for the root window
};

// Creates the SDL2 backend. Nothing touches SDL until Start().
std::unique_ptr<TBackend> MakeSdlBackend(const TSdlHost& host = TSdlHost());
