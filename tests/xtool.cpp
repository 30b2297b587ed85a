// A small X11 helper for the real-window tests: finds the program's window, reads its properties,
// closes it as a window manager would, takes screenshots, and compares or counts pixels in PNGs.
//   xtool wait NAME TIMEOUT_MS      print the id of the mapped window titled NAME
//   xtool geometry WINDOW           print "x y width height" in root coordinates
//   xtool props WINDOW              print "icon WxH" and "decorations N" where set
//   xtool close WINDOW              send WM_DELETE_WINDOW
//   xtool intern NAME               create an atom (a window manager would have made it)
//   xtool shot OUT.png              the whole screen
//   xtool diff A.png B.png          print the number of differing pixels (sizes must agree)
//   xtool count PNG RRGGBB          print how many pixels have that colour
//   xtool centroid PNG X0 Y0 X1 Y1  print the mean x and y of non-black pixels within the box
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "platform/Png.h"

namespace {

Display* open() {
    Display* d = XOpenDisplay(nullptr);
    if (!d) {
        std::fprintf(stderr, "xtool: cannot open the display\n");
        std::exit(3);
    }
    return d;
}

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

bool load(const char* path, TImage& image) {
    std::string error;
    if (ReadPng(path, image, &error)) return true;
    std::fprintf(stderr, "xtool: %s\n", error.c_str());
    return false;
}

int usage() {
    std::fprintf(stderr, "usage: xtool wait|geometry|props|close|shot|diff|count|centroid ...\n");
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) return usage();
    const std::string cmd = argv[1];
    if (cmd == "wait" && argc == 4) {
        Display* d = open();
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(std::atoi(argv[3]));
        while (std::chrono::steady_clock::now() < deadline) {
            if (Window w = find(d, DefaultRootWindow(d), argv[2])) {
                std::printf("%lu\n", w);
                return 0;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return 1;
    }
    if (cmd == "geometry" && argc == 3) {
        Display* d = open();
        const Window w = std::strtoul(argv[2], nullptr, 0);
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
        const Window w = std::strtoul(argv[2], nullptr, 0);
        Atom type;
        int format;
        unsigned long n, after;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(d, w, XInternAtom(d, "_NET_WM_ICON", False), 0, 2, False, XA_CARDINAL, &type,
                               &format, &n, &after, &data) == Success && data && n == 2) {
            const long* v = reinterpret_cast<const long*>(data);
            std::printf("icon %ldx%ld\n", v[0], v[1]);
        }
        if (data) XFree(data), data = nullptr;
        const Atom motif = XInternAtom(d, "_MOTIF_WM_HINTS", False);
        if (XGetWindowProperty(d, w, motif, 0, 5, False, motif, &type, &format, &n, &after, &data) == Success &&
            data && n >= 3) {
            const long* v = reinterpret_cast<const long*>(data);
            if (v[0] & 2) std::printf("decorations %ld\n", v[2]);
        }
        if (data) XFree(data);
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
        const Window w = std::strtoul(argv[2], nullptr, 0);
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
    if (cmd == "shot" && argc == 3) {
        Display* d = open();
        const Window root = DefaultRootWindow(d);
        XWindowAttributes a;
        XGetWindowAttributes(d, root, &a);
        XImage* img = XGetImage(d, root, 0, 0, a.width, a.height, AllPlanes, ZPixmap);
        if (!img) return 1;
        std::string pixels(static_cast<size_t>(a.width) * a.height * 4, '\0');
        auto* px = reinterpret_cast<std::uint32_t*>(&pixels[0]);
        for (int y = 0; y < a.height; ++y)
            for (int x = 0; x < a.width; ++x) px[y * a.width + x] = XGetPixel(img, x, y) & 0xFFFFFFu;
        XDestroyImage(img);
        std::string error;
        if (!WritePng(argv[2], px, a.width, a.height, a.width, &error)) {
            std::fprintf(stderr, "xtool: %s\n", error.c_str());
            return 1;
        }
        return 0;
    }
    if (cmd == "diff" && argc == 4) {
        TImage a, b;
        if (!load(argv[2], a) || !load(argv[3], b)) return 1;
        if (a.width != b.width || a.height != b.height) {
            std::printf("size %dx%d against %dx%d\n", a.width, a.height, b.width, b.height);
            return 1;
        }
        long n = 0;
        for (size_t i = 0; i < a.pixels.size(); ++i) n += a.pixels[i] != b.pixels[i];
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
