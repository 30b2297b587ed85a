// A small Windows helper for the tests under wine, run in the same prefix as the program: it looks at
// the program's windows from the outside, as Windows sees them.
//   wintool window TIMEOUT_MS      waits for the program's window; prints "rect L T R B", "popup 0|1",
//                                  "maximised 0|1", "topmost 0|1" and "dpi-awareness N"
//                                  (0 unaware, 1 system, 2 per monitor; "unknown" without the call)
//   wintool msgbox TIMEOUT_MS      waits for a message box titled "Quorvelantis", prints its text and
//                                  presses its OK button
//   wintool owner TIMEOUT_MS       the same, but prints the box's owner window (0 for none)
//   wintool parent W H MS          makes a window with a W x H client area, as Screen Saver Settings
//                                  makes one for a preview; prints its handle, and after MS ms
//                                  "child CLASS W H" for each window in it, destroys it and
//                                  prints "destroyed"
//   wintool shortcut FILE.lnk      prints the program a shortcut starts
//   wintool syscolor               prints the button face's colour (clBtnFace) as RRGGBB
//   wintool cover MS               covers the primary monitor with a window of its own for MS ms
//   wintool minimize MS            minimises the program's window for MS ms, then restores it
//   wintool endsession             tells the program's window that the user logs off, as Windows
//                                  does: prints its answer to WM_QUERYENDSESSION (1: it may end)
// Exit status 0, or 1 with a line on standard error when what was looked for is not there.
#include <windows.h>
#include <objbase.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <fcntl.h>
#include <io.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <string>

namespace {

std::string Narrow(const std::wstring& s) {
    const int n = WideCharToMultiByte(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(n > 0 ? n : 0), '\0');
    if (n > 0) WideCharToMultiByte(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), &out[0], n, nullptr, nullptr);
    return out;
}

std::wstring Widen(const char* s) {
    const int n = MultiByteToWideChar(CP_UTF8, 0, s, -1, nullptr, 0);
    std::wstring out(static_cast<std::size_t>(n > 0 ? n : 1), L'\0');
    if (n > 0) MultiByteToWideChar(CP_UTF8, 0, s, -1, &out[0], n);
    out.resize(std::wcslen(out.c_str()));
    return out;
}

int Fail(const char* message) {
    std::fprintf(stderr, "wintool: %s\n", message);
    return 1;
}

// The visible top-level window of that class and title, waiting up to timeoutMs for it.
HWND Wait(const wchar_t* windowClass, const wchar_t* title, long timeoutMs) {
    const ULONGLONG end = GetTickCount64() + static_cast<ULONGLONG>(timeoutMs);
    for (;;) {
        HWND w = FindWindowW(windowClass, title);
        if (w && IsWindowVisible(w)) return w;
        if (GetTickCount64() >= end) return nullptr;
        Sleep(50);
    }
}

int Window(long timeoutMs) {
    HWND w = Wait(L"Quorvelantis", L"Quorvelantis", timeoutMs);
    if (!w) return Fail("no window of class Quorvelantis titled Quorvelantis");
    RECT r;
    GetWindowRect(w, &r);
    std::printf("rect %ld %ld %ld %ld\n", r.left, r.top, r.right, r.bottom);
    const LONG style = GetWindowLongW(w, GWL_STYLE);
    std::printf("popup %d\n", (style & WS_POPUP) && !(style & WS_CAPTION) && !(style & WS_THICKFRAME) ? 1 : 0);
    std::printf("maximised %d\n", IsZoomed(w) ? 1 : 0);
    std::printf("topmost %d\n", GetWindowLongW(w, GWL_EXSTYLE) & WS_EX_TOPMOST ? 1 : 0);
    // Looked up by name: the calls came with Windows 10 version 1607.
    using ContextOf = HANDLE(WINAPI*)(HWND);
    using AwarenessOf = int(WINAPI*)(HANDLE);
    HMODULE user32 = GetModuleHandleW(L"user32.dll");
    auto contextOf = reinterpret_cast<ContextOf>(reinterpret_cast<void*>(GetProcAddress(user32, "GetWindowDpiAwarenessContext")));
    auto awarenessOf =
        reinterpret_cast<AwarenessOf>(reinterpret_cast<void*>(GetProcAddress(user32, "GetAwarenessFromDpiAwarenessContext")));
    if (contextOf && awarenessOf)
        std::printf("dpi-awareness %d\n", awarenessOf(contextOf(w)));
    else
        std::printf("dpi-awareness unknown\n");
    return 0;
}

int MessageBoxText(long timeoutMs, bool owner) {
    // The class of dialog boxes, which MessageBox makes.
    HWND box = Wait(L"#32770", L"Quorvelantis", timeoutMs);
    if (!box) return Fail("no message box titled Quorvelantis");
    // MessageBox gives its text the control id 0xFFFF.
    wchar_t text[4096] = L"";
    GetDlgItemTextW(box, 0xFFFF, text, 4096);
    if (owner)
        std::printf("%llu\n", static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(GetWindow(box, GW_OWNER))));
    else
        std::printf("%s\n", Narrow(text).c_str());
    std::fflush(stdout);
    PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    return 0;
}

int SysColor() {
    const COLORREF c = GetSysColor(COLOR_BTNFACE);
    std::printf("%02X%02X%02X\n", GetRValue(c), GetGValue(c), GetBValue(c));
    return 0;
}

// Keeps a window's messages flowing for ms milliseconds.
void PumpFor(long ms) {
    const ULONGLONG end = GetTickCount64() + static_cast<ULONGLONG>(ms);
    MSG msg;
    while (GetTickCount64() < end) {
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
        Sleep(10);
    }
}

// A class of plain windows that only show a stock brush; its name.
const wchar_t* PlainClass(const wchar_t* name, int brush) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(brush));
    wc.lpszClassName = name;
    RegisterClassW(&wc);
    return name;
}

int Cover(long ms) {
    HWND cover = CreateWindowExW(WS_EX_TOPMOST, PlainClass(L"WintoolCover", DKGRAY_BRUSH), L"cover", WS_POPUP, 0, 0,
                                 GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN), nullptr, nullptr,
                                 GetModuleHandleW(nullptr), nullptr);
    if (!cover) return Fail("cannot make the covering window");
    ShowWindow(cover, SW_SHOW);
    UpdateWindow(cover);
    PumpFor(ms);
    DestroyWindow(cover);
    PumpFor(100);
    return 0;
}

BOOL CALLBACK PrintChild(HWND child, LPARAM) {
    wchar_t name[256] = L"";
    GetClassNameW(child, name, 256);
    RECT r{};
    GetClientRect(child, &r);
    std::printf("child %s %ld %ld\n", Narrow(name).c_str(), r.right - r.left, r.bottom - r.top);
    return TRUE;
}

int Parent(int width, int height, long ms) {
    RECT frame{0, 0, width, height};
    AdjustWindowRect(&frame, WS_OVERLAPPEDWINDOW, FALSE);
    HWND parent = CreateWindowW(PlainClass(L"WintoolParent", GRAY_BRUSH), L"Preview", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN,
                                300, 200, frame.right - frame.left, frame.bottom - frame.top, nullptr, nullptr,
                                GetModuleHandleW(nullptr), nullptr);
    if (!parent) return Fail("cannot make the parent window");
    ShowWindow(parent, SW_SHOW);
    std::printf("%llu\n", static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(parent)));
    std::fflush(stdout);
    PumpFor(ms);
    EnumChildWindows(parent, PrintChild, 0);
    DestroyWindow(parent);
    std::printf("destroyed\n");
    std::fflush(stdout);
    return 0;
}

int Minimize(long ms) {
    HWND w = Wait(L"Quorvelantis", L"Quorvelantis", 5000);
    if (!w) return Fail("no window of class Quorvelantis titled Quorvelantis");
    // Asynchronous, as for any other process's window.
    ShowWindowAsync(w, SW_MINIMIZE);
    Sleep(static_cast<DWORD>(ms));
    ShowWindowAsync(w, SW_RESTORE);
    return 0;
}

int EndSession() {
    HWND w = Wait(L"Quorvelantis", L"Quorvelantis", 5000);
    if (!w) return Fail("no window of class Quorvelantis titled Quorvelantis");
    DWORD_PTR answer = 0;
    SendMessageTimeoutW(w, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF, SMTO_NORMAL, 5000, &answer);
    std::printf("%d\n", answer ? 1 : 0);
    std::fflush(stdout);
    SendMessageTimeoutW(w, WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF, SMTO_NORMAL, 5000, nullptr);
    return 0;
}

int Shortcut(const char* path) {
    if (FAILED(CoInitialize(nullptr))) return Fail("COM did not start");
    IShellLinkW* link = nullptr;
    IPersistFile* file = nullptr;
    wchar_t target[MAX_PATH] = L"";
    const bool ok = SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                               reinterpret_cast<void**>(&link))) &&
                    SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file))) &&
                    SUCCEEDED(file->Load(Widen(path).c_str(), STGM_READ)) &&
                    SUCCEEDED(link->GetPath(target, MAX_PATH, nullptr, 0));
    if (file) file->Release();
    if (link) link->Release();
    CoUninitialize();
    if (!ok) return Fail("cannot read the shortcut");
    std::printf("%s\n", Narrow(target).c_str());
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    // Lines end in LF, as the shell scripts reading them expect.
    _setmode(_fileno(stdout), _O_BINARY);
    const std::string command = argc > 1 ? argv[1] : "";
    if (argc == 3 && command == "window") return Window(std::atol(argv[2]));
    if (argc == 3 && command == "msgbox") return MessageBoxText(std::atol(argv[2]), false);
    if (argc == 3 && command == "owner") return MessageBoxText(std::atol(argv[2]), true);
    if (argc == 5 && command == "parent") return Parent(std::atoi(argv[2]), std::atoi(argv[3]), std::atol(argv[4]));
    if (argc == 3 && command == "shortcut") return Shortcut(argv[2]);
    if (argc == 2 && command == "syscolor") return SysColor();
    if (argc == 3 && command == "cover") return Cover(std::atol(argv[2]));
    if (argc == 3 && command == "minimize") return Minimize(std::atol(argv[2]));
    if (argc == 2 && command == "endsession") return EndSession();
    std::fprintf(stderr, "usage: wintool window TIMEOUT_MS | msgbox TIMEOUT_MS | owner TIMEOUT_MS | parent W H MS | "
                         "shortcut FILE.lnk | syscolor | cover MS | minimize MS | endsession\n");
    return 2;
}
