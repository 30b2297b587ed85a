// Messages, failures among them, shown the way Windows programs show them: a GUI program has no console to print to.
#pragma once

#include <windows.h>

#include <string>

// A modal error box titled "Quorvelantis" holding the message, over `owner` when there is one.
void ShowFailureBox(HWND owner, const std::string& message);

// The same box for a message that tells rather than warns (the answer to --help or --version).
void ShowInformationBox(const std::string& message);
