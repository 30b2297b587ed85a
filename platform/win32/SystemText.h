// Text between the program (UTF-8) and Windows (UTF-16), and Windows' own words for its errors.
#pragma once

#include <string>

std::wstring Widen(const std::string& utf8);
std::string Narrow(const std::wstring& utf16);

// Windows' message for an error code (GetLastError), on one line, without its final period:
// "Access is denied".
std::string SystemMessage(unsigned long code);
