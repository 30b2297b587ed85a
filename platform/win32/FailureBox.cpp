#include "platform/win32/FailureBox.h"

#include "platform/win32/SystemText.h"

void ShowFailureBox(HWND owner, const std::string& message) {
    // In front even when the program has no window of its own yet (a failure at start-up), so that
    // it is not lost behind other programs.
    MessageBoxW(owner, Widen(message).c_str(), L"Quorvelantis", MB_OK | MB_ICONERROR | MB_SETFOREGROUND);
}

void ShowInformationBox(const std::string& message) {
    MessageBoxW(nullptr, Widen(message).c_str(), L"Quorvelantis", MB_OK | MB_ICONINFORMATION | MB_SETFOREGROUND);
}
