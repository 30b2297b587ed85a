// The browser's backend: the program on a page's canvas.
#pragma once

#include <memory>

#include "platform/Backend.h"

// Creates the browser backend; as a screen saver, turning by itself. Nothing touches the page until
// Start().
std::unique_ptr<TBackend> MakeWebBackend(bool saver = false);

// Whether the page's address asks for the screen saver: index.html?saver, for kiosks and signs.
bool PageAsksForSaver();
