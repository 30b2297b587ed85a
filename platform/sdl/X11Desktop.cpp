#include "platform/sdl/X11Desktop.h"

#include <X11/Xatom.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/Xrandr.h>
#include <xcb/xcb.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <vector>

TX11Desktop::~TX11Desktop() {
    if (display_) XCloseDisplay(display_);
}

bool TX11Desktop::Open() {
    // xcb writes a server's refusal straight to standard error, where it would stand beside our own
    // line: catch it in a pipe for the message instead.
    int pipeFds[2] = {-1, -1};
    const int savedStderr = pipe2(pipeFds, O_CLOEXEC | O_NONBLOCK) == 0 ? dup(STDERR_FILENO) : -1;
    if (savedStderr >= 0) dup2(pipeFds[1], STDERR_FILENO);
    xcb_connection_t* probe = xcb_connect(nullptr, nullptr);
    const bool reachable = probe && !xcb_connection_has_error(probe);
    if (probe) xcb_disconnect(probe);
    if (savedStderr >= 0) {
        dup2(savedStderr, STDERR_FILENO);
        close(savedStderr);
        char text[256];
        const ssize_t n = read(pipeFds[0], text, sizeof text - 1);
        refusal_.assign(text, n > 0 ? static_cast<std::size_t>(n) : 0);
        while (!refusal_.empty() && (refusal_.back() == '\n' || refusal_.back() == '\0')) refusal_.pop_back();
    }
    for (int fd : pipeFds)
        if (fd >= 0) close(fd);
    if (!reachable) return false;
    display_ = XOpenDisplay(nullptr);
    if (!display_) return false;
    int errorBase = 0;
    randr_ = XRRQueryExtension(display_, &eventBase_, &errorBase);
    if (!randr_) return true;
    XRRSelectInput(display_, DefaultRootWindow(display_),
                   RRScreenChangeNotifyMask | RRCrtcChangeNotifyMask | RROutputChangeNotifyMask);
    XFlush(display_);
    return true;
}

namespace {

// Whether a server listens on the local socket of display number `n`.
bool LocalServerListens(const std::string& n) {
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    const std::string path = "/tmp/.X11-unix/X" + n;
    std::strncpy(addr.sun_path, path.c_str(), sizeof addr.sun_path - 1);
    bool listens = connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) == 0;
    if (!listens) {
        // Servers also listen in the abstract namespace, where no file shows them.
        std::memset(addr.sun_path, 0, sizeof addr.sun_path);
        std::strncpy(addr.sun_path + 1, path.c_str(), sizeof addr.sun_path - 2);
        listens = connect(fd, reinterpret_cast<const sockaddr*>(&addr),
                          static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + path.size())) == 0;
    }
    close(fd);
    return listens;
}

double RefreshOf(const XRRScreenResources* res, RRMode id) {
    for (int i = 0; i < res->nmode; ++i) {
        const XRRModeInfo& m = res->modes[i];
        if (m.id != id) continue;
        double lines = m.vTotal;
        if (m.modeFlags & RR_DoubleScan) lines *= 2;
        if (m.modeFlags & RR_Interlace) lines /= 2;
        return m.hTotal && lines > 0 ? static_cast<double>(m.dotClock) / (m.hTotal * lines) : 0.0;
    }
    return 0.0;
}

// The CRTC showing `output`, if any.
bool ReadOutput(Display* d, XRRScreenResources* res, RROutput output, TMonitor& out) {
    XRROutputInfo* info = XRRGetOutputInfo(d, res, output);
    if (!info) return false;
    bool found = false;
    if (info->connection != RR_Disconnected && info->crtc) {
        if (XRRCrtcInfo* crtc = XRRGetCrtcInfo(d, res, info->crtc)) {
            if (crtc->mode && crtc->width > 0 && crtc->height > 0) {
                out.x = crtc->x;
                out.y = crtc->y;
                out.width = static_cast<int>(crtc->width);
                out.height = static_cast<int>(crtc->height);
                out.refreshHz = RefreshOf(res, crtc->mode);
                found = true;
            }
            XRRFreeCrtcInfo(crtc);
        }
    }
    XRRFreeOutputInfo(info);
    return found;
}

// The root window's property NAME of TYPE, at most MOST items, as Xlib hands 32-bit items: a long
// each. Empty where the property or its name is missing.
std::vector<unsigned long> RootProperty(Display* d, const char* name, Atom type, long most) {
    std::vector<unsigned long> items;
    const Atom atom = XInternAtom(d, name, True);
    if (atom == None) return items;
    Atom got;
    int format = 0;
    unsigned long n = 0, after;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(d, DefaultRootWindow(d), atom, 0, most, False, type, &got, &format, &n, &after, &data) ==
            Success && data && format == 32)
        items.assign(reinterpret_cast<const unsigned long*>(data), reinterpret_cast<const unsigned long*>(data) + n);
    if (data) XFree(data);
    return items;
}

} // namespace

std::string TX11Desktop::WhyUnreachable(const char* name) const {
    const std::string display = name ? name : "";
    const std::string quoted = "\"" + display + "\"";
    // ":N", ":N.S" and "unix:N" are this machine's sockets; anything else goes over the network.
    std::string rest;
    if (display.rfind(':', 0) == 0) rest = display.substr(1);
    else if (display.rfind("unix:", 0) == 0) rest = display.substr(5);
    else return "cannot connect to the X server at " + quoted;
    const std::string number = rest.substr(0, rest.find('.'));
    if (number.empty() || number.find_first_not_of("0123456789") != std::string::npos)
        return "the display name " + quoted + " is not one X understands";
    if (!LocalServerListens(number)) return "no X server is running at " + quoted;
    return "the X server at " + quoted + " refused the connection" + (refusal_.empty() ? std::string() : ": " + refusal_);
}

bool TX11Desktop::ReadPrimary(TMonitor& out) const {
    if (!display_ || !randr_) return false;
    const Window root = DefaultRootWindow(display_);
    XRRScreenResources* res = XRRGetScreenResourcesCurrent(display_, root);
    if (!res) return false;
    bool found = false;
    if (const RROutput primary = XRRGetOutputPrimary(display_, root)) found = ReadOutput(display_, res, primary, out);
    for (int i = 0; i < res->noutput && !found; ++i) found = ReadOutput(display_, res, res->outputs[i], out);
    XRRFreeScreenResources(res);
    return found;
}

bool TX11Desktop::Changed() {
    bool changed = false;
    while (display_ && XPending(display_)) {
        XEvent ev;
        XNextEvent(display_, &ev);
        if (ev.type == VisibilityNotify) obscured_ = ev.xvisibility.state == VisibilityFullyObscured;
        if (ev.type == DestroyNotify && host_ != None && ev.xdestroywindow.window == host_) hostGone_ = true;
        // A new window manager announces itself on the root before it takes the windows in.
        if (ev.type == PropertyNotify && managed_ != None) {
            const XPropertyEvent& p = ev.xproperty;
            if (p.window == DefaultRootWindow(display_) && p.atom == wmCheck_ && p.state == PropertyNewValue) {
                newManager_ = true;
            } else if (p.window == managed_ && p.atom == wmState_ && p.state == PropertyNewValue && newManager_) {
                newManager_ = false;
                managedAnew_ = true;
            }
        }
        if (!randr_) continue;
        if (ev.type == eventBase_ + RRScreenChangeNotify) XRRUpdateConfiguration(&ev);
        if (ev.type == eventBase_ + RRScreenChangeNotify || ev.type == eventBase_ + RRNotify) changed = true;
    }
    return changed;
}

bool TX11Desktop::HasWindowManager() const {
    if (!display_) return false;
    // The manager selection first: a window manager replaced (mutter --replace) removes the check
    // window's property as it leaves, which may be after its successor set it; the selection has
    // one owner, the one running. The property serves window managers that take no selection.
    const std::string selection = "WM_S" + std::to_string(DefaultScreen(display_));
    if (XGetSelectionOwner(display_, XInternAtom(display_, selection.c_str(), False)) != None) return true;
    const std::vector<unsigned long> check = RootProperty(display_, "_NET_SUPPORTING_WM_CHECK", XA_WINDOW, 1);
    return check.size() == 1 && check[0] != None;
}

namespace {

// Whether the window manager names `atom` among what it supports.
bool Supported(Display* d, Atom atom) {
    const std::vector<unsigned long> atoms = RootProperty(d, "_NET_SUPPORTED", XA_ATOM, 4096);
    return std::find(atoms.begin(), atoms.end(), atom) != atoms.end();
}

// A request to the window manager about `window`, as the desktop's rules send it: to the root.
void AskWindowManager(Display* d, Window window, const char* what, const long (&data)[5]) {
    XEvent ev{};
    ev.xclient.type = ClientMessage;
    ev.xclient.window = window;
    ev.xclient.message_type = XInternAtom(d, what, False);
    ev.xclient.format = 32;
    for (int i = 0; i < 5; ++i) ev.xclient.data.l[i] = data[i];
    XSendEvent(d, DefaultRootWindow(d), False, SubstructureRedirectMask | SubstructureNotifyMask, &ev);
}

// The monitor's index in the server's list (the order window managers number monitors in), or -1.
int MonitorIndex(Display* d, const TMonitor& m) {
    int count = 0;
    XRRMonitorInfo* monitors = XRRGetMonitors(d, DefaultRootWindow(d), True, &count);
    int found = -1;
    for (int i = 0; i < count && found < 0; ++i)
        if (monitors[i].x == m.x && monitors[i].y == m.y && monitors[i].width == m.width && monitors[i].height == m.height)
            found = i;
    if (monitors) XRRFreeMonitors(monitors);
    return found;
}

} // namespace

bool TX11Desktop::IsXwayland() const {
    // Xwayland names no extension of its own before version 23; its outputs are XWAYLAND0, 1, ...
    if (!display_ || !randr_) return false;
    XRRScreenResources* res = XRRGetScreenResourcesCurrent(display_, DefaultRootWindow(display_));
    if (!res) return false;
    bool xwayland = false;
    for (int i = 0; i < res->noutput && !xwayland; ++i)
        if (XRROutputInfo* output = XRRGetOutputInfo(display_, res, res->outputs[i])) {
            xwayland = std::strncmp(output->name, "XWAYLAND", 8) == 0;
            XRRFreeOutputInfo(output);
        }
    XRRFreeScreenResources(res);
    return xwayland;
}

bool TX11Desktop::Covers(Window window, const TMonitor& m) const {
    if (!display_) return false;
    XWindowAttributes a;
    Window child = 0;
    int x = 0, y = 0;
    return XGetWindowAttributes(display_, window, &a) &&
           XTranslateCoordinates(display_, window, DefaultRootWindow(display_), 0, 0, &x, &y, &child) && x == m.x &&
           y == m.y && a.width == m.width && a.height == m.height;
}

void TX11Desktop::FullScreenOn(Window window, const TMonitor& m) const {
    if (!display_) return;
    const int index = randr_ ? MonitorIndex(display_, m) : -1;
    const Atom monitorsAtom = XInternAtom(display_, "_NET_WM_FULLSCREEN_MONITORS", False);
    const long full = static_cast<long>(XInternAtom(display_, "_NET_WM_STATE_FULLSCREEN", False));
    const long off[5] = {0, full, 0, 1, 0}, on[5] = {1, full, 0, 1, 0};
    if (index >= 0 && Supported(display_, monitorsAtom)) {
        const long data[5] = {index, index, index, index, 1};
        AskWindowManager(display_, window, "_NET_WM_FULLSCREEN_MONITORS", data);
        // Full screen again, should the window have lost it on the way (mutter killed while
        // restoring it from an icon, its successor took it in as a plain window); where it is full
        // screen already, this asks for nothing.
        AskWindowManager(display_, window, "_NET_WM_STATE", on);
    } else {
        AskWindowManager(display_, window, "_NET_WM_STATE", off);
        // The monitor's size too: openbox gives full screen on the monitor the window's plain area
        // lies most on (counting its second monitor first), and the window's size before it went
        // full screen, larger than this monitor, lay mostly over another.
        XMoveResizeWindow(display_, window, m.x, m.y, static_cast<unsigned>(m.width), static_cast<unsigned>(m.height));
        AskWindowManager(display_, window, "_NET_WM_STATE", on);
    }
    XFlush(display_);
}

void TX11Desktop::RetellSize(Window window, int sdlWidth, int sdlHeight) const {
    if (!display_) return;
    // Held so that no configure of the window manager's falls between the size read and the events
    // that tell it.
    XGrabServer(display_);
    XWindowAttributes a;
    Window child = None;
    int x = 0, y = 0;
    const bool differs = XGetWindowAttributes(display_, window, &a) &&
                         XTranslateCoordinates(display_, window, a.root, 0, 0, &x, &y, &child) &&
                         (a.width != sdlWidth || a.height != sdlHeight);
    if (differs) {
        XEvent e{};
        e.xconfigure.type = ConfigureNotify;
        e.xconfigure.event = e.xconfigure.window = window;
        // Sent events speak of the root's coordinates.
        e.xconfigure.x = x;
        e.xconfigure.y = y;
        // SDL heeds a size only where it differs from the last configure event it saw, which had the
        // server's: first the size SDL believes, then the server's.
        e.xconfigure.width = sdlWidth;
        e.xconfigure.height = sdlHeight;
        XSendEvent(display_, window, False, StructureNotifyMask, &e);
        e.xconfigure.width = a.width;
        e.xconfigure.height = a.height;
        XSendEvent(display_, window, False, StructureNotifyMask, &e);
    }
    XUngrabServer(display_);
    XFlush(display_);
}

int TX11Desktop::ScreenDepth() const { return display_ ? DefaultDepth(display_, DefaultScreen(display_)) : 0; }

unsigned long TX11Desktop::ScreenVisualId() const {
    return display_ ? XVisualIDFromVisual(DefaultVisual(display_, DefaultScreen(display_))) : 0;
}

void TX11Desktop::SaveFocus() {
    if (!display_) return;
    int revert = 0;
    XGetInputFocus(display_, &focus_, &revert);
}

void TX11Desktop::RestoreFocus() {
    if (!display_) return;
    Window to = focus_;
    XWindowAttributes a;
    // None would leave the keyboard with nobody; a window that went away cannot have it.
    if (to == None || (to != PointerRoot && !XGetWindowAttributes(display_, to, &a))) to = PointerRoot;
    XSetInputFocus(display_, to, RevertToPointerRoot, CurrentTime);
    XSync(display_, False);
}

bool TX11Desktop::PointerIn(Window window, int& x, int& y, unsigned& buttons) const {
    if (!display_) return false;
    Window root = 0, child = 0;
    int rootX = 0, rootY = 0;
    if (!XQueryPointer(display_, window, &root, &child, &rootX, &rootY, &x, &y, &buttons)) return false;
    XWindowAttributes a;
    if (!XGetWindowAttributes(display_, window, &a)) return false;
    return x >= 0 && y >= 0 && x < a.width && y < a.height;
}

void TX11Desktop::WatchVisibility(Window window) {
    if (!display_) return;
    XSelectInput(display_, window, VisibilityChangeMask);
    XFlush(display_);
}

void TX11Desktop::WatchManagers(Window window) {
    if (!display_) return;
    managed_ = window;
    wmCheck_ = XInternAtom(display_, "_NET_SUPPORTING_WM_CHECK", False);
    wmState_ = XInternAtom(display_, "WM_STATE", False);
    XSelectInput(display_, DefaultRootWindow(display_), PropertyChangeMask);
    XSelectInput(display_, window, VisibilityChangeMask | PropertyChangeMask);
    XFlush(display_);
}

bool TX11Desktop::WindowSize(Window window, int& width, int& height) const {
    XWindowAttributes a;
    if (!display_ || !XGetWindowAttributes(display_, window, &a)) return false;
    width = a.width;
    height = a.height;
    return true;
}

void TX11Desktop::WatchHost(Window window) {
    if (!display_) return;
    host_ = window;
    XSelectInput(display_, window, VisibilityChangeMask | StructureNotifyMask);
    XFlush(display_);
}

bool TX11Desktop::SharesMemory() const {
    if (!display_ || !XShmQueryExtension(display_)) return false;
    // Over TCP (ssh's forwarding among them) the server cannot map our memory, whatever it offers.
    sockaddr_storage addr{};
    socklen_t len = sizeof addr;
    return getsockname(ConnectionNumber(display_), reinterpret_cast<sockaddr*>(&addr), &len) == 0 &&
           addr.ss_family == AF_UNIX;
}
