// The browser's backend: the program on a page's canvas.
#pragma once

#include <memory>

#include "platform/Backend.h"

// Creates the browser backend. Nothing touches the page until Start().
std::unique_ptr<TBackend> MakeWebBackend();
