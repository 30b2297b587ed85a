// The drawing layer: pens, brushes, a canvas that rasterises into a 32-bit pixel buffer, and the
// off-screen bitmap.
//
// Pixel rules (all coordinates are pixel centres; everything is clipped to the target, however far
// outside the coordinates lie):
// - FillRect fills Left <= x < Right, Top <= y < Bottom with the brush; a clear brush fills nothing.
// - Ellipse outlines, with a 1-pixel pen, the ellipse inscribed in the box from (x1, y1) up to but not
//   including (x2, y2): centre ((x1 + x2 - 1) / 2, (y1 + y2 - 1) / 2) and semi-axes
//   ((|x2 - x1| - 1) / 2, (|y2 - y1| - 1) / 2), in real numbers. The outline is 8-connected and each of
//   its pixels lies within about half a pixel of the ideal curve. An empty box draws nothing. A solid
//   brush fills the inside; a clear brush fills nothing.
// - Arc draws the same outline, counter-clockwise as seen on the screen (y grows downward), from
//   where the ray from the box's centre through (x3, y3) meets it to where the ray through (x4, y4)
//   meets it. Equal start and end directions draw the whole ellipse.
// - PolyBezier draws cubic curves through its points (1 + 3k of them), with no gaps, every pixel
//   within one pixel of the true curve, end points included.
// - Draw copies a bitmap's pixels with its top-left corner at (x, y).
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/Types.h"

class TPen {
public:
    TColor Color = clBlack;
    int Width = 1;
    void Assign(const TPen& source) {
        Color = source.Color;
        Width = source.Width;
    }
};

enum TBrushStyle { bsSolid, bsClear };

class TBrush {
public:
    TColor Color = clWhite;
    TBrushStyle Style = bsSolid;
    void Assign(const TBrush& source) {
        Color = source.Color;
        Style = source.Style;
    }
};

// Which parts of a surface were written: one flag per tile, by default of 16 x 4 pixels (a tile's
// row is one 64-byte cache line). Frames touch a small part of a large screen; tiles let a frame
// clear and copy only that part. A window on a remote display uses tiles of one pixel, so that what
// is sent to it hugs what changed.
class TDamage {
public:
    static constexpr int kShiftX = 4, kShiftY = 2;

    // Tiles of (1 << shiftX) x (1 << shiftY) pixels.
    void Reset(int width, int height, int shiftX = kShiftX, int shiftY = kShiftY);
    void Clear();
    void MarkAll();
    void MarkPixel(int x, int y) { flags_[static_cast<std::size_t>(y >> shiftY_) * cols_ + (x >> shiftX_)] = 1; }
    // Pixels x0..x1 (inclusive) of row y, all inside the surface.
    void MarkSpan(int y, int x0, int x1);
    // Pixels x0..x1 of rows y0..y1 (inclusive), all inside the surface.
    void MarkRect(int x0, int y0, int x1, int y1);
    void Merge(const TDamage& other);

    // Calls f(x0, y0, x1, y1) (pixels, half-open, clipped to width x height) for each run of
    // marked tiles in a tile row, with `also` (when given) counted as marked too.
    template <class F>
    void ForEachRun(int width, int height, const TDamage* also, F f) const {
        for (int r = 0; r < rows_; ++r) {
            const std::uint8_t* a = flags_.data() + static_cast<std::size_t>(r) * cols_;
            const std::uint8_t* b = also ? also->flags_.data() + static_cast<std::size_t>(r) * cols_ : nullptr;
            int c = 0;
            while (c < cols_) {
                // Most tiles are untouched: skip them eight at a time.
                while (c + 8 <= cols_ && !Word(a + c) && !(b && Word(b + c))) c += 8;
                while (c < cols_ && !(a[c] | (b ? b[c] : 0))) ++c;
                if (c == cols_) break;
                const int start = c;
                while (c < cols_ && (a[c] | (b ? b[c] : 0))) ++c;
                const int x1 = c << shiftX_ < width ? c << shiftX_ : width;
                const int y1 = (r + 1) << shiftY_ < height ? (r + 1) << shiftY_ : height;
                f(start << shiftX_, r << shiftY_, x1, y1);
            }
        }
    }

private:
    static std::uint64_t Word(const std::uint8_t* p) {
        std::uint64_t w;
        std::memcpy(&w, p, sizeof w);
        return w;
    }
    int shiftX_ = kShiftX, shiftY_ = kShiftY;
    int cols_ = 0, rows_ = 0;
    std::vector<std::uint8_t> flags_;
};

// What is known about a surface's pixels, so that clearing and copying can skip what did not
// change: the tiles drawn on since the whole surface was last filled with `background`, and the
// tiles changed since its pixels were last copied out.
struct TSurfaceTracker {
    TDamage drawn;
    TDamage changed;
    bool backgroundKnown = false;
    std::uint32_t background = 0;
    // Counts the canvas calls that wrote (or may have written) to the surface.
    unsigned long writes = 0;
    // Copies onto the surface compare before they write, and mark only the pixels that differ: for
    // a window whose every sent pixel crosses a connection. It costs reading what is there.
    bool exact = false;
    // After what was marked has been sent on: nothing is marked any more, and so nothing is known of
    // what was drawn since the last fill.
    void Sent() {
        drawn.Clear();
        changed.Clear();
        backgroundKnown = false;
    }
    // For a window whose pixels were just replaced: no copy made before may count as still there.
    // An exact one (a remote display's) keeps single-pixel tiles, marked only where copies change
    // something.
    void ResetWindow(int width, int height, bool exactCopies) {
        if (exactCopies)
            Reset(width, height, 0, 0);
        else
            Reset(width, height);
        exact = exactCopies;
        ++writes;
    }
    void Reset(int width, int height, int shiftX = TDamage::kShiftX, int shiftY = TDamage::kShiftY) {
        drawn.Reset(width, height, shiftX, shiftY);
        changed.Reset(width, height, shiftX, shiftY);
        changed.MarkAll();
        backgroundKnown = false;
    }
};

// A view of 32-bit 0x00RRGGBB pixels; stride is in pixels. A tracker, when given, is kept up to
// date by every canvas call that writes; every canvas on the same pixels must share it.
struct TSurface {
    std::uint32_t* pixels = nullptr;
    int width = 0;
    int height = 0;
    int stride = 0;
    TSurfaceTracker* tracker = nullptr;
};

// Whether clears and copies may skip unchanged tiles. Off, every clear fills the whole surface and
// every copy copies all of it: the plain path the tracked one must match pixel for pixel.
extern bool damageTracking;

// While set, canvas calls are seen by observers but draw and copy nothing: frames of a window that
// nobody can see still run (the picture keeps turning) without costing their pixels. Pixels and
// their bookkeeping stay as the last drawn frame left them, so the next frame takes up from there.
extern bool drawingSuspended;

// Sees every call made on a canvas, before it is carried out (the replay tool's trace).
class TCanvasObserver {
public:
    virtual ~TCanvasObserver() = default;
    virtual void PenAssigned(const TPen& pen) = 0;
    virtual void FillRectCalled(const TRect& rect) = 0;
    virtual void EllipseCalled(int x1, int y1, int x2, int y2) = 0;
    virtual void ArcCalled(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) = 0;
    virtual void PolyBezierCalled(const TPoint* points, int count) = 0;
};

class TBitmap;

class TCanvas {
public:
    // Assigning a pen or brush copies its attributes; the canvas keeps no reference to it.
    class PenSlot {
    public:
        PenSlot& operator=(const TPen* source);
        TPen* operator->() { return &pen_; }
        const TPen* operator->() const { return &pen_; }
        const TPen& get() const { return pen_; }

    private:
        friend class TCanvas;
        explicit PenSlot(TCanvas* owner) : owner_(owner) {}
        TCanvas* owner_;
        TPen pen_;
    };
    class BrushSlot {
    public:
        BrushSlot& operator=(const TBrush* source);
        TBrush* operator->() { return &brush_; }
        const TBrush* operator->() const { return &brush_; }
        const TBrush& get() const { return brush_; }

    private:
        friend class TCanvas;
        BrushSlot() = default;
        TBrush brush_;
    };

    TCanvas() : Pen(this) {}
    TCanvas(const TCanvas&) = delete;
    TCanvas& operator=(const TCanvas&) = delete;

    PenSlot Pen;
    BrushSlot Brush;

    void FillRect(const TRect& rect);
    void Ellipse(int x1, int y1, int x2, int y2);
    void Arc(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4);
    // Points[0 .. pointsHigh]: one cubic curve per three points after the first.
    void PolyBezier(const TPoint* points, int pointsHigh);
    void Draw(int x, int y, const TBitmap* source);

    // Where the canvas draws; an empty surface draws nothing.
    void SetTarget(const TSurface& target) { target_ = target; }
    const TSurface& Target() const { return target_; }
    void SetObserver(TCanvasObserver* observer) { observer_ = observer; }

private:
    void Touch() {
        if (target_.tracker) ++target_.tracker->writes;
    }
    TSurface target_;
    TCanvasObserver* observer_ = nullptr;
};

class TBitmap {
public:
    TBitmap() { Canvas = &canvas_; }
    TBitmap(const TBitmap&) = delete;
    TBitmap& operator=(const TBitmap&) = delete;

    // Resizing keeps the pixels of the overlapping part and makes new ones black.
    void SetWidth(int width);
    void SetHeight(int height);
    int Width() const { return width_; }
    int Height() const { return height_; }

    TCanvas* Canvas;

    const std::uint32_t* Pixels() const { return pixels_.data(); }
    // Writable pixels: whatever is written through them is unknown to the canvas, so the next clear
    // and the next copy cover the whole bitmap. Write before the next canvas call, not after it.
    std::uint32_t* Pixels() {
        Forget();
        return pixels_.data();
    }
    TSurface Surface() {
        Forget();
        return OwnSurface();
    }

private:
    friend class TCanvas;
    void Resize(int width, int height);
    void Forget();
    TSurface OwnSurface() { return TSurface{pixels_.data(), width_, height_, width_, &tracker_}; }
    int width_ = 0;
    int height_ = 0;
    std::vector<std::uint32_t> pixels_;
    TSurfaceTracker tracker_;
    TCanvas canvas_;
    // The tracked surface this bitmap was last copied onto: while nothing else wrote there, the next
    // copy to the same place need only bring the changed tiles.
    const TSurfaceTracker* mirrorTracker_ = nullptr;
    unsigned long mirrorWrites_ = 0;
    TSurface mirrorTarget_;
    int mirrorX_ = 0, mirrorY_ = 0;
};
