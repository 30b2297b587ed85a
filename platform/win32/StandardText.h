// Standard output and error for a GUI program, which has them only when whoever started it handed
// it a file or a pipe (a script's redirection); started from the desktop or a prompt it has none.
#pragma once

#include <windows.h>

#include <string>

// Writes the text to STD_OUTPUT_HANDLE or STD_ERROR_HANDLE; false when the program has no such
// handle or the write fails.
bool WriteStandardHandle(DWORD which, const std::string& text);
