// Scripts held as text, handed to the script reader as a pipe would hand them, and what the reader
// makes of them.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include "Script.h"

// The text in reads of at most `most` bytes each (a copy of it is kept).
TScriptReader::ReadBytes TextReads(std::string text, std::size_t most = std::size_t(-1));
// The same, each read at most as long as the next value `most` gives.
TScriptReader::ReadBytes TextReads(std::string text, std::function<std::size_t()> most);

// Every command the reader gives, as "KIND A B" lines (KIND the enumerator's number), then
// "error: " and its error, empty when the script ended well. The error alone goes to *error too.
std::string ReadAll(TScriptReader& reader, std::string* error = nullptr);
