// A connection to the X server that breaks. Xlib calls its handlers and then, by default, ends the
// process with several lines of its own; instead both handlers return, Xlib turns every later call on
// that connection into a no-op, and the loop ends the program through the framework like any other
// lost display.
#pragma once

#include <X11/Xlib.h>

// Installs the handlers; before SDL starts, since SDL chains to the handlers it finds. Protocol
// errors are ignored: the usual one is a request still in flight to the window as it is being
// destroyed (SDL wakes its event wait by sending the window an event), and Xlib's own handler would
// exit with status 1 for it.
void CatchX11Loss();
// Only connections whose exit hook was replaced may return from the I/O error handler; anything else
// (SDL's connection in the instant before its window exists) is ended at once, with our own line.
void KeepX11Connection(int slot, Display* display); // slot 0 or 1
// Whether a connection broke.
bool X11Lost();

// Held around SDL calls that wait for an event from the server (a window mapped, unmapped): through
// a dead connection Xlib hands them none, forever, so there the loss ends the process at once.
struct TAwaitingServer {
    TAwaitingServer();
    ~TAwaitingServer();
};
