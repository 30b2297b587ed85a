/*
 * Answers questions about the X screen over a connection of its own: where the primary monitor
 * lies and how fast it refreshes, whether RandR has reported a change, and whether a window
 * manager is announced. Open comes first; while display_ is null the queries here answer false or
 * 0. Changed drains the notices that Open subscribed to, and a true answer is the cue to call
 * ReadPrimary again.
 */
#include "platform/X11Desktop.h"

#include <X11/Xatom.h>
#include <X11/extensions/Xrandr.h>

TX11Desktop::~TX11Desktop() {
    if (display_) XCloseDisplay(display_);
}

bool TX11Desktop::Open() {
    display_ = XOpenDisplay(nullptr);
    if (!display_) return false;
    int errorBase = 0;
    // Without RandR the connection is closed and nulled again, so the destructor does not close it
    // twice.
    if (!XRRQueryExtension(display_, &eventBase_, &errorBase)) {
        XCloseDisplay(display_);
        display_ = nullptr;
        return false;
    }
    XRRSelectInput(display_, DefaultRootWindow(display_),
                   RRScreenChangeNotifyMask | RRCrtcChangeNotifyMask | RROutputChangeNotifyMask);
    XFlush(display_);
    return true;
}

namespace {

// Pixel clock divided by the pixels of a whole frame, blanking included: 148500000 / (2200 * 1125)
// = 60 Hz. An unknown mode or zero totals give 0.0.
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
    // An output whose connection state is unknown still counts, provided a CRTC drives it.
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

} // namespace

bool TX11Desktop::ReadPrimary(TMonitor& out) const {
    if (!display_) return false;
    const Window root = DefaultRootWindow(display_);
    XRRScreenResources* res = XRRGetScreenResourcesCurrent(display_, root);
    if (!res) return false;
    bool found = false;
    // With no primary set, or one that shows nothing, the first output with a working CRTC stands
    // in.
    if (const RROutput primary = XRRGetOutputPrimary(display_, root)) found = ReadOutput(display_, res, primary, out);
    for (int i = 0; i < res->noutput && !found; ++i) found = ReadOutput(display_, res, res->outputs[i], out);
    XRRFreeScreenResources(res);
    return found;
}

bool TX11Desktop::Changed() {
    bool changed = false;
    // XNextEvent would block on an empty queue, hence XPending; a burst of notices ends as one
    // true.
    while (display_ && XPending(display_)) {
        XEvent ev;
        XNextEvent(display_, &ev);
        if (ev.type == eventBase_ + RRScreenChangeNotify) XRRUpdateConfiguration(&ev);
        if (ev.type == eventBase_ + RRScreenChangeNotify || ev.type == eventBase_ + RRNotify) changed = true;
    }
    return changed;
}

bool TX11Desktop::HasWindowManager() const {
    if (!display_) return false;
    const Atom check = XInternAtom(display_, "_NET_SUPPORTING_WM_CHECK", True);
    if (check == None) return false;
    Atom type;
    int format;
    unsigned long n = 0, after;
    unsigned char* data = nullptr;
    bool present = false;
    // Xlib hands over 32-bit format items as longs, so the data can be read as a Window.
    if (XGetWindowProperty(display_, DefaultRootWindow(display_), check, 0, 1, False, XA_WINDOW, &type, &format, &n,
                           &after, &data) == Success && data && n == 1)
        present = *reinterpret_cast<const Window*>(data) != None;
    if (data) XFree(data);
    return present;
}

int TX11Desktop::ScreenDepth() const { return display_ ? DefaultDepth(display_, DefaultScreen(display_)) : 0; }

unsigned long TX11Desktop::ScreenVisualId() const {
    return display_ ? XVisualIDFromVisual(DefaultVisual(display_, DefaultScreen(display_))) : 0;
}
