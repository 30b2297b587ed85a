// SIGINT and SIGTERM ask the window to close. Our own handlers, not SDL's: SDL leaves alone a signal
// that was ignored when the program started, as it is for a job started in the background.
#pragma once

void CatchCloseSignals();
// Whether a close was asked for since the last call.
bool TakeCloseSignalled();
