// The Windows backend: one native window, no SDL.
#pragma once

#include <memory>

#include "platform/Backend.h"

// Creates the Win32 backend. It sets the calling thread's x87 control word for exact results; the
// window appears only with ShowWindow.
std::unique_ptr<TBackend> MakeWin32Backend();
