/*
 * Turns SIGINT and SIGTERM into a flag for polling; several signals between two polls count as one
 * request to close.
 */
#include "platform/sdl/CloseSignals.h"

#include <csignal>

namespace {

volatile std::sig_atomic_t signalled = 0;

void Signalled(int) { signalled = 1; }

} // namespace

void CatchCloseSignals() {
    struct sigaction sa {};
    sa.sa_handler = Signalled;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
}

bool TakeCloseSignalled() {
    if (!signalled) return false;
    signalled = 0;
    return true;
}
