// The browser's keys as the Windows virtual-key codes the program's handlers speak.
#pragma once

#include "platform/Types.h"

// From KeyboardEvent.code (the key's place on the keyboard) and KeyboardEvent.key (what it types);
// 0 for a key that has no code here. The main-row digits go by their place, as on Windows, so that
// Digit1 to Digit5 give 49 to 53 on any layout (an AZERTY row types symbols unshifted); the keypad's
// digits have their own codes and never those. Letters go by what the layout types, as on Windows.
WORD VirtualKeyFromWeb(const char* code, const char* key);

// Shift, Alt and Ctrl of a keyboard or pointer event.
TShiftState ModifiersFromWeb(bool shift, bool alt, bool ctrl);
