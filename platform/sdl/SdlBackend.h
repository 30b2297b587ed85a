// The real backend: one SDL2 window on the desktop.
#pragma once

#include <memory>

#include "platform/Backend.h"

// Creates the SDL2 backend. Nothing touches SDL until Start().
std::unique_ptr<TBackend> MakeSdlBackend();
