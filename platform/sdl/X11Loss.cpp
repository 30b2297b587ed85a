/*
 * Turns a broken X connection into a flag the program can poll, or into an immediate exit when the
 * connection is unregistered or a wait for the server is under way.
 */
#include "platform/sdl/X11Loss.h"

#include <unistd.h>

#include <csignal>

namespace {

volatile std::sig_atomic_t lost = 0;
volatile std::sig_atomic_t awaiting = 0;
Display* known[2] = {nullptr, nullptr};

void SayLostAndExit() {
    static const char line[] = "Quorvelantis: lost the connection to the display\n";
    const ssize_t ignored = write(STDERR_FILENO, line, sizeof line - 1);
    (void)ignored;
    // Skips static destructors and atexit handlers, which could call Xlib again from inside its
    // own error handler.
    _exit(1);
}

void LoseExit(Display*, void*) {
    lost = 1;
    if (awaiting) SayLostAndExit();
}

int IoError(Display* d) {
    for (Display* k : known)
        if (k == d) {
            // Returning lets Xlib go on to the connection's exit handler, LoseExit, which decides
            // whether the process ends.
            lost = 1;
            return 0;
        }
    SayLostAndExit();
    return 0;
}

int IgnoreError(Display*, XErrorEvent*) { return 0; }

} // namespace

void CatchX11Loss() {
    XSetErrorHandler(IgnoreError);
    XSetIOErrorHandler(IoError);
}

void KeepX11Connection(int slot, Display* d) {
    if (!d) return;
    known[slot] = d;
    XSetIOErrorExitHandler(d, LoseExit, nullptr);
}

bool X11Lost() { return lost != 0; }

TAwaitingServer::TAwaitingServer() { awaiting = 1; }
TAwaitingServer::~TAwaitingServer() { awaiting = 0; }
