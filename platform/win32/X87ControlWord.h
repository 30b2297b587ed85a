// The x87 unit's control word. The geometry's results are exact only at 64-bit precision rounding to
// nearest (the long double of mingw-w64), and the control word is per thread: Windows starts each
// process and every thread it makes (CreateThread, thread pools, timer callbacks) at 53-bit
// precision, mingw-w64's start-up code sets 64 bits for the main thread alone, and a DLL loaded
// into the process (a driver, an input method, a hook) may change it behind the program's back.
#pragma once

constexpr unsigned short kX87PrecisionMask = 0x0300, kX87Precision64 = 0x0300;
constexpr unsigned short kX87RoundingMask = 0x0C00, kX87RoundNearest = 0x0000;

// The calling thread's control word.
unsigned short X87ControlWord();
// Whether the calling thread computes at 64-bit precision, rounding to nearest.
bool X87Exact();
// Sets 64-bit precision and rounding to nearest for the calling thread, keeping the exception masks.
// Returns whether it had to change anything.
bool MakeX87Exact();
