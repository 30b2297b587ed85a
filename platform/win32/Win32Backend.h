// The Windows backend: one native window, no SDL.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/Backend.h"

// Where the backend shows the picture: its own window over the primary monitor; as a screen saver
// turning by itself, a topmost window over every monitor with the picture on the primary one; or
// as a saver's preview, turning by itself in a child window filling another window.
struct TWin32Host {
    enum TKind { Window, Saver, Preview };
    TKind kind = Window;
    std::uintptr_t parent = 0; // for Preview: the HWND it shows in
};

// Creates the Win32 backend. It sets the calling thread's x87 control word for exact results; the
// window appears only with ShowWindow.
std::unique_ptr<TBackend> MakeWin32Backend(const TWin32Host& host = TWin32Host());
