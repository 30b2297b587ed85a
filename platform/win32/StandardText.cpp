#include "platform/win32/StandardText.h"

bool WriteStandardHandle(DWORD which, const std::string& text) {
    HANDLE handle = GetStdHandle(which);
    // A handle value left over from nothing (no redirection) is no file: GetFileType says so.
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE || GetFileType(handle) == FILE_TYPE_UNKNOWN) return false;
    DWORD written = 0;
    return WriteFile(handle, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) && written == text.size();
}
