// SDL's keys and modifiers as the Windows virtual-key codes and shift states the program's handlers
// speak.
#pragma once

#include <SDL_keyboard.h>

#include "platform/Types.h"

// 0 for a key that has no code here. The main-row digits go by their position, as on Windows, so that
// 1 to 5 give 49 to 53 on any layout (an AZERTY row types symbols unshifted); keypad digits have
// their own codes and never those.
WORD VirtualKeyFromSdl(SDL_Scancode scancode, SDL_Keycode keycode);

// Shift, Alt and Ctrl of SDL's modifier state; either side counts.
TShiftState ModifiersFromSdl(Uint16 mod);
