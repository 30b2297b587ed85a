// The Windows backend: Win32 adapted to TBackend. One window without a border, maximised over the
// primary monitor (the one holding (0, 0)), at the monitor's own pixels (the manifest makes the
// process aware of each monitor's scale); Windows' messages become the framework's events; ticks are
// paced by a high-resolution waitable timer that the message loop waits on; frames go out through a
// DIB section (TDibPresenter). The order of events, following the monitor, refitting and pointer
// moves are the shared layer's (WindowBackend.h); Windows itself gives the window its first pointer
// move.
// It does not do: display-mode switching, more than one window, text input. It leaves the screen
// saver and power saving alone: it neither asks the system to stay awake nor refuses SC_SCREENSAVE.
#include "platform/win32/Win32Backend.h"

#include <windows.h>
#include <dwmapi.h>
#include <timeapi.h>
#include <windowsx.h>

#include "platform/win32/DibPresenter.h"
#include "platform/win32/FailureBox.h"
#include "platform/win32/SystemText.h"
#include "platform/win32/X87ControlWord.h"

#include "platform/WindowBackend.h"

#ifndef CREATE_WAITABLE_TIMER_HIGH_RESOLUTION
#define CREATE_WAITABLE_TIMER_HIGH_RESOLUTION 0x00000002
#endif

namespace {

const wchar_t kWindowClass[] = L"Quorvelantis";

// The primary monitor, in pixels, and its refresh rate.
bool ReadPrimaryMonitor(TMonitor& m) {
    MONITORINFO info{};
    info.cbSize = sizeof info;
    if (!GetMonitorInfoW(MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY), &info)) return false;
    m.x = info.rcMonitor.left;
    m.y = info.rcMonitor.top;
    m.width = info.rcMonitor.right - info.rcMonitor.left;
    m.height = info.rcMonitor.bottom - info.rcMonitor.top;
    DEVMODEW mode{};
    mode.dmSize = sizeof mode;
    // 0 and 1 stand for the hardware's default rate, which Windows does not name.
    m.refreshHz = EnumDisplaySettingsW(nullptr, ENUM_CURRENT_SETTINGS, &mode) && mode.dmDisplayFrequency > 1
                      ? mode.dmDisplayFrequency
                      : 0.0;
    return m.width > 0 && m.height > 0;
}

std::string LastError() { return SystemMessage(GetLastError()); }

// System colours (clBtnFace) are the user's, as Windows paints them.
COLORREF ToColorRef(TColor c) {
    if (c < 0) return GetSysColor(c & 0xFF);
    return static_cast<COLORREF>(c & 0xFFFFFF);
}

// A COLORREF (0x00BBGGRR) as a pixel of the program's buffers (0x00RRGGBB).
std::uint32_t ToPixel(COLORREF c) {
    return (static_cast<std::uint32_t>(GetRValue(c)) << 16) | (static_cast<std::uint32_t>(GetGValue(c)) << 8) | GetBValue(c);
}

// The form's 32 x 32 icon (0xAARRGGBB, straight alpha) as a Windows icon.
HICON MakeIcon(const std::uint32_t* argb) {
    BITMAPV5HEADER header{};
    header.bV5Size = sizeof header;
    header.bV5Width = 32;
    header.bV5Height = -32;
    header.bV5Planes = 1;
    header.bV5BitCount = 32;
    header.bV5Compression = BI_BITFIELDS;
    header.bV5RedMask = 0x00FF0000;
    header.bV5GreenMask = 0x0000FF00;
    header.bV5BlueMask = 0x000000FF;
    header.bV5AlphaMask = 0xFF000000;
    HDC screen = GetDC(nullptr);
    void* bits = nullptr;
    HBITMAP colour = CreateDIBSection(screen, reinterpret_cast<BITMAPINFO*>(&header), DIB_RGB_COLORS, &bits, nullptr, 0);
    ReleaseDC(nullptr, screen);
    if (!colour) return nullptr;
    // Icons take premultiplied alpha.
    auto* out = static_cast<std::uint32_t*>(bits);
    for (int i = 0; i < 32 * 32; ++i) {
        const std::uint32_t p = argb[i], a = p >> 24;
        out[i] = (a << 24) | (((p >> 16 & 0xFF) * a / 255) << 16) | (((p >> 8 & 0xFF) * a / 255) << 8) | ((p & 0xFF) * a / 255);
    }
    HBITMAP mask = CreateBitmap(32, 32, 1, 1, nullptr);
    ICONINFO info{};
    info.fIcon = TRUE;
    info.hbmColor = colour;
    info.hbmMask = mask;
    HICON icon = CreateIconIndirect(&info);
    DeleteObject(colour);
    DeleteObject(mask);
    return icon;
}

class Win32Backend final : public TWindowBackend {
public:
    // Windows decides which moves a window gets, as the program was made for: every one is handed on.
    Win32Backend() : TWindowBackend(TRepeatedMoves::HandedOn) {
        // Not left to the start-up code: set here first, and restored before every event.
        MakeX87Exact();
    }

    ~Win32Backend() override {
        SetPresenter(nullptr);
        if (window_) DestroyWindow(window_);
        if (icon_) DestroyIcon(icon_);
        if (background_) DeleteObject(background_);
        if (timer_) CloseHandle(timer_);
        if (coarseTimer_) timeEndPeriod(1);
        if (registered_) UnregisterClassW(kWindowClass, GetModuleHandleW(nullptr));
    }

    void Start() override {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        // A DC of its own, kept by the presenter for the window's life.
        wc.style = CS_OWNDC;
        wc.lpfnWndProc = WindowProc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
        wc.lpszClassName = kWindowClass;
        if (!RegisterClassExW(&wc)) throw Exception("cannot register the window class: " + LastError());
        registered_ = true;
        TMonitor monitor;
        if (!ReadPrimaryMonitor(monitor)) throw Exception("cannot read the primary monitor's size: " + LastError());
        SetMonitor(monitor);
        // Windows 10 before version 1803 has no high-resolution timers: a plain one then, with the
        // system's timer at 1 ms so that it can keep to the frames' times.
        timer_ = CreateWaitableTimerExW(nullptr, nullptr, CREATE_WAITABLE_TIMER_HIGH_RESOLUTION, TIMER_ALL_ACCESS);
        if (!timer_) {
            coarseTimer_ = timeBeginPeriod(1) == TIMERR_NOERROR;
            timer_ = CreateWaitableTimerW(nullptr, FALSE, nullptr);
        }
        if (!timer_) throw Exception("cannot create a timer: " + LastError());
        LARGE_INTEGER frequency;
        QueryPerformanceFrequency(&frequency);
        counterHz_ = static_cast<std::uint64_t>(frequency.QuadPart);
    }

    bool WindowSeen() override { return window_ && IsWindowVisible(window_) && !IsIconic(window_) && !Covered(); }

    void HideWindow() override {
        if (window_) ::ShowWindow(window_, SW_HIDE);
    }

    void ShowMessage(const std::string& message) override {
        ShowFailureBox(window_ && IsWindowVisible(window_) ? window_ : nullptr, message);
    }

protected:
    void OpenWindow(const TWindowSettings& settings) override {
        const bool maximised = settings.windowState == wsMaximized;
        // Borderless, yet with the system menu and the minimise and maximise boxes, so that Alt+F4,
        // the taskbar and Win+Down work on it as on any window.
        DWORD style = WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
        style |= settings.borderStyle == bsNone ? WS_POPUP : WS_OVERLAPPEDWINDOW;
        // Its restored place and client size are relative to the primary monitor's corner.
        const TMonitor& m = Monitor();
        RECT frame{m.x + settings.left, m.y + settings.top, m.x + settings.left + settings.clientWidth,
                   m.y + settings.top + settings.clientHeight};
        AdjustWindowRectEx(&frame, style, FALSE, WS_EX_APPWINDOW);
        const COLORREF colour = ToColorRef(settings.color);
        background_ = CreateSolidBrush(colour);
        window_ = CreateWindowExW(WS_EX_APPWINDOW, kWindowClass, Widen(settings.caption).c_str(), style, frame.left,
                                  frame.top, frame.right - frame.left, frame.bottom - frame.top, nullptr, nullptr,
                                  GetModuleHandleW(nullptr), this);
        if (!window_) throw Exception("cannot create the window: " + LastError());
        if (settings.icon && (icon_ = MakeIcon(settings.icon))) {
            SendMessageW(window_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon_));
            SendMessageW(window_, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon_));
        }
        SetPresenter(std::make_unique<TDibPresenter>(window_, ToPixel(colour)));
        ::ShowWindow(window_, maximised ? SW_SHOWMAXIMIZED : SW_SHOW);
        SetForegroundWindow(window_);
    }

    void Pump(int waitMs) override {
        MSG msg;
        if (waitMs > 0 && !PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
            // A wait with a timeout would wake on the system's tick (15.6 ms): too coarse for a frame
            // every 16.7 or 10 ms. The timer wakes at the time asked, to a fraction of a millisecond.
            LARGE_INTEGER due;
            due.QuadPart = -10000LL * waitMs; // relative, in units of 100 ns
            if (SetWaitableTimer(timer_, &due, 0, nullptr, nullptr, FALSE))
                MsgWaitForMultipleObjectsEx(1, &timer_, INFINITE, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
            else
                MsgWaitForMultipleObjectsEx(0, nullptr, static_cast<DWORD>(waitMs), QS_ALLINPUT, MWMO_INPUTAVAILABLE);
        }
        // Not translated into characters: the program reads no text, and Alt with a digit would
        // only make Windows beep for a menu the window does not have.
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    }

    bool MonitorsChanged() override {
        // Windows says when the monitors change; wine does not for changes made outside it (xrandr
        // on its X server), so the primary monitor is also read again once a second.
        const std::uint64_t now = Now();
        if (!monitorsChanged_ && now - monitorsRead_ < counterHz_) return false;
        monitorsChanged_ = false;
        monitorsRead_ = now;
        return true;
    }

    bool ReadMonitor(TMonitor& m) override { return ReadPrimaryMonitor(m); }

    // A maximised window covers the primary monitor as it is now (the size comes with WM_SIZE,
    // before the program hears of the change).
    void PlaceWindow(const TMonitor& m) override {
        if (window_ && IsZoomed(window_))
            SetWindowPos(window_, nullptr, m.x, m.y, m.width, m.height, SWP_NOZORDER | SWP_NOACTIVATE);
    }

    void Handing(const TBackendEvent&) override {
        // Every handler's arithmetic (a frame, a turn, a zoom) at 64-bit precision, whatever changed
        // the control word since the last one. Looking costs one instruction.
        MakeX87Exact();
    }

    std::uint64_t Now() override {
        LARGE_INTEGER now;
        QueryPerformanceCounter(&now);
        return static_cast<std::uint64_t>(now.QuadPart);
    }
    std::uint64_t ClockHz() override { return counterHz_; }

private:
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM w, LPARAM l) {
        if (message == WM_NCCREATE) {
            auto* create = reinterpret_cast<CREATESTRUCTW*>(l);
            SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
        }
        auto* self = reinterpret_cast<Win32Backend*>(GetWindowLongPtrW(window, GWLP_USERDATA));
        if (!self) return DefWindowProcW(window, message, w, l);
        return self->Handle(window, message, w, l);
    }

    // The keyboard's modifiers as the framework's shift state.
    static TShiftState KeyModifiers() {
        TShiftState s;
        if (GetKeyState(VK_SHIFT) < 0) s << ssShift;
        if (GetKeyState(VK_CONTROL) < 0) s << ssCtrl;
        if (GetKeyState(VK_MENU) < 0) s << ssAlt;
        return s;
    }

    LRESULT Handle(HWND window, UINT message, WPARAM w, LPARAM l) {
        TBackendEvent e;
        switch (message) {
        case WM_MOUSEMOVE: {
            TPointer p;
            p.x = GET_X_LPARAM(l);
            p.y = GET_Y_LPARAM(l);
            p.buttons = TPointer::Buttons(w & MK_LBUTTON, w & MK_RBUTTON, w & MK_MBUTTON);
            p.modifiers = KeyModifiers();
            MovePointer(p);
            return 0;
        }
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN:
            // The virtual-key code as Windows gives it: 27 for Esc, 49 to 53 for the digits of the
            // main keyboard on every layout, 97 to 105 for the keypad's.
            e.kind = TBackendEvent::KeyDown;
            e.key = static_cast<WORD>(w);
            e.shift = KeyModifiers();
            Push(e);
            // With Alt held, Windows' own handling turns Alt+F4 into a close.
            return message == WM_SYSKEYDOWN ? DefWindowProcW(window, message, w, l) : 0;
        case WM_CLOSE:
            // Alt+F4, the taskbar, the system menu: the form decides, as on a close from the window
            // manager elsewhere; the window goes when the program ends.
            Push(TBackendEvent::CloseRequest);
            return 0;
        case WM_QUERYENDSESSION:
            return TRUE;
        case WM_ENDSESSION:
            // Logging off or shutting down: the form closes as on a close request. The loop takes the
            // request as soon as this returns, well before Windows ends the process.
            if (w) Push(TBackendEvent::CloseRequest);
            return 0;
        case WM_SIZE:
            RequestRefit();
            return 0;
        case WM_ERASEBKGND:
            return 1; // painted whole by WM_PAINT
        case WM_PAINT: {
            // What Windows asks to repaint between two ticks shows the form's colour; the next tick
            // then sends the whole frame over it.
            PAINTSTRUCT paint;
            HDC dc = BeginPaint(window, &paint);
            FillRect(dc, &paint.rcPaint, background_);
            EndPaint(window, &paint);
            if (Presenter()) Presenter()->SendWhole();
            return 0;
        }
        case WM_DISPLAYCHANGE:
            monitorsChanged_ = true;
            return 0;
        case WM_DPICHANGED:
            // The picture is drawn at the monitor's pixels whatever its scale; a restored window takes
            // the place Windows proposes for the new scale.
            if (!IsZoomed(window)) {
                const RECT* r = reinterpret_cast<const RECT*>(l);
                SetWindowPos(window, nullptr, r->left, r->top, r->right - r->left, r->bottom - r->top,
                             SWP_NOZORDER | SWP_NOACTIVATE);
            }
            return 0;
        case WM_GETMINMAXINFO: {
            // Maximised, it covers the whole primary monitor, taskbar included, not its work area.
            auto* info = reinterpret_cast<MINMAXINFO*>(l);
            info->ptMaxPosition = POINT{Monitor().x, Monitor().y};
            info->ptMaxSize = POINT{Monitor().width, Monitor().height};
            return 0;
        }
        default:
            return DefWindowProcW(window, message, w, l);
        }
    }

    // Whether windows above it cover it whole. With the desktop composed (Windows 8 and later) a
    // window's visible region no longer says so: the windows in front of it are taken off its
    // rectangle one by one. Cloaked windows (other virtual desktops) and see-through ones do not
    // cover it.
    bool Covered() const {
        RECT mine;
        if (!GetWindowRect(window_, &mine)) return false;
        HRGN left = CreateRectRgnIndirect(&mine);
        bool covered = false;
        for (HWND w = GetWindow(window_, GW_HWNDPREV); w && !covered; w = GetWindow(w, GW_HWNDPREV)) {
            if (!IsWindowVisible(w) || IsIconic(w)) continue;
            if (GetWindowLongW(w, GWL_EXSTYLE) & (WS_EX_LAYERED | WS_EX_TRANSPARENT)) continue;
            BOOL cloaked = FALSE;
            if (SUCCEEDED(DwmGetWindowAttribute(w, DWMWA_CLOAKED, &cloaked, sizeof cloaked)) && cloaked) continue;
            RECT r;
            if (!GetWindowRect(w, &r)) continue;
            HRGN over = CreateRectRgnIndirect(&r);
            covered = CombineRgn(left, left, over, RGN_DIFF) == NULLREGION;
            DeleteObject(over);
        }
        DeleteObject(left);
        return covered;
    }

    HWND window_ = nullptr;
    HICON icon_ = nullptr;
    HBRUSH background_ = nullptr;
    HANDLE timer_ = nullptr;
    bool coarseTimer_ = false;
    bool registered_ = false;
    std::uint64_t counterHz_ = 1;
    bool monitorsChanged_ = false;
    std::uint64_t monitorsRead_ = 0;
};

} // namespace

std::unique_ptr<TBackend> MakeWin32Backend() { return std::make_unique<Win32Backend>(); }
