// A small X11 helper for the real-window tests: finds the program's window, reads its properties,
// closes it as a window manager would, takes screenshots, counts frames, reads the screen saver's
// state, and compares or counts pixels in PNGs.
//   xtool wait NAME TIMEOUT_MS      print the id of the mapped window titled NAME
//   xtool wm TIMEOUT_MS             wait for a window manager to announce itself; print its name
//   xtool owner SELECTION           print the window owning the selection (WM_S0: the window
//                                   manager's); fail if none does
//   xtool geometry WINDOW           print "x y width height" in root coordinates
//   xtool props WINDOW              print "icon WxH" and "decorations N" where set
//   xtool wmstate WINDOW            print the atoms of _NET_WM_STATE, one a line
//   xtool close WINDOW              send WM_DELETE_WINDOW
//   xtool intern NAME               create an atom (a window manager would have made it)
//   xtool flood X Y N               move the pointer N times between (X, Y) and (X + 1, Y), at once
//   xtool saver                     print the screen saver's state: on, off or disabled
//   xtool frames WINDOW MS          print how many frames the window drew in MS milliseconds
//   xtool shot OUT.png [X Y W H]    the whole screen or a part of it, at any depth, as 8-bit RGB
//   xtool wshot OUT.png WINDOW      the window's own pixels (under a compositing manager, what it
//                                   sent, whatever the screen shows)
//   xtool roundtrip                 print how many 8-bit values fail to come back from the screen
//   xtool diff A.png B.png [X0 Y0 X1 Y1]
//                                   print the number of differing pixels (sizes must agree),
//                                   leaving out the box [X0,X1) x [Y0,Y1) when given
//   xtool count PNG RRGGBB          print how many pixels have that colour
//   xtool centroid PNG X0 Y0 X1 Y1  print the mean x and y of non-black pixels within the box
//   xtool spoil WINDOW X Y W H RRGGBB   fill a box of the window with a colour, behind its owner's
//                                   back (as pixels a display lost)
//   xtool host W H [X Y]            make and show a plain W x H window at (X, Y) with no window
//                                   manager's say, print its id, and keep it until killed
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xdamage.h>
#include <X11/extensions/scrnsaver.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "platform/Png.h"

namespace {

using Clock = std::chrono::steady_clock;

Display* open() {
    Display* d = XOpenDisplay(nullptr);
    if (!d) {
        std::fprintf(stderr, "xtool: cannot open the display\n");
        std::exit(3);
    }
    return d;
}

Window windowArg(const char* s) { return std::strtoul(s, nullptr, 0); }

Window find(Display* d, Window w, const std::string& name) {
    char* title = nullptr;
    if (XFetchName(d, w, &title) && title) {
        const bool match = name == title;
        XFree(title);
        XWindowAttributes a;
        if (match && XGetWindowAttributes(d, w, &a) && a.map_state == IsViewable) return w;
    }
    Window root, parent, *children = nullptr;
    unsigned n = 0;
    if (!XQueryTree(d, w, &root, &parent, &children, &n)) return 0;
    Window found = 0;
    for (unsigned i = 0; i < n && !found; ++i) found = find(d, children[i], name);
    if (children) XFree(children);
    return found;
}

// The items of a property as longs (Xlib hands format-32 items over as long); empty if unset.
std::vector<long> property(Display* d, Window w, const char* name, Atom type) {
    Atom actual;
    int format;
    unsigned long n = 0, after;
    unsigned char* data = nullptr;
    std::vector<long> items;
    if (XGetWindowProperty(d, w, XInternAtom(d, name, False), 0, 1024, False, type, &actual, &format, &n, &after,
                           &data) == Success && data && format == 32) {
        const long* v = reinterpret_cast<const long*>(data);
        items.assign(v, v + n);
    }
    if (data) XFree(data);
    return items;
}

bool load(const char* path, TImage& image) {
    std::string error;
    if (ReadPng(path, image, &error)) return true;
    std::fprintf(stderr, "xtool: %s\n", error.c_str());
    return false;
}

// One colour channel of a visual: where its bits are and how many there are.
struct Channel {
    unsigned long mask;
    int shift = 0, bits = 0;
    explicit Channel(unsigned long m) : mask(m) {
        while (m && !(m & 1)) m >>= 1, ++shift;
        while (m & 1) m >>= 1, ++bits;
    }
    // The top 8 bits of a deeper channel: an 8-bit value v the program wrote lands as some value
    // between v << (bits - 8) and that with all lower bits set, whichever way it was widened.
    unsigned to8(unsigned long pixel) const {
        const unsigned long c = (pixel & mask) >> shift;
        if (bits >= 8) return static_cast<unsigned>(c >> (bits - 8));
        return bits ? static_cast<unsigned>(c * 255 / ((1ul << bits) - 1)) : 0;
    }
    unsigned long from(unsigned long c) const { return (c << shift) & mask; }
};

struct Masks {
    Channel r, g, b;
    explicit Masks(const Visual* v) : r(v->red_mask), g(v->green_mask), b(v->blue_mask) {}
    std::uint32_t rgb(unsigned long pixel) const { return r.to8(pixel) << 16 | g.to8(pixel) << 8 | b.to8(pixel); }
};

int shot(const char* out, int x, int y, int w, int h, bool whole, Window from = None) {
    Display* d = open();
    const Window root = from != None ? from : DefaultRootWindow(d);
    XWindowAttributes a;
    if (!XGetWindowAttributes(d, root, &a)) return 1;
    if (whole) x = 0, y = 0, w = a.width, h = a.height;
    if (w <= 0 || h <= 0 || x < 0 || y < 0 || x + w > a.width || y + h > a.height) {
        std::fprintf(stderr, "xtool: %dx%d+%d+%d is not within the %dx%d screen\n", w, h, x, y, a.width, a.height);
        return 1;
    }
    XImage* img = XGetImage(d, root, x, y, w, h, AllPlanes, ZPixmap);
    if (!img) {
        std::fprintf(stderr, "xtool: cannot read the screen\n");
        return 1;
    }
    const Masks masks(DefaultVisual(d, DefaultScreen(d)));
    std::vector<std::uint32_t> px(static_cast<size_t>(w) * h);
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i) px[static_cast<size_t>(j) * w + i] = masks.rgb(XGetPixel(img, i, j));
    XDestroyImage(img);
    std::string error;
    if (!WritePng(out, px.data(), w, h, w, &error)) {
        std::fprintf(stderr, "xtool: %s\n", error.c_str());
        return 1;
    }
    return 0;
}

// Every 8-bit value, widened to the visual's channels in each usual way (shifted, shifted with the
// low bits set, bit-replicated, scaled and rounded), written to the server and read back as shot
// reads the screen: how many come back other than they went in. Red, green and blue carry
// different values, so that swapped masks show too.
int roundtrip() {
    Display* d = open();
    const int screen = DefaultScreen(d);
    const Window root = RootWindow(d, screen);
    Visual* visual = DefaultVisual(d, screen);
    const int depth = DefaultDepth(d, screen);
    const Masks masks(visual);
    auto widen = [](unsigned v, int bits, int way) -> unsigned long {
        if (bits <= 8) return v >> (8 - bits);
        const int extra = bits - 8;
        switch (way) {
        case 0: return static_cast<unsigned long>(v) << extra;
        case 1: return v ? (static_cast<unsigned long>(v) << extra) | ((1ul << extra) - 1) : 0;
        case 2: return (static_cast<unsigned long>(v) << extra) | (v >> (8 - std::min(extra, 8)));
        default: return (static_cast<unsigned long>(v) * ((1ul << bits) - 1) + 127) / 255;
        }
    };
    constexpr int kWays = 4;
    XImage* img = XCreateImage(d, visual, depth, ZPixmap, 0, nullptr, 256, kWays, 32, 0);
    img->data = static_cast<char*>(std::calloc(static_cast<size_t>(img->bytes_per_line) * kWays, 1));
    auto value = [](int v, int c) { return static_cast<unsigned>(c == 0 ? v : c == 1 ? 255 - v : (v * 7) & 255); };
    for (int way = 0; way < kWays; ++way)
        for (int v = 0; v < 256; ++v)
            XPutPixel(img, v, way,
                      masks.r.from(widen(value(v, 0), masks.r.bits, way)) |
                          masks.g.from(widen(value(v, 1), masks.g.bits, way)) |
                          masks.b.from(widen(value(v, 2), masks.b.bits, way)));
    const Pixmap pixmap = XCreatePixmap(d, root, 256, kWays, depth);
    const GC gc = XCreateGC(d, pixmap, 0, nullptr);
    XPutImage(d, pixmap, gc, img, 0, 0, 0, 0, 256, kWays);
    XDestroyImage(img);
    XImage* back = XGetImage(d, pixmap, 0, 0, 256, kWays, AllPlanes, ZPixmap);
    if (!back) {
        std::fprintf(stderr, "xtool: cannot read the test pixmap back\n");
        return 1;
    }
    long wrong = 0;
    for (int way = 0; way < kWays; ++way)
        for (int v = 0; v < 256; ++v)
            wrong += masks.rgb(XGetPixel(back, v, way)) != (value(v, 0) << 16 | value(v, 1) << 8 | value(v, 2));
    XDestroyImage(back);
    std::printf("%ld\n", wrong);
    return 0;
}

// Frames drawn into a window, from its damage: the requests of one frame reach the server
// together, so damage events closer than kSameFrame belong to one frame. Frames at 144 a second
// are 7 ms apart.
int frames(Window w, int ms) {
    constexpr auto kSameFrame = std::chrono::microseconds(3000);
    Display* d = open();
    int eventBase, errorBase;
    if (!XDamageQueryExtension(d, &eventBase, &errorBase)) {
        std::fprintf(stderr, "xtool: the server has no DAMAGE extension\n");
        return 1;
    }
    XDamageCreate(d, w, XDamageReportRawRectangles);
    XSync(d, False);
    // Damage from before the count started is not counted.
    while (XPending(d)) {
        XEvent e;
        XNextEvent(d, &e);
    }
    const auto end = Clock::now() + std::chrono::milliseconds(ms);
    auto last = Clock::time_point::min();
    long count = 0;
    for (;;) {
        while (XPending(d)) {
            XEvent e;
            XNextEvent(d, &e);
            if (e.type != eventBase + XDamageNotify) continue;
            const auto now = Clock::now();
            if (now >= end) break;
            if (last == Clock::time_point::min() || now - last > kSameFrame) ++count;
            last = now;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
        if (left <= 0) break;
        pollfd p{ConnectionNumber(d), POLLIN, 0};
        poll(&p, 1, static_cast<int>(left));
    }
    std::printf("%ld\n", count);
    return 0;
}

int usage() {
    std::fprintf(stderr, "usage: xtool wait|wm|owner|geometry|props|wmstate|close|intern|saver|frames|shot|roundtrip|"
                         "diff|count|centroid|spoil|host ...\n");
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) return usage();
    const std::string cmd = argv[1];
    if (cmd == "wait" && argc == 4) {
        Display* d = open();
        const auto deadline = Clock::now() + std::chrono::milliseconds(std::atoi(argv[3]));
        while (Clock::now() < deadline) {
            if (Window w = find(d, DefaultRootWindow(d), argv[2])) {
                std::printf("%lu\n", w);
                return 0;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return 1;
    }
    if (cmd == "wm" && argc == 3) {
        Display* d = open();
        const auto deadline = Clock::now() + std::chrono::milliseconds(std::atoi(argv[2]));
        const Atom utf8 = XInternAtom(d, "UTF8_STRING", False);
        while (Clock::now() < deadline) {
            // A window manager names a window of its own on the root and on that window itself.
            const auto check = property(d, DefaultRootWindow(d), "_NET_SUPPORTING_WM_CHECK", XA_WINDOW);
            if (!check.empty() && property(d, check[0], "_NET_SUPPORTING_WM_CHECK", XA_WINDOW) == check) {
                Atom type;
                int format;
                unsigned long n, after;
                unsigned char* name = nullptr;
                XGetWindowProperty(d, check[0], XInternAtom(d, "_NET_WM_NAME", False), 0, 256, False, utf8, &type,
                                   &format, &n, &after, &name);
                std::printf("%s\n", name ? reinterpret_cast<char*>(name) : "?");
                if (name) XFree(name);
                return 0;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return 1;
    }
    if (cmd == "spoil" && argc == 8) {
        Display* d = open();
        const Window w = windowArg(argv[2]);
        XGCValues v{};
        v.foreground = std::strtoul(argv[7], nullptr, 16);
        const GC gc = XCreateGC(d, w, GCForeground, &v);
        XFillRectangle(d, w, gc, std::atoi(argv[3]), std::atoi(argv[4]), static_cast<unsigned>(std::atoi(argv[5])),
                       static_cast<unsigned>(std::atoi(argv[6])));
        XFreeGC(d, gc);
        XSync(d, False);
        return 0;
    }
    if (cmd == "host" && (argc == 4 || argc == 6)) {
        Display* d = open();
        XSetWindowAttributes a{};
        a.override_redirect = True;
        a.background_pixel = BlackPixel(d, DefaultScreen(d));
        const Window w = XCreateWindow(d, DefaultRootWindow(d), argc == 6 ? std::atoi(argv[4]) : 0,
                                       argc == 6 ? std::atoi(argv[5]) : 0, std::atoi(argv[2]), std::atoi(argv[3]), 0,
                                       CopyFromParent, InputOutput, CopyFromParent, CWOverrideRedirect | CWBackPixel, &a);
        XStoreName(d, w, "host");
        XMapWindow(d, w);
        XSync(d, False);
        std::printf("0x%lx\n", w);
        std::fflush(stdout);
        // The window lives as long as this connection.
        for (;;) pause();
    }
    if (cmd == "geometry" && argc == 3) {
        Display* d = open();
        const Window w = windowArg(argv[2]);
        XWindowAttributes a;
        if (!XGetWindowAttributes(d, w, &a)) return 1;
        int x = 0, y = 0;
        Window child;
        XTranslateCoordinates(d, w, DefaultRootWindow(d), 0, 0, &x, &y, &child);
        std::printf("%d %d %d %d\n", x, y, a.width, a.height);
        return 0;
    }
    if (cmd == "props" && argc == 3) {
        Display* d = open();
        const Window w = windowArg(argv[2]);
        const auto icon = property(d, w, "_NET_WM_ICON", XA_CARDINAL);
        if (icon.size() >= 2) std::printf("icon %ldx%ld\n", icon[0], icon[1]);
        const auto motif = property(d, w, "_MOTIF_WM_HINTS", XInternAtom(d, "_MOTIF_WM_HINTS", False));
        if (motif.size() >= 3 && (motif[0] & 2)) std::printf("decorations %ld\n", motif[2]);
        return 0;
    }
    if (cmd == "wmstate" && argc == 3) {
        Display* d = open();
        for (long atom : property(d, windowArg(argv[2]), "_NET_WM_STATE", XA_ATOM)) {
            char* name = XGetAtomName(d, static_cast<Atom>(atom));
            std::printf("%s\n", name ? name : "?");
            if (name) XFree(name);
        }
        return 0;
    }
    if (cmd == "owner" && argc == 3) {
        Display* d = open();
        const Window owner = XGetSelectionOwner(d, XInternAtom(d, argv[2], False));
        if (owner == None) return 1;
        std::printf("%lu\n", owner);
        return 0;
    }
    if (cmd == "intern" && argc == 3) {
        Display* d = open();
        XInternAtom(d, argv[2], False);
        XSync(d, False);
        return 0;
    }
    if (cmd == "close" && argc == 3) {
        Display* d = open();
        const Window w = windowArg(argv[2]);
        XEvent e{};
        e.xclient.type = ClientMessage;
        e.xclient.window = w;
        e.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
        e.xclient.format = 32;
        e.xclient.data.l[0] = static_cast<long>(XInternAtom(d, "WM_DELETE_WINDOW", False));
        e.xclient.data.l[1] = CurrentTime;
        XSendEvent(d, w, False, NoEventMask, &e);
        XSync(d, False);
        return 0;
    }
    if (cmd == "flood" && argc == 5) {
        Display* d = open();
        const int x = std::atoi(argv[2]), y = std::atoi(argv[3]);
        const long n = std::atol(argv[4]);
        const Window root = DefaultRootWindow(d);
        // Warps go out as fast as the connection takes them: a backlog of pointer moves that the
        // window receives far faster than any hand could make them.
        for (long i = 0; i < n; ++i) XWarpPointer(d, None, root, 0, 0, 0, 0, x + static_cast<int>(i & 1), y);
        XSync(d, False);
        return 0;
    }
    if (cmd == "saver" && argc == 2) {
        Display* d = open();
        int eventBase, errorBase;
        if (!XScreenSaverQueryExtension(d, &eventBase, &errorBase)) {
            std::fprintf(stderr, "xtool: the server has no MIT-SCREEN-SAVER extension\n");
            return 1;
        }
        XScreenSaverInfo* info = XScreenSaverAllocInfo();
        if (!info || !XScreenSaverQueryInfo(d, DefaultRootWindow(d), info)) return 1;
        std::printf("%s\n", info->state == ScreenSaverOn ? "on" : info->state == ScreenSaverOff ? "off" : "disabled");
        XFree(info);
        return 0;
    }
    if (cmd == "frames" && argc == 4) return frames(windowArg(argv[2]), std::atoi(argv[3]));
    if (cmd == "shot" && (argc == 3 || argc == 7)) {
        if (argc == 3) return shot(argv[2], 0, 0, 0, 0, true);
        return shot(argv[2], std::atoi(argv[3]), std::atoi(argv[4]), std::atoi(argv[5]), std::atoi(argv[6]), false);
    }
    if (cmd == "wshot" && argc == 4) return shot(argv[2], 0, 0, 0, 0, true, windowArg(argv[3]));
    if (cmd == "roundtrip" && argc == 2) return roundtrip();
    if (cmd == "diff" && (argc == 4 || argc == 8)) {
        TImage a, b;
        if (!load(argv[2], a) || !load(argv[3], b)) return 1;
        if (a.width != b.width || a.height != b.height) {
            std::printf("size %dx%d against %dx%d\n", a.width, a.height, b.width, b.height);
            return 1;
        }
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        if (argc == 8) x0 = std::atoi(argv[4]), y0 = std::atoi(argv[5]), x1 = std::atoi(argv[6]), y1 = std::atoi(argv[7]);
        long n = 0;
        for (int y = 0; y < a.height; ++y)
            for (int x = 0; x < a.width; ++x) {
                if (x >= x0 && x < x1 && y >= y0 && y < y1) continue;
                const size_t i = static_cast<size_t>(y) * a.width + x;
                n += a.pixels[i] != b.pixels[i];
            }
        std::printf("%ld\n", n);
        return 0;
    }
    if (cmd == "count" && argc == 4) {
        TImage a;
        if (!load(argv[2], a)) return 1;
        const std::uint32_t c = std::strtoul(argv[3], nullptr, 16);
        long n = 0;
        for (std::uint32_t p : a.pixels) n += p == c;
        std::printf("%ld\n", n);
        return 0;
    }
    if (cmd == "centroid" && argc == 7) {
        TImage a;
        if (!load(argv[2], a)) return 1;
        const int x0 = std::atoi(argv[3]), y0 = std::atoi(argv[4]), x1 = std::atoi(argv[5]), y1 = std::atoi(argv[6]);
        double sx = 0, sy = 0;
        long n = 0;
        for (int y = std::max(y0, 0); y < std::min(y1, a.height); ++y)
            for (int x = std::max(x0, 0); x < std::min(x1, a.width); ++x)
                if (a.pixels[static_cast<size_t>(y) * a.width + x]) sx += x, sy += y, ++n;
        if (!n) return 1;
        std::printf("%.2f %.2f\n", sx / n, sy / n);
        return 0;
    }
    return usage();
}
